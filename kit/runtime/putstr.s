; GPRINTS: the string at ix drawn with the font, its first character's
; cell (6 x 8 dots, the blank column and row included) at l = x, h = y,
; the next ones to its right.  The five routines combine the cells with
; the screen as the bitmap routines do (see put.s).

	include	zem.inc
	include	putstr.inc

	external	__putstrset,__putstrreset,__putstrand,__putstror,__putstrxor
	external	__gblit,__gcoord,__gglyph,__gops,__font_width

	code
	PUTSTR	__putstrset,__putstrreset,__putstrand,__putstror,__putstrxor,__gblit,__gglyph,__font_width

	end
