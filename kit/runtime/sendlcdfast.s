; __sendLCDfast: __sendLCD for code compiled with -O, which calls it
; instead: the same copy of the graphics screen (__gbuf) to the LCD's video
; RAM in page 0, four bytes a round, for about three quarters of the cycles.
; Keeps every register.

	include	api.inc
	include	zem.inc

	external	__sendLCDfast,__gbuf

ROUND_BYTES	equ	4

	code
__sendLCDfast:
	push	ep
	push	ix
	push	hl
	push	ba
	ld	ix,#__gbuf
	ld	ep,#SYSTEM_PAGE
	ld	hl,#LCD_VRAM
	ld	b,#SCREEN_BYTES/ROUND_BYTES
1$:	ld	[hl],[ix]
	inc	hl
	inc	ix
	ld	[hl],[ix]
	inc	hl
	inc	ix
	ld	[hl],[ix]
	inc	hl
	inc	ix
	ld	[hl],[ix]
	inc	hl
	inc	ix
	djr	nz,1$
	pop	ba
	pop	hl
	pop	ix
	pop	ep
	ret

	end
