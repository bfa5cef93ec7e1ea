; PUT@ and GET@: a bitmap of b columns (b dots wide, 0 to 255) and 8 dots
; high at l = x, h = y; ix = the bitmap: b bytes, one a column from the
; left, bit 0 the top dot (the layout of the font's characters).
;
; __putset: the bitmap's dots as they are; __putreset: inverted; __putand,
; __putor, __putxor: combined with the screen's dots.
; __get: the screen's dots into the bitmap (dots off the screen read 0).

	include	zem.inc

	external	__putset,__putreset,__putand,__putor,__putxor,__get
	external	__gblit,__gcoord,__gtest,__gops

	code
	PUT_ENTRIES	__putset,__putreset,__putand,__putor,__putxor,put
put:	ld	[__gops],iy
	ld	a,b
	ld	b,#0
	ld	iy,ba		; iy = the number of columns
	car	__gcoord
	car	__gblit
	ret

__get:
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
	car	__gtest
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
