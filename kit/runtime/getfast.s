; GET@ for the fast routines (code compiled with -O): __get's contract
; (see put.s) through __gtestfast, so that gdot.o is not linked beside
; gdotfast.o.  __getfast: the screen's dots of b columns (b dots wide, 0 to
; 255) and 8 rows at l = x, h = y into the bitmap at ix: b bytes, one a
; column from the left, bit 0 the top dot; dots off the screen read 0.

	include	zem.inc
	include	get.inc

	external	__getfast,__gcoord,__gtestfast

	code
	GET	__getfast,__gtestfast

	end
