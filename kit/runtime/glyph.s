; __gglyph: ix = the 6 column bytes of the character a in the font (the
; box for a code the font has no glyph for).  Changes hl.

	external	__gglyph,__font_width

	code
__gglyph:
	cp	a,#__font_first
	jr	c,8$
	cp	a,#__font_last+1
	jr	nc,1$
	sub	a,#__font_first
	ld	ix,#__font
	jr	2$
1$:	cp	a,#__font_kana_first
	jr	c,8$
	cp	a,#__font_kana_last+1
	jr	nc,8$
	sub	a,#__font_kana_first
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
