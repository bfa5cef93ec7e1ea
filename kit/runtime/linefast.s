; __linefast: __line for code compiled with -O: the line from l = x1,
; h = y1 to a = x2, b = y2 (plus the origin), both ends included, with the
; line pattern starting afresh at x1, y1, the same error-term walk and so
; the same dots; __gop is 0 (set) afterwards, as __line leaves it.  The
; walk keeps its place in ix (x) and iy (y) and sets each dot itself.

	include	zem.inc

	external	__linefast,__gcoord,__gdotat,__gop,__gpatc

	code
__linefast:
	push	ba
	car	__gcoord
	ld	ix,ba		; ix = x1, iy = y1
	ld	iy,hl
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
	sub	ba,ix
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
	sub	ba,iy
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
walk:
	ld	a,[pattern]
	rlc	a		; the next pattern bit into C
	ld	[pattern],a
	jr	nc,1$
	cp	ix,#SCREEN_WIDTH	; a negative x is a large unsigned one
	jr	nc,1$
	cp	iy,#SCREEN_HEIGHT
	jr	nc,1$
	push	ix
	ld	ba,ix
	ld	hl,iy
	car	__gdotat
	ld	a,[ix+l]
	or	a,b
	ld	[ix+l],a
	pop	ix
1$:	ld	ba,[x2]
	cp	ba,ix
	jr	nz,2$
	ld	ba,[y2]
	cp	ba,iy
	jr	z,9$
	; e2 = 2 * err; a step in x when e2 >= dy, in y when e2 <= dx
2$:	ld	hl,[err]
	ld	ba,hl
	add	ba,ba
	ld	[e2],ba
	ld	hl,[dy]
	cp	ba,hl
	jrs	lt,3$
	ld	ba,[err]
	add	ba,hl
	ld	[err],ba
	ld	ba,[sx]
	add	ix,ba
	ld	ba,[e2]
3$:	ld	hl,[dx]
	cp	ba,hl
	jrs	gt,walk
	ld	ba,[err]
	add	ba,hl
	ld	[err],ba
	ld	ba,[sy]
	add	iy,ba
	jr	walk
9$:	ret

	data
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
