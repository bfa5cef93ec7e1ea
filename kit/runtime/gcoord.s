; Screen coordinates for the graphics routines.  A coordinate the program
; gives is a signed byte (-128 to 127); the origin is added to it, and the
; sum, a signed word, is a dot of the 96 x 32 screen when it lies in
; 0-95 and 0-31.
;
; __gcoord: ba = l + the origin's x, hl = h + the origin's y.  Keeps ix, iy.
; __gsext: ba = a widened with its sign.

	external	__gcoord,__gsext,__gorgx,__gorgy

	code
__gcoord:
	push	l
	ld	a,h
	car	__gsext
	ld	hl,[__gorgy]
	add	hl,ba
	pop	a
	push	hl
	car	__gsext
	ld	hl,[__gorgx]
	add	ba,hl
	pop	hl
	ret

__gsext:
	ld	b,#0
	bit	a,#80h
	jr	z,1$
	ld	b,#0ffh
1$:	ret

	end
