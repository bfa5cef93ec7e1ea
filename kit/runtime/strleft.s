; __strleft: ix = the first b bytes of the string at iy (all of it when it
; is shorter).  Keeps ix and iy; the target may be the source itself.

	external	__strleft

	code
__strleft:
	push	ix
	push	iy
	ld	a,b
	or	a,a
	jr	z,2$
1$:	ld	a,[iy]
	or	a,a
	jr	z,2$
	ld	[ix],a
	inc	ix
	inc	iy
	djr	nz,1$
2$:	ld	[ix],#0
	pop	iy
	pop	ix
	ret

	end
