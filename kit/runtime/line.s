; __line: a line from l = x1, h = y1 to a = x2, b = y2, both ends
; included, drawn with the line pattern (see __setpattern), which starts
; afresh at x1, y1.  The dots follow the classic error-term walk, so every
; step moves one dot in x, in y or in both.

	include	zem.inc

	external	__line,__gcoord,__gdot,__gop,__gpatc

	code
__line:
	push	ba
	car	__gcoord
	ld	[x1],ba
	ld	[y1],hl
	pop	ba
	ld	l,a
	ld	h,b
	car	__gcoord
	ld	[x2],ba
	ld	[y2],hl
	ld	a,[__gpatc]
	cpl	a
	ld	[pattern],a
	ld	a,#GOP_SET
	ld	[__gop],a
	; dx = |x2 - x1| and sx = its direction
	ld	ba,[x2]
	ld	hl,[x1]
	sub	ba,hl
	jrs	ge,1$
	ld	hl,#0
	sub	hl,ba
	ld	ba,hl
	ld	hl,#-1
	jr	2$
1$:	ld	hl,#1
2$:	ld	[dx],ba
	ld	[sx],hl
	; dy = -|y2 - y1| and sy
	ld	ba,[y2]
	ld	hl,[y1]
	sub	ba,hl
	jrs	lt,3$
	ld	hl,#0
	sub	hl,ba
	ld	ba,hl
	ld	hl,#1
	jr	4$
3$:	ld	hl,#-1
4$:	ld	[dy],ba
	ld	[sy],hl
	ld	hl,[dx]
	add	ba,hl
	ld	[err],ba
	car	walk
	ret

; From (x1, y1) to (x2, y2) with dx, dy, sx, sy and err set.
walk:
	ld	a,[pattern]
	rlc	a		; the next pattern bit into C
	ld	[pattern],a
	jr	nc,1$
	ld	ba,[x1]
	ld	hl,[y1]
	car	__gdot
1$:	ld	ba,[x1]
	ld	hl,[x2]
	cp	ba,hl
	jr	nz,2$
	ld	ba,[y1]
	ld	hl,[y2]
	cp	ba,hl
	jr	z,9$
	; e2 = 2 * err; a step in x when e2 >= dy, in y when e2 <= dx
2$:	ld	ba,[err]
	add	ba,ba
	ld	[e2],ba
	ld	hl,[dy]
	cp	ba,hl
	jrs	lt,3$
	ld	ba,[err]
	add	ba,hl
	ld	[err],ba
	ld	ba,[x1]
	ld	hl,[sx]
	add	ba,hl
	ld	[x1],ba
3$:	ld	ba,[e2]
	ld	hl,[dx]
	cp	ba,hl
	jrs	gt,walk
	ld	ba,[err]
	add	ba,hl
	ld	[err],ba
	ld	ba,[y1]
	ld	hl,[sy]
	add	ba,hl
	ld	[y1],ba
	jr	walk
9$:	ret

	data
x1:	dw	[1]
y1:	dw	[1]
x2:	dw	[1]
y2:	dw	[1]
dx:	dw	[1]
dy:	dw	[1]
sx:	dw	[1]
sy:	dw	[1]
err:	dw	[1]
e2:	dw	[1]
pattern:	db	[1]

	end
