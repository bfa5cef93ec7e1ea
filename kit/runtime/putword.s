; __putword: prints the number in hl (unsigned, 0 to 65535) at the cursor,
; right-aligned in four places, five from 10000 on ("   7", "1234",
; "65535"), with PutChar2.

	include	api.inc

	external	__putword,__divword

	code
__putword:
	ld	ba,hl
	ld	iy,#5
1$:	ld	hl,#10
	car	__divword
	push	l		; the digits, the last one first
	dec	iy
	jr	nz,1$
	ld	l,#' '		; what a zero shows while only zeros came before it
	ld	h,#4		; the places after the first
	pop	a		; the ten-thousands: no place of their own below 10000
	cp	a,#0
	jr	z,3$
2$:	add	a,#'0'
	int	[PutChar2]
	ld	l,#'0'
3$:	dec	h
	jr	z,4$
	pop	a
	cp	a,#0
	jr	nz,2$
	ld	a,l
	int	[PutChar2]
	jr	3$
4$:	pop	a		; the units: always a digit
	add	a,#'0'
	int	[PutChar2]
	ret

	end
