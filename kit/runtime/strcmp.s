; __strcmp: compares the strings at ix and iy.  Z is set when they are
; equal.  When they differ, C is set when the first sorts before the second
; (byte by byte, unsigned; a string sorts before its longer continuations).
; Keeps ix and iy.

	external	__strcmp

	code
__strcmp:
	push	ix
	push	iy
1$:	ld	a,[ix]
	cp	a,[iy]
	jr	nz,2$		; they differ here: Z clear, C from the compare
	or	a,a		; both end here: Z set, C still clear
	jr	z,2$
	inc	ix
	inc	iy
	jr	1$
2$:	pop	iy
	pop	ix
	ret

	end
