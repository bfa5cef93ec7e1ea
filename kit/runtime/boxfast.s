; __boxfast, __boxfillfast: __box and __boxfill for code compiled with -O,
; the same code drawing through the fast members.
; __boxfast: the outline of the box with the corners l = x1, h = y1 and
; a = x2, b = y2: four lines (see __linefast), each starting the pattern
; afresh; __gop is 0 (set) afterwards.
; __boxfillfast: the box filled, every dot set (the pattern plays no part);
; __gop is 0 afterwards.

	include	zem.inc

	external	__boxfast,__boxfillfast,__linefast,__gcoord,__ghspanfast,__gop

	code
__boxfast:
	ld	[bx1],l
	ld	[by1],h
	ld	[bx2],a
	ld	[by2],b
	ld	b,h		; top: x1,y1 - x2,y1
	car	__linefast
	ld	l,[bx2]		; right: x2,y1 - x2,y2
	ld	h,[by1]
	ld	a,[bx2]
	ld	b,[by2]
	car	__linefast
	ld	l,[bx2]		; bottom: x2,y2 - x1,y2
	ld	h,[by2]
	ld	a,[bx1]
	ld	b,[by2]
	car	__linefast
	ld	l,[bx1]		; left: x1,y2 - x1,y1
	ld	h,[by2]
	ld	a,[bx1]
	ld	b,[by1]
	car	__linefast
	ret

__boxfillfast:
	push	ba
	car	__gcoord
	ld	[fx1],ba
	ld	[fy1],hl
	pop	ba
	ld	l,a
	ld	h,b
	car	__gcoord
	ld	[fx2],ba
	ld	[fy2],hl
	; the corners in order: fx1 <= fx2, fy1 <= fy2
	ld	ba,[fx1]
	ld	hl,[fx2]
	cp	ba,hl
	jrs	le,1$
	ld	[fx1],hl
	ld	[fx2],ba
1$:	ld	ba,[fy1]
	ld	hl,[fy2]
	cp	ba,hl
	jrs	le,2$
	ld	[fy1],hl
	ld	[fy2],ba
2$:	ld	a,#GOP_SET
	ld	[__gop],a
	ld	hl,[fy1]
3$:	ld	ba,[fx1]
	ld	iy,[fx2]
	car	__ghspanfast
	ld	ba,[fy2]
	cp	hl,ba
	jr	z,4$
	inc	hl
	jr	3$
4$:	ret

	data
bx1:	db	[1]
by1:	db	[1]
bx2:	db	[1]
by2:	db	[1]
fx1:	dw	[1]
fy1:	dw	[1]
fx2:	dw	[1]
fy2:	dw	[1]

	end
