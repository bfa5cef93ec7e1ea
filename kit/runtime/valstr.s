; __valstr: writes the number in ba (unsigned, 0 to 65535) to ix as
; decimal text without leading zeros or blanks.  Keeps ix and iy.

	external	__valstr

	code
__valstr:
	push	ix
	push	iy
	; divide by 10 until nothing is left, the digits onto the stack
	ld	iy,#0
1$:	ld	l,b
	ld	h,#0
	push	a
	ld	a,#10
	div			; l = high byte / 10, h = its remainder
	ld	b,l
	pop	a
	ld	l,a
	ld	a,#10
	div			; l = (remainder * 256 + low byte) / 10
	ld	a,l
	push	h		; the digit
	inc	iy
	cp	ba,#0
	jr	nz,1$
	; and off the stack, most significant first
2$:	pop	a
	add	a,#'0'
	ld	[ix],a
	inc	ix
	dec	iy
	jr	nz,2$
	ld	[ix],#0
	pop	iy
	pop	ix
	ret

	end
