; __pointfast: __point's contract (see point.s) through __gtestfast: a = 1
; when the dot l = x, h = y of the graphics screen is set, else 0 (also for
; a dot off the screen).

	external	__pointfast,__gcoord,__gtestfast

	code
__pointfast:
	car	__gcoord
	car	__gtestfast
	ret

	end
