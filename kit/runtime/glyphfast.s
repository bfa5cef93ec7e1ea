; __gglyphfast: ix = the 5 column bytes of the character a in the narrow
; font (font5.inc: the glyphs without their blank sixth column; the box for
; a code the font has no glyph for).  Changes hl.  The fast text routines
; draw the blank column themselves.

	external	__gglyphfast,__font5_width

	code
__gglyphfast:
	cp	a,#__font5_first
	jr	c,8$
	cp	a,#__font5_last+1
	jr	nc,1$
	sub	a,#__font5_first
	ld	ix,#__font5
	jr	2$
1$:	cp	a,#__font5_kana_first
	jr	c,8$
	cp	a,#__font5_kana_last+1
	jr	nc,8$
	sub	a,#__font5_kana_first
	ld	ix,#__font5_kana
2$:	ld	l,a
	ld	a,#__font5_width-1
	mlt
	add	ix,hl
	ret
8$:	ld	ix,#__font5_box
	ret

	include	font5.inc

	end
