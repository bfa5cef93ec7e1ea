; __valstr: writes the number in ba (unsigned, 0 to 65535) to ix as
; decimal text without leading zeros or blanks, cut to the room of l bytes
; at ix (its first l - 1 digits and the zero; l = 0 counts as 256).  Keeps
; ix and iy.

	external	__valstr

	code
__valstr:
	push	ix
	push	iy
	; iy = the room * 256 + the count of digits
	ld	h,l
	ld	l,#0
	ld	iy,hl
	; divide by 10 until nothing is left, the digits onto the stack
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
	; and off the stack, most significant first, as many as the room holds
	ld	hl,iy		; h = the room, l = the count
2$:	pop	a
	dec	h
	jr	nz,3$
	inc	h		; the room is full: the digit is dropped
	jr	4$
3$:	add	a,#'0'
	ld	[ix],a
	inc	ix
4$:	dec	l
	jr	nz,2$
	ld	[ix],#0
	pop	iy
	pop	ix
	ret

	end
