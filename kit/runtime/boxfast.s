; __boxfast, __boxfillfast: __box and __boxfill for code compiled with -O,
; the same code drawing through the fast members.
; __boxfast: the outline of the box with the corners l = x1, h = y1 and
; a = x2, b = y2: four lines (see __linefast), each starting the pattern
; afresh; __gop is 0 (set) afterwards.
; __boxfillfast: the box filled, every dot set (the pattern plays no part);
; __gop is 0 afterwards.

	include	zem.inc
	include	box.inc

	external	__boxfast,__boxfillfast,__linefast,__gcoord,__ghspanfast,__gop

	code
	BOX	__boxfast,__boxfillfast,__linefast,__ghspanfast

	end
