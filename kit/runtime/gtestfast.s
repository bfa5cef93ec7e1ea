; __gtestfast: __gtest's contract (see gdot.s) with a mask table, for code
; compiled with -O, which then links no member of the shared dot helpers
; beside gdotfast.o: a = 1 when the dot at x = ba, y = hl
; (signed words) is set, else 0 (also off the screen).  Keeps hl, ix and
; iy.

	include	zem.inc
	include	dotat.inc

	external	__gtestfast,__gbuf

	code
__gtestfast:
	cp	ba,#SCREEN_WIDTH
	jr	nc,8$		; a negative x is a large unsigned one
	cp	hl,#SCREEN_HEIGHT
	jr	nc,8$
	push	hl
	push	ix
	DOT_AT
	ld	a,[ix+l]
	and	a,b
	pop	ix
	pop	hl
	jr	z,8$
	ld	a,#1
	ret
8$:	ld	a,#0
	ret

	DOT_MASKS

	end
