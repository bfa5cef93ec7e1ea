; __strright: ix = the last b bytes of the string at iy (all of it when it
; is shorter).  Keeps ix and iy; the target may be the source itself, as
; the bytes move towards the start.

	external	__strright

	code
__strright:
	push	ix
	push	iy
	push	b
	; hl = the length of the source
	push	iy
	ld	hl,#0
1$:	ld	a,[iy]
	or	a,a
	jr	z,2$
	inc	iy
	inc	hl
	jr	1$
2$:	pop	iy
	; skip length - count bytes when that is positive
	pop	a
	ld	b,#0
	sub	hl,ba
	jr	c,3$
	add	iy,hl
3$:	ld	a,[iy]
	ld	[ix],a
	inc	ix
	inc	iy
	or	a,a
	jr	nz,3$
	pop	iy
	pop	ix
	ret

	end
