; __ghspanfast: __ghspan for the fast routines (code compiled with -O):
; does __gop (see __gdotfast) to the dots ba to iy (ba <= iy) of the row
; hl, all signed words; what lies off the screen is skipped.  Whole bytes
; of the screen go at once.  Keeps hl and ix.

	include	zem.inc
	include	ghspan.inc

	external	__ghspanfast,__gdotfast,__gbytefast

	code
	GHSPAN	__ghspanfast,__gdotfast,__gbytefast

	end
