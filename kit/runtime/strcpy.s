; __strcpy: copies the string at iy, its terminating zero included, to ix,
; which has room for b bytes: a longer string is cut to b - 1 bytes and the
; zero (b = 0 counts as 256).  Keeps ix, iy, hl and b: a string
; concatenation holds an address in hl across the call and appends at ix
; right after it, with the same room.  A copy onto itself is harmless.

	external	__strcpy

	code
__strcpy:
	push	ix
	push	iy
	push	b
1$:	ld	a,[iy]
	dec	b
	jr	nz,2$
	ld	a,#0		; the room is full: the string ends here
2$:	ld	[ix],a
	inc	ix
	inc	iy
	or	a,a
	jr	nz,1$
	pop	b
	pop	iy
	pop	ix
	ret

	end
