; The bitmap blit of the fast text routines (the routines code compiled
; with -O calls): __gblit's own walk, each dot done by __gdotfast.
;
; __gblitfast: __gblit's contract: draws iy columns of 8 dots from the
;   bytes at ix, one byte a column from the left, bit 0 the top dot, with
;   the column at x = ba and its top dot at y = hl (signed screen
;   coordinates); __gops says what each dot becomes (the low byte for a 1
;   bit, the high byte for a 0 bit: 0 set, 1 clear, 2 invert, 3 leave),
;   dots off the screen are skipped, and __gop is left as __gblit leaves
;   it (the operation of the last bit that is not left).
; __gblitcellfast: the same for iy columns (at least one) of which only the
;   first iy - 1 are read from ix: the last is blank (all 0 bits), the gap
;   after a character of the narrow font (font5.inc).

	include	zem.inc
	include	blit.inc

	external	__gblitfast,__gblitcellfast,__gdotfast,__gop,__gops

	code
__gblitcellfast:
	dec	iy
	car	__gblitfast
	ld	a,#0		; x is the blank column's already
	ld	[bits],a
	jr	column

	BLIT	__gblitfast,__gdotfast

	end
