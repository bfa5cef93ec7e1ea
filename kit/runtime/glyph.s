; __gglyph: ix = the 6 column bytes of the character a in the font (the
; box for a code the font has no glyph for).  Changes hl.

	external	__gglyph,__font_width

	code
__gglyph:
	cp	a,#20h
	jr	c,8$
	cp	a,#7fh
	jr	nc,1$
	sub	a,#20h
	ld	ix,#__font
	jr	2$
1$:	cp	a,#0a1h
	jr	c,8$
	cp	a,#0e0h
	jr	nc,8$
	sub	a,#0a1h
	ld	ix,#__font_kana
2$:	ld	l,a
	ld	a,#__font_width
	mlt
	add	ix,hl
	ret
8$:	ld	ix,#__font_box
	ret

	include	font.inc

	end
