; __ghspan: does __gop (see __gdot) to the dots ba to iy (ba <= iy) of the
; row hl, all signed words; what lies off the screen is skipped.  Whole
; bytes of the screen go at once.  Keeps hl and ix.

	include	zem.inc
	include	ghspan.inc

	external	__ghspan,__gdot,__gbyte

	code
	GHSPAN	__ghspan,__gdot,__gbyte

	end
