; __strlen: a = the length of the string at ix (255 for longer ones).
; Keeps ix.

	external	__strlen

	code
__strlen:
	push	ix
	ld	b,#0
1$:	ld	a,[ix]
	or	a,a
	jr	z,2$
	inc	ix
	inc	b
	jr	nz,1$
	dec	b		; a 256th byte: stay at 255
2$:	ld	a,b
	pop	ix
	ret

	end
