; __strleft: ix = the first b bytes of the string at iy (all of it when it
; is shorter), cut to the room of l bytes at ix (l - 1 bytes and the zero;
; l = 0 counts as 256).  Keeps ix and iy; the target may be the source
; itself.

	external	__strleft

	code
__strleft:
	push	ix
	push	iy
	ld	a,b
	or	a,a
	jr	z,2$
1$:	dec	l
	jr	z,2$
	ld	a,[iy]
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
