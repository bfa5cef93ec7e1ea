; __newline: the line end PRINT writes, as one shared routine: the cursor
; goes to the start of the next row, and stays on the last row (2).  The
; registers and flags come out as from the lines it replaces (GetPos, the
; row test, Locate).

	include	api.inc

	external	__newline

	code
__newline:
	int	[GetPos]
	cp	h,#2
	jr	z,1$
	inc	h
1$:	ld	l,#0
	int	[Locate]
	ret

	end
