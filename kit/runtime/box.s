; __box: the outline of the box with the corners l = x1, h = y1 and
; a = x2, b = y2: four lines (see __line), each starting the pattern
; afresh.
; __boxfill: the box filled, every dot set (the pattern plays no part).

	include	zem.inc
	include	box.inc

	external	__box,__boxfill,__line,__gcoord,__ghspan,__gop

	code
	BOX	__box,__boxfill,__line,__ghspan

	end
