; __strmid: ix = b bytes of the string at iy from position a on (the first
; byte is position 1; 0 counts as 1), cut to the room of l bytes at ix as
; __strleft cuts.  A start past the end gives the empty string; a count
; past the end takes what there is.  Keeps ix and iy.

	external	__strmid,__strleft

	code
__strmid:
	push	iy
	or	a,a
	jr	z,3$
	dec	a
	jr	z,3$
	; step over a - 1 bytes, stopping at the end of the source
	push	b
	ld	b,a
1$:	ld	a,[iy]
	or	a,a
	jr	z,2$
	inc	iy
	djr	nz,1$
2$:	pop	b
3$:	car	__strleft
	pop	iy
	ret

	end
