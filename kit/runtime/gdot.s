; The dots of __gbuf, at screen coordinates ba = x and hl = y (signed
; words); a dot off the screen is never touched and reads as clear.
;
; __gdot: does to the dot what __gop says: 0 sets it, 1 clears it,
;   2 inverts it.  Keeps ba, hl, ix and iy.
; __gtest: a = 1 when the dot is set, else 0.  Keeps hl, ix and iy.
; __gbyte: does __gop to the 8 dots from x = ba on, ba a multiple of 8 and
;   the dots on the screen: a whole byte of __gbuf at once.  Keeps ba, hl,
;   ix and iy.
; The two share one dispatch on __gop (apply), for one dot's bit or all 8.

	include	zem.inc

	external	__gdot,__gtest,__gbyte,__gbuf,__gop

	code
__gdot:
	cp	ba,#SCREEN_WIDTH
	jr	nc,off		; a negative x is a large unsigned one
	cp	hl,#SCREEN_HEIGHT
	jr	nc,off
	push	ba
	push	hl
	car	dot_address
; Does __gop to the dots of the byte at hl whose bits are set in a, then
; takes back the hl and ba that __gdot or __gbyte pushed.
apply:	ld	b,[__gop]
	cp	b,#GOP_CLEAR
	jr	c,3$
	jr	z,4$
	xor	[hl],a
	jr	8$
3$:	or	[hl],a
	jr	8$
4$:	cpl	a
	and	[hl],a
8$:	pop	hl
	pop	ba
off:	ret

__gtest:
	cp	ba,#SCREEN_WIDTH
	jr	nc,8$
	cp	hl,#SCREEN_HEIGHT
	jr	nc,8$
	push	hl
	car	dot_address
	and	a,[hl]
	pop	hl
	jr	z,8$
	ld	a,#1
	ret
8$:	ld	a,#0
	ret

__gbyte:
	push	ba
	push	hl
	car	dot_address
	ld	a,#ALL_DOTS
	jr	apply

; hl = the byte of __gbuf that holds the dot (a = x, l = y, on the
; screen), a = the dot's bit in it.  Changes b.
dot_address:
	push	a
	ld	a,#SCREEN_ROW_BYTES
	mlt			; hl = 12 * y
	pop	a
	ld	b,a
	srl	a
	srl	a
	srl	a
	push	b
	ld	b,#0
	add	hl,ba
	add	hl,#__gbuf
	pop	b
	ld	a,b
	and	a,#BYTE_DOTS-1
	ld	b,a
	ld	a,#LEFT_DOT
	jr	z,2$
1$:	srl	a
	djr	nz,1$
2$:	ret

	end
