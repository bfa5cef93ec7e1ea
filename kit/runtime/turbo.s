; __turbo: a = 1 asks for the fast clock, 0 for the normal one.  The
; virtual device runs at one speed, so the setting is only kept (in
; __gturbo), where a program may read it back.

	external	__turbo,__gturbo

	code
__turbo:
	ld	[__gturbo],a
	ret

	end
