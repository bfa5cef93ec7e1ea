; __circle: the circle around l = x, h = y with the radius b (0 to 255;
; 0 is the centre dot alone), drawn with the midpoint walk over one eighth
; of it, mirrored.
; __circlefill: the same circle filled: a row of dots between each pair of
; mirrored dots.

	include	zem.inc
	include	circle.inc

	external	__circle,__circlefill,__gcoord,__gdot,__ghspan,__gop

	code
	CIRCLE	__circle,__circlefill,__gdot,__ghspan

	end
