; __mulword: ba = ba * hl, the low 16 bits of the product (unsigned).
; From the three byte products that reach them: x0*y0, and the low bytes
; of x1*y0 and x0*y1 added to its high byte.

	external	__mulword

	code
__mulword:
	ld	iy,hl		; y
	mlt			; hl = x0 * y0
	ex	ba,hl		; hl = x
	ld	ix,ba
	ld	ba,iy		; a = y0, b = y1
	push	l		; x0
	ld	l,h
	mlt			; hl = x1 * y0
	ld	a,b
	ld	b,l
	pop	l
	mlt			; hl = x0 * y1
	ld	a,l
	add	a,b
	ld	b,a
	ld	a,#0
	add	ba,ix
	ret

	end
