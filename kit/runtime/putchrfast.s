; GPRINTC for the fast routines (code compiled with -O): __putchr*'s
; contract (see putchr.s) with the narrow font and __gblitcellfast.

	include	zem.inc

	external	__putchrsetfast,__putchrresetfast,__putchrandfast,__putchrorfast,__putchrxorfast
	external	__gblitcellfast,__gcoord,__gglyphfast,__gops,__font5_width

	code
	PUT_ENTRIES	__putchrsetfast,__putchrresetfast,__putchrandfast,__putchrorfast,__putchrxorfast,char
char:	ld	[__gops],iy
	push	a
	car	__gcoord
	ld	iy,ba
	pop	a
	push	hl
	push	iy
	car	__gglyphfast
	pop	ba
	pop	hl
	ld	iy,#__font5_width
	car	__gblitcellfast
	ret

	end
