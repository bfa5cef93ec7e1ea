; __strcpy: copies the string at iy, its terminating zero included, to ix.
; Keeps ix, iy and hl: a string concatenation holds an address in hl across
; the call and appends at ix right after it.  A copy onto itself is harmless.

	external	__strcpy

	code
__strcpy:
	push	ix
	push	iy
1$:	ld	a,[iy]
	ld	[ix],a
	inc	ix
	inc	iy
	or	a,a
	jr	nz,1$
	pop	iy
	pop	ix
	ret

	end
