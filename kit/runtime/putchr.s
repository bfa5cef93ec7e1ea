; GPRINTC: the character a drawn with the font, its cell at l = x, h = y;
; the five routines combine it with the screen as the bitmap routines do
; (see put.s).

	include	zem.inc

	external	__putchrset,__putchrreset,__putchrand,__putchror,__putchrxor
	external	__gblit,__gcoord,__gglyph,__gops,__font_width

	code
	PUT_ENTRIES	__putchrset,__putchrreset,__putchrand,__putchror,__putchrxor,char
char:	ld	[__gops],iy
	push	a
	car	__gcoord
	ld	iy,ba
	pop	a
	push	hl
	push	iy
	car	__gglyph
	pop	ba
	pop	hl
	ld	iy,#__font_width
	car	__gblit
	ret

	end
