; GPRINTC: the character a drawn with the font, its cell at l = x, h = y;
; the five routines combine it with the screen as the bitmap routines do
; (see put.s).

	include	zem.inc
	include	putchr.inc

	external	__putchrset,__putchrreset,__putchrand,__putchror,__putchrxor
	external	__gblit,__gcoord,__gglyph,__gops,__font_width

	code
	PUTCHR	__putchrset,__putchrreset,__putchrand,__putchror,__putchrxor,__gblit,__gglyph,__font_width

	end
