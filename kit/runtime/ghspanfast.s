; __ghspanfast: __ghspan for the fast routines (code compiled with -O):
; does __gop (see __gdotfast) to the dots ba to iy (ba <= iy) of the row
; hl, all signed words; what lies off the screen is skipped.  Whole bytes
; of the screen go at once.  Keeps hl and ix.

	include	zem.inc

	external	__ghspanfast,__gdotfast,__gbytefast

	code
__ghspanfast:
	cp	hl,#SCREEN_HEIGHT
	jr	nc,9$
	cp	ba,#0
	jrs	ge,1$
	ld	ba,#0
1$:	cp	iy,#SCREEN_WIDTH-1
	jrs	le,2$
	ld	iy,#SCREEN_WIDTH-1
2$:	cp	ba,iy
	jrs	gt,9$
3$:	bit	a,#BYTE_DOTS-1		; x on a byte's first dot ...
	jr	nz,4$
	push	hl
	ld	hl,ba
	add	hl,#BYTE_DOTS-1
	cp	hl,iy		; ... and the byte's last dot in the span?
	pop	hl
	jrs	gt,4$
	car	__gbytefast
	add	ba,#BYTE_DOTS
	cp	ba,iy
	jrs	gt,9$
	jr	3$
4$:	car	__gdotfast
	cp	ba,iy
	jr	z,9$
	inc	ba
	jr	3$
9$:	ret

	end
