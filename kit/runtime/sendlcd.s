; __sendLCD: copies the graphics screen (__gbuf, in the program's page) to
; the LCD's video RAM in page 0.  Keeps every register.

	include	api.inc
	include	zem.inc

	external	__sendLCD,__gbuf

	code
__sendLCD:
	push	ep
	push	ix
	push	hl
	push	ba
	ld	ix,#__gbuf
	ld	ep,#SYSTEM_PAGE
	ld	hl,#LCD_VRAM
	ld	ba,#SCREEN_BYTES
1$:	ld	[hl],[ix]
	inc	hl
	inc	ix
	dec	ba
	jr	nz,1$
	pop	ba
	pop	hl
	pop	ix
	pop	ep
	ret

	end
