; __pset, __preset: set or clear the dot l = x, h = y.

	include	zem.inc

	external	__pset,__preset,__gcoord,__gdot,__gop

	code
__pset:
	ld	a,#GOP_SET
	jr	dot
__preset:
	ld	a,#GOP_CLEAR
dot:	ld	[__gop],a
	car	__gcoord
	car	__gdot
	ret

	end
