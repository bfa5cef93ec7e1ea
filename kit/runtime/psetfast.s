; __psetfast, __presetfast: __pset and __preset for code compiled with -O:
; set or clear the dot l = x, h = y (plus the origin), leaving __gop as
; they do (0 after __psetfast, 1 after __presetfast).

	include	zem.inc

	external	__psetfast,__presetfast,__gcoord,__gdotfast,__gop

	code
__psetfast:
	ld	a,#GOP_SET
	jr	dot
__presetfast:
	ld	a,#GOP_CLEAR
dot:	ld	[__gop],a
	car	__gcoord
	jr	__gdotfast	; its return is this routine's

	end
