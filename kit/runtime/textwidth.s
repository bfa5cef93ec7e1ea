; __textwidth: a = the width in dots of the string at ix drawn with the
; font (every character is __font_width dots wide); 255 for wider ones.
; Keeps ix.

	external	__textwidth,__strlen,__font_width

	code
__textwidth:
	car	__strlen
	ld	l,a
	ld	a,#__font_width
	mlt
	ld	a,l
	cp	h,#0
	jr	z,1$
	ld	a,#255
1$:	ret

	end
