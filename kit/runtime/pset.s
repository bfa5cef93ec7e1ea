; __pset, __preset: set or clear the dot l = x, h = y.

	external	__pset,__preset,__gcoord,__gdot,__gop

	code
__pset:
	ld	a,#0
	jr	dot
__preset:
	ld	a,#1
dot:	ld	[__gop],a
	car	__gcoord
	car	__gdot
	ret

	end
