; __divword: ba = ba / hl and hl = ba % hl (unsigned).  A divisor of 0
; raises the processor's division-by-zero exception, as DIV does.

	external	__divword

	code
__divword:
	cp	h,#0
	jr	nz,2$
	; a divisor below 256: the high byte's remainder leads the low byte into
	; the second division, so both quotients are bytes
	push	a
	ld	a,l		; the divisor (0: the exception)
	ld	l,b
	div			; l = high byte / divisor, h = its remainder
	ld	b,l
	pop	l
	div			; l = (remainder * 256 + low byte) / divisor
	ld	a,l
	ld	l,h
	ld	h,#0
	ret
	; a divisor of 256 or more: the quotient is a byte.  The remainder starts
	; as the high byte and takes the low byte's bits one at a time (it is at
	; most the dividend's bits taken so far, so doubling it never passes 16
	; bits); the quotient's bits enter a from the right as they leave it.
2$:	ld	ix,hl
	ld	l,b
	ld	h,#0
	ld	b,#8
3$:	sla	a
	adc	hl,hl
	cp	hl,ix
	jr	c,4$
	sub	hl,ix
	inc	a
4$:	djr	nz,3$
	ret			; b = 0

	end
