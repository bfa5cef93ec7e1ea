; __gblit: draws iy columns of 8 dots from the bytes at ix, one byte a
; column from the left, bit 0 the top dot, with the column at x = ba and
; its top dot at y = hl (signed screen coordinates).  What each dot
; becomes comes from __gops: its low byte is done for a 1 bit, its high
; byte for a 0 bit (0 set, 1 clear, 2 invert, 3 leave).  Dots off the
; screen are skipped.

	include	zem.inc
	include	blit.inc

	external	__gblit,__gdot,__gop,__gops

	code
	BLIT	__gblit,__gdot

	end
