; __strval: ba = the decimal number at the start of the string at ix.
; Leading blanks are skipped and the number ends at the first byte that is
; no digit (no digit at all: 0); above 65535 it wraps around.  Keeps ix.

	external	__strval

	code
__strval:
	push	ix
1$:	ld	a,[ix]
	cp	a,#' '
	jr	nz,2$
	inc	ix
	jr	1$
2$:	ld	hl,#0
3$:	ld	a,[ix]
	sub	a,#'0'
	jr	c,4$		; below '0'
	cp	a,#10
	jr	nc,4$		; above '9'
	push	a
	ld	ba,hl
	add	hl,hl
	add	hl,hl
	add	hl,ba
	add	hl,hl		; hl * 10
	pop	a
	ld	b,#0
	add	hl,ba
	inc	ix
	jr	3$
4$:	ld	ba,hl
	pop	ix
	ret

	end
