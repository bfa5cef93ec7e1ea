; __circlefast, __circlefillfast: __circle and __circlefill for code
; compiled with -O, the same code drawing through the fast members.
; __circlefast: the circle around l = x, h = y with the radius b (0 to 255;
; 0 is the centre dot alone), drawn with the midpoint walk over one eighth
; of it, mirrored; __gop is 0 (set) afterwards.
; __circlefillfast: the same circle filled: a row of dots between each pair
; of mirrored dots.

	include	zem.inc

	external	__circlefast,__circlefillfast,__gcoord,__gdotfast,__ghspanfast,__gop

	code
__circlefast:
	ld	a,#0
	jr	start
__circlefillfast:
	ld	a,#1
start:	ld	[filled],a
	ld	a,#GOP_SET
	ld	[__gop],a
	push	b
	car	__gcoord
	ld	[cx],ba
	ld	[cy],hl
	pop	a
	ld	b,#0
	ld	[px],ba		; x = r, y = 0, err = 1 - r
	ld	hl,#1
	sub	hl,ba
	ld	[err],hl
	ld	ba,#0
	ld	[py],ba
1$:	ld	ba,[px]		; while x >= y
	ld	hl,[py]
	cp	ba,hl
	jrs	lt,9$
	car	mirror		; (x, y)
	ld	ba,[py]
	ld	hl,[px]
	car	mirror		; (y, x)
	ld	ba,[py]
	inc	ba
	ld	[py],ba
	ld	hl,[err]
	cp	hl,#0
	jrs	ge,2$
	add	hl,ba		; err += 2y + 1
	add	hl,ba
	inc	hl
	ld	[err],hl
	jr	1$
2$:	ld	ba,[px]		; x -= 1, err += 2(y - x) + 1
	dec	ba
	ld	[px],ba
	ld	ba,[py]
	ld	hl,[px]
	sub	ba,hl
	add	ba,ba
	inc	ba
	ld	hl,[err]
	add	hl,ba
	ld	[err],hl
	jr	1$
9$:	ret

; The dots (cx +- u, cy +- v) for ba = u, hl = v; filled: the rows
; between them.
mirror:
	ld	[pu],ba
	ld	[pv],hl
	ld	ba,[cy]
	add	hl,ba
	car	row		; cy + v
	ld	ba,[cy]
	ld	hl,[pv]
	sub	ba,hl
	ld	hl,ba
	car	row		; cy - v
	ret

; Row hl: the dots cx - u and cx + u, or all between them.
row:
	ld	ba,[cx]
	ld	iy,[pu]
	add	ba,iy
	ld	iy,ba		; iy = cx + u
	ld	ba,[cx]
	push	hl
	ld	hl,[pu]
	sub	ba,hl		; ba = cx - u
	pop	hl
	push	ba
	ld	a,[filled]
	or	a,a
	pop	ba
	jr	nz,1$
	car	__gdotfast
	ld	ba,iy
	car	__gdotfast
	ret
1$:	car	__ghspanfast
	ret

	data
filled:	db	[1]
cx:	dw	[1]
cy:	dw	[1]
px:	dw	[1]
py:	dw	[1]
pu:	dw	[1]
pv:	dw	[1]
err:	dw	[1]

	end
