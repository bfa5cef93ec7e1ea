; __point: a = 1 when the dot l = x, h = y of the graphics screen is set,
; else 0 (also for a dot off the screen).

	external	__point,__gcoord,__gtest

	code
__point:
	car	__gcoord
	car	__gtest
	ret

	end
