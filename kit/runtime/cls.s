; __cls: clears the graphics screen (__gbuf; the LCD changes with
; __sendLCD).  Keeps ix and hl.

	include	zem.inc

	external	__cls,__gbuf

	code
__cls:
	push	ix
	push	hl
	ld	ix,#__gbuf
	ld	hl,#SCREEN_BYTES
1$:	ld	[ix],#0
	inc	ix
	dec	hl
	jr	nz,1$
	pop	hl
	pop	ix
	ret

	end
