; The dot helpers of the fast drawing routines (the routines code compiled
; with -O calls).  A mask table gives a dot's bit in its byte, where the
; shared __gdot shifts a bit into place one step at a time.
;
; __gdotfast: __gdot's contract: does __gop (0 set, 1 clear, 2 invert) to
;   the dot at x = ba, y = hl (signed words); a dot off the screen is never
;   touched.  Keeps ba, hl, ix and iy.
; __gbytefast: __gbyte's contract: does __gop to the 8 dots from x = ba on,
;   ba a multiple of 8 and the dots on the screen.  Keeps ba, hl, ix and iy.
; __gdotat: ix = the row of __gbuf of the dot x = a, y = l (on the screen:
;   0-95 and 0-31, h = 0), l = its byte in the row, b = the dot's bit:
;   [ix+l] is the byte.  Changes a and h.

	include	zem.inc
	include	dotat.inc

	external	__gdotfast,__gbytefast,__gdotat,__gbuf,__gop

	code
__gdotfast:
	cp	ba,#SCREEN_WIDTH
	jr	nc,9$		; a negative x is a large unsigned one
	cp	hl,#SCREEN_HEIGHT
	jr	nc,9$
	push	ba
	push	hl
	push	ix
	DOT_AT
; Does __gop to the dots of the byte [ix+l] whose bits are set in b, then
; takes back the ix, hl and ba that __gdotfast or __gbytefast pushed.
apply:	ld	a,[__gop]
	cp	a,#GOP_CLEAR
	ld	a,[ix+l]
	jr	c,3$
	jr	z,4$
	xor	a,b
	jr	8$
3$:	or	a,b
	jr	8$
4$:	cpl	b
	and	a,b
8$:	ld	[ix+l],a
	pop	ix
	pop	hl
	pop	ba
9$:	ret

__gbytefast:
	push	ba
	push	hl
	push	ix
	ld	b,a
	ld	a,#SCREEN_ROW_BYTES
	mlt			; hl = 12 * y
	ld	ix,#__gbuf
	add	ix,hl
	ld	a,b
	srl	a
	srl	a
	srl	a
	ld	l,a
	ld	b,#ALL_DOTS
	jr	apply

__gdotat:
	DOT_AT
	ret

	DOT_MASKS

	end
