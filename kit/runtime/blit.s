; __gblit: draws iy columns of 8 dots from the bytes at ix, one byte a
; column from the left, bit 0 the top dot, with the column at x = ba and
; its top dot at y = hl (signed screen coordinates).  What each dot
; becomes comes from __gops: its low byte is done for a 1 bit, its high
; byte for a 0 bit (0 set, 1 clear, 2 invert, 3 leave).  Dots off the
; screen are skipped.

	include	zem.inc

	external	__gblit,__gdot,__gop,__gops

	code
__gblit:
	ld	[x],ba
	ld	[top],hl
	cp	iy,#0
	jr	z,9$
1$:	ld	a,[ix]
	ld	[bits],a
	car	column
	inc	ix
	ld	ba,[x]
	inc	ba
	ld	[x],ba
	dec	iy
	jr	nz,1$
9$:	ret

; The column bits at x, from top down.
column:
	ld	hl,[top]
	ld	a,#BYTE_DOTS
	ld	[rows],a
1$:	ld	a,[bits]
	srl	a
	ld	[bits],a
	ld	a,[__gops]
	jr	c,2$
	ld	a,[__gops+1]
2$:	cp	a,#GOP_LEAVE
	jr	z,3$
	ld	[__gop],a
	ld	ba,[x]
	car	__gdot
3$:	inc	hl
	ld	a,[rows]
	dec	a
	ld	[rows],a
	jr	nz,1$
	ret

	data
x:	dw	[1]
top:	dw	[1]
bits:	db	[1]
rows:	db	[1]

	end
