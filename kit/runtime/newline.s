; __newline: the line end after PRINT: the text cursor to the first column
; of the next row (the system's Locate scrolls or clips as it does for the
; row it is given).  Changes hl and the flags; a, b, ix and iy stay.

	include	api.inc

	external	__newline

	code
__newline:
	int	[GetPos]	; h = the row, l = the column
	inc	h
	ld	l,#0
	int	[Locate]
	ret

	end
