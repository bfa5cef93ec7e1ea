; __gtestfast: __gtest's contract (see gdot.s) with a mask table, for code
; compiled with -O, which then links no member of the shared dot helpers
; beside gdotfast.o: a = 1 when the dot at x = ba, y = hl
; (signed words) is set, else 0 (also off the screen).  Keeps hl, ix and
; iy.

	include	zem.inc

	external	__gtestfast,__gbuf

	code
__gtestfast:
	cp	ba,#SCREEN_WIDTH
	jr	nc,8$		; a negative x is a large unsigned one
	cp	hl,#SCREEN_HEIGHT
	jr	nc,8$
	push	hl
	push	ix
	ld	b,a
	ld	a,#SCREEN_ROW_BYTES
	mlt			; hl = 12 * y
	ld	ix,#__gbuf
	add	ix,hl
	ld	a,b
	and	a,#BYTE_DOTS-1
	ld	l,a
	ld	h,#0
	add	hl,#masks
	ld	a,b
	ld	b,[hl]
	srl	a
	srl	a
	srl	a
	ld	l,a
	ld	a,[ix+l]
	and	a,b
	pop	ix
	pop	hl
	jr	z,8$
	ld	a,#1
	ret
8$:	ld	a,#0
	ret

; The bit of each dot of a byte, the leftmost first.
masks:	db	80h,40h,20h,10h,8,4,2,1

	end
