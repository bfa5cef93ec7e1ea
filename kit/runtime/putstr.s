; GPRINTS: the string at ix drawn with the font, its first character's
; cell (6 x 8 dots, the blank column and row included) at l = x, h = y,
; the next ones to its right.  The five routines combine the cells with
; the screen as the bitmap routines do (see put.s).

	include	zem.inc

	external	__putstrset,__putstrreset,__putstrand,__putstror,__putstrxor
	external	__gblit,__gcoord,__gglyph,__gops,__font_width

	code
	PUT_ENTRIES	__putstrset,__putstrreset,__putstrand,__putstror,__putstrxor,text
text:	ld	[__gops],iy
	car	__gcoord
	ld	[x],ba
	ld	[y],hl
1$:	ld	a,[ix]
	or	a,a
	jr	z,9$
	push	ix
	car	__gglyph
	ld	ba,[x]
	ld	hl,[y]
	ld	iy,#__font_width
	car	__gblit
	pop	ix
	inc	ix
	ld	ba,[x]
	ld	hl,#__font_width
	add	ba,hl
	ld	[x],ba
	jr	1$
9$:	ret

	data
x:	dw	[1]
y:	dw	[1]

	end
