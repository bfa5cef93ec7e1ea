; __strright: ix = the last b bytes of the string at iy (all of it when it
; is shorter), cut to the room of l bytes at ix (l - 1 bytes and the zero;
; l = 0 counts as 256).  Keeps ix and iy; the target may be the source
; itself, as the bytes move towards the start.

	external	__strright

	code
__strright:
	push	ix
	push	iy
	push	l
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
3$:	pop	l
4$:	ld	a,[iy]
	dec	l
	jr	nz,5$
	ld	a,#0		; the room is full: the string ends here
5$:	ld	[ix],a
	inc	ix
	inc	iy
	or	a,a
	jr	nz,4$
	pop	iy
	pop	ix
	ret

	end
