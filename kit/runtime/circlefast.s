; __circlefast, __circlefillfast: __circle and __circlefill for code
; compiled with -O, the same code drawing through the fast members.
; __circlefast: the circle around l = x, h = y with the radius b (0 to 255;
; 0 is the centre dot alone), drawn with the midpoint walk over one eighth
; of it, mirrored; __gop is 0 (set) afterwards.
; __circlefillfast: the same circle filled: a row of dots between each pair
; of mirrored dots.

	include	zem.inc
	include	circle.inc

	external	__circlefast,__circlefillfast,__gcoord,__gdotfast,__ghspanfast,__gop

	code
	CIRCLE	__circlefast,__circlefillfast,__gdotfast,__ghspanfast

	end
