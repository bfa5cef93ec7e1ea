; __strcat: appends the string at iy to the string at ix, which has room for
; b bytes in all: what does not fit is cut, the terminating zero always
; written (b = 0 counts as 256; the string at ix already fits).  Keeps ix,
; iy, hl and b.  The bytes to append are counted before any is written, so
; a string may be appended to itself (A$ = A$ + A$).

	external	__strcat

	code
__strcat:
	push	ix
	push	iy
	push	hl
	push	b
	; ix to the end of the first string, b to the room left there
1$:	ld	a,[ix]
	or	a,a
	jr	z,2$
	inc	ix
	dec	b
	jr	1$
	; hl = the length of the second
2$:	push	iy
	ld	hl,#0
3$:	ld	a,[iy]
	or	a,a
	jr	z,4$
	inc	iy
	inc	hl
	jr	3$
4$:	pop	iy
	cp	hl,#0
	jr	z,6$
5$:	dec	b
	jr	z,6$
	ld	[ix],[iy]
	inc	ix
	inc	iy
	dec	hl
	jr	nz,5$
6$:	ld	[ix],#0
	pop	b
	pop	hl
	pop	iy
	pop	ix
	ret

	end
