; PUT@ and GET@: a bitmap of b columns (b dots wide, 0 to 255) and 8 dots
; high at l = x, h = y; ix = the bitmap: b bytes, one a column from the
; left, bit 0 the top dot (the layout of the font's characters).
;
; __putset: the bitmap's dots as they are; __putreset: inverted; __putand,
; __putor, __putxor: combined with the screen's dots.
; __get: the screen's dots into the bitmap (dots off the screen read 0).

	include	zem.inc
	include	get.inc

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

	GET	__get,__gtest

	end
