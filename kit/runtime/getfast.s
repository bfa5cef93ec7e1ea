; GET@ for the fast routines (code compiled with -O): __get's contract
; (see put.s) through __gtestfast, so that gdot.o is not linked beside
; gdotfast.o.  __getfast: the screen's dots of b columns (b dots wide, 0 to
; 255) and 8 rows at l = x, h = y into the bitmap at ix: b bytes, one a
; column from the left, bit 0 the top dot; dots off the screen read 0.

	include	zem.inc

	external	__getfast,__gcoord,__gtestfast

	code
__getfast:
	push	b
	car	__gcoord
	ld	[x],ba
	ld	[top],hl
	pop	a
	or	a,a
	jr	z,9$
	ld	[count],a
1$:	ld	a,#0		; a column, bottom dot first
	ld	[bits],a
	ld	hl,[top]
	ld	ba,#BYTE_DOTS-1
	add	hl,ba
	ld	a,#BYTE_DOTS
	ld	[rows],a
2$:	ld	ba,[x]
	car	__gtestfast
	ld	b,a
	ld	a,[bits]
	add	a,a
	or	a,b
	ld	[bits],a
	dec	hl
	ld	a,[rows]
	dec	a
	ld	[rows],a
	jr	nz,2$
	ld	a,[bits]
	ld	[ix],a
	inc	ix
	ld	ba,[x]
	inc	ba
	ld	[x],ba
	ld	a,[count]
	dec	a
	ld	[count],a
	jr	nz,1$
9$:	ret

	data
x:	dw	[1]
top:	dw	[1]
count:	db	[1]
bits:	db	[1]
rows:	db	[1]

	end
