; zemux.s: the run-time data every image shares, first in its data area.
;
; Reserved storage only: the image carries no contents for the data area,
; so its last S-record is the end of the code.  The device's memory is
; clear when an image is loaded, and the state below is laid out so that
; cleared memory is a sound start (origin 0,0 and a solid line pattern)
; even for a program that draws without INITGRAPH.

	include	zem.inc

	external	__gbuf,__gorgx,__gorgy,__gpatc,__gop,__gops,__gturbo

	data
__gbuf:		db	[SCREEN_BYTES]	; the graphics screen in the LCD's layout:
				; 32 rows of 12 bytes, bit 7 the leftmost dot
__gorgx:	dw	[1]	; the origin, added to every coordinate
__gorgy:	dw	[1]	;   (signed words)
__gpatc:	db	[1]	; the line pattern, complemented
__gop:		db	[1]	; what __gdot does: 0 set, 1 clear, 2 invert
__gops:		dw	[1]	; what a blit does for a 1 bit (low byte) and
				;   a 0 bit (high byte): __gop values, 3 = leave
__gturbo:	db	[1]	; the TURBO setting: 1 on, 0 off

	end
