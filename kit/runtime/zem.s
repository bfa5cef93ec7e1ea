; zem.s: the user-slot entry of every image.
;
; The system starts user application N through the 4 bytes of its slot at
; 100210h + 4 * (N - 1): the 24-bit physical address of the program's start,
; low byte first, then a zero.  The linker places this object on the slot,
; so it holds code only, 4 bytes, and no data.

	external	__zemMain

	code
	dw	lod __zemMain
	db	pod __zemMain,0

	end
