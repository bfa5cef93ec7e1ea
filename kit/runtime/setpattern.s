; __setpattern: lines and boxes are drawn with the pattern byte at ix: its
; bits, bit 7 first and over again, say which dots along a line are drawn
; (a 0 bit leaves the dot as it is).

	external	__setpattern,__gpatc

	code
__setpattern:
	ld	a,[ix]
	cpl	a
	ld	[__gpatc],a
	ret

	end
