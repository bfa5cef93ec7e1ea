; __setorigin: the origin becomes l = x, h = y (signed bytes); later
; coordinates are taken relative to it.

	external	__setorigin,__gsext,__gorgx,__gorgy

	code
__setorigin:
	push	h
	ld	a,l
	car	__gsext
	ld	[__gorgx],ba
	pop	a
	car	__gsext
	ld	[__gorgy],ba
	ret

	end
