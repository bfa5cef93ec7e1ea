; __putwordfast: __putword for code compiled with -O: prints the number in
; hl (unsigned, 0 to 65535) at the cursor, right-aligned in four places,
; five from 10000 on ("   7", "1234", "65535"), with the same PutChar2
; calls.  The ten-thousands come from subtracting 10000; what is left is
; below 10000, so its hundreds (below 100) and then each pair of digits are
; byte quotients of the processor's DIV, and no word division is linked.

	include	api.inc

	external	__putwordfast

	code
__putwordfast:
	ld	b,#' '		; what a zero shows while only zeros came before it
	ld	a,#-1
1$:	inc	a
	sub	hl,#10000
	jr	nc,1$
	add	hl,#10000	; the subtraction too many
	or	a,a
	jr	z,2$		; the ten-thousands: no place of their own below 10000
	car	place
2$:	ld	a,#100
	div			; l = hl / 100 (below 100), h = the tens and units
	push	h
	car	tens		; the thousands
	car	place		; the hundreds
	pop	l
	car	tens
	ld	b,#'0'		; the units: always a digit
	jr	place

; l = a number below 100: its tens printed as a place (below), a = its
; units.
tens:	ld	h,#0
	ld	a,#10
	div			; l = the tens, h = the units
	ld	a,l
	car	place
	ld	a,h
	ret

; A place below the ten-thousands, a = its digit (0-9): the digit, or b
; while only zeros came before it; after the first other digit b is '0'.
place:
	or	a,a
	jr	nz,1$
	ld	a,b
	jr	2$
1$:	add	a,#'0'
	ld	b,#'0'
2$:	int	[PutChar2]
	ret

	end
