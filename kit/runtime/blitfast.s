; The bitmap blit of the fast text and bitmap routines (the routines code
; compiled with -O calls).  It finds the rows on the screen once a call and
; each column's byte and dot bit once, then walks the column's dots down
; the rows, where the shared __gblit calls __gdot for every dot.
;
; __gblitfast: __gblit's contract: draws iy columns of 8 dots from the
;   bytes at ix, one byte a column from the left, bit 0 the top dot, with
;   the column at x = ba and its top dot at y = hl (signed screen
;   coordinates); __gops says what each dot becomes (the low byte for a 1
;   bit, the high byte for a 0 bit: 0 set, 1 clear, 2 invert, 3 leave),
;   dots off the screen are skipped, and __gop is left as __gblit leaves
;   it (the operation of the last bit that is not left).
; __gblitcellfast: the same for iy columns of which only the first iy - 1
;   are read from ix: the last is blank (all 0 bits), the gap after a
;   character of the narrow font (font5.inc).

	include	zem.inc

	external	__gblitfast,__gblitcellfast,__gbuf,__gop,__gops

; The offsets in `work`, reached through ix while the columns are drawn.
ON_AND		equ	0	; a 1 bit: the byte is anded with this, then
ON_XOR		equ	1	;   xored with this (the column's dot only)
OFF_AND		equ	2	; the same for a 0 bit
OFF_XOR		equ	3
ON_CLEARS	equ	4	; 0FFh when a 1 bit's operation clears the dot
ON_FLIPS	equ	5	;   first (set, clear), 0FFh when it then flips
OFF_CLEARS	equ	6	;   it (set, invert); the same for a 0 bit
OFF_FLIPS	equ	7
SKIP		equ	8	; the column's bits above the screen
ROWS		equ	9	; its rows on the screen (0: none)
ONES		equ	10	; the columns ored (a 1 bit was there)
ZEROS		equ	11	; and anded (a 0 bit was there)
LAST		equ	12	; the last column
ON_LIVE		equ	13	; 0FFh when a 1 bit's operation is not leave
OFF_LIVE	equ	14	;   and the same for a 0 bit
READY		equ	15	; 1 once the rows and masks above are found

	code
__gblitcellfast:
	dec	iy
	ld	[x],ba
	ld	a,#1
	jr	start
__gblitfast:
	cp	iy,#0
	jr	z,done		; no column: __gop stays too
	ld	[x],ba
	ld	a,#0
start:	ld	[blanks],a
	ld	[y],hl
	ld	[source],ix
	ld	ix,#work
	ld	a,#0
	ld	[ix+READY],a
	ld	[ix+ONES],a
	dec	a
	ld	[ix+ZEROS],a
	ld	ba,[__gops]
	car	live
	ld	[ix+ON_LIVE],l
	ld	a,b
	car	live
	ld	[ix+OFF_LIVE],l
	ld	hl,[source]
1$:	cp	iy,#0
	jr	z,2$
	ld	a,[hl]
	inc	hl
	dec	iy
	car	column
	jr	1$
2$:	ld	a,[blanks]
	or	a,a
	jr	z,3$
	ld	a,#0
	ld	[blanks],a
	car	column
3$:	jr	last_op
done:	ret

; l = 0FFh for the operation a unless it is leave, else 0.
live:	ld	l,#0
	cp	a,#GOP_LEAVE
	jr	z,1$
	dec	l
1$:	ret

; Found before the first column that changes a dot: the rows (below) and
; the and and xor masks of each operation, for a dot's bit m: the byte is
; anded with not (m and CLEARS), then xored with m and FLIPS.
prepare:
	ld	hl,[y]
	car	rows
	ld	a,#1
	ld	[ix+READY],a
	ld	a,[__gops]
	car	1$
	ld	[ix+ON_CLEARS],b
	ld	[ix+ON_FLIPS],a
	ld	a,[__gops+1]
	car	1$
	ld	[ix+OFF_CLEARS],b
	ld	[ix+OFF_FLIPS],a
	ret
; b = 0FFh for set and clear, a = 0FFh for set and invert (a = the
; operation).
1$:	ld	b,#0
	cp	a,#GOP_INVERT
	jr	nc,2$
	ld	b,#0FFh
2$:	and	a,#1
	dec	a
	ret

; The rows of y = hl on the screen: SKIP bits of each column above it,
; then ROWS bits on it, from the row at [row_at].
rows:	cp	hl,#SCREEN_HEIGHT
	jr	c,2$
	ld	ba,hl
	add	ba,#BYTE_DOTS-1
	cp	ba,#BYTE_DOTS-1
	jr	nc,4$		; above or below the screen
	inc	a		; -7 to -1: y + 8 rows from the top one
	ld	[ix+ROWS],a
	ld	b,a
	ld	a,#BYTE_DOTS
	sub	a,b
	ld	[ix+SKIP],a
	ld	l,#0
	jr	3$
2$:	ld	b,l		; 0 to 31: 8 rows, fewer from row 25 on
	ld	a,#SCREEN_HEIGHT
	sub	a,b
	cp	a,#BYTE_DOTS
	jr	c,1$
	ld	a,#BYTE_DOTS
1$:	ld	[ix+ROWS],a
	ld	a,#0
	ld	[ix+SKIP],a
3$:	ld	a,#SCREEN_ROW_BYTES
	mlt
	add	hl,#__gbuf
	ld	[row_at],hl
	ret
4$:	ld	a,#0
	ld	[ix+ROWS],a
	ret

; Draws the column a at x and moves x to the next column.  Keeps hl, ix
; and iy.  A column whose every bit leaves its dot is only counted.
column:	ld	[ix+LAST],a
	ld	b,a
	or	a,[ix+ONES]
	ld	[ix+ONES],a
	ld	a,b
	and	a,[ix+ZEROS]
	ld	[ix+ZEROS],a
	ld	a,b
	and	a,[ix+ON_LIVE]
	jr	nz,5$
	ld	a,b
	cpl	a
	and	a,[ix+OFF_LIVE]
	jr	z,9$
5$:	push	hl
	push	iy
	ld	a,[ix+READY]
	or	a,a
	jr	nz,6$
	push	b		; the column's bits
	car	prepare
	pop	b
6$:	ld	hl,[x]
	cp	hl,#SCREEN_WIDTH
	jr	nc,8$		; a negative x is a large unsigned one
	ld	a,[ix+ROWS]
	or	a,a
	jr	z,8$
	ld	a,l
	srl	a
	srl	a
	srl	a
	ld	h,a		; the byte in the row
	ld	a,l
	and	a,#BYTE_DOTS-1
	ld	l,a
	ld	iy,#masks
	ld	a,[iy+l]
	ld	l,h
	ld	h,#0
	ld	iy,[row_at]
	add	iy,hl
	ld	h,a		; the dot's bit
	and	a,[ix+ON_CLEARS]
	cpl	a
	ld	[ix+ON_AND],a
	ld	a,h
	and	a,[ix+ON_FLIPS]
	ld	[ix+ON_XOR],a
	ld	a,h
	and	a,[ix+OFF_CLEARS]
	cpl	a
	ld	[ix+OFF_AND],a
	ld	a,h
	and	a,[ix+OFF_FLIPS]
	ld	[ix+OFF_XOR],a
	ld	a,[ix+SKIP]
	or	a,a
	jr	z,2$
1$:	srl	b
	dec	a
	jr	nz,1$
2$:	ld	l,[ix+ROWS]
3$:	srl	b
	jr	c,4$
	ld	a,[iy]
	and	a,[ix+OFF_AND]
	xor	a,[ix+OFF_XOR]
	ld	[iy],a
	add	iy,#SCREEN_ROW_BYTES
	dec	l
	jr	nz,3$
	jr	8$
4$:	ld	a,[iy]
	and	a,[ix+ON_AND]
	xor	a,[ix+ON_XOR]
	ld	[iy],a
	add	iy,#SCREEN_ROW_BYTES
	dec	l
	jr	nz,3$
8$:	pop	iy
	pop	hl
9$:	ld	ba,[x]
	inc	ba
	ld	[x],ba
	ret

; __gop as __gblit leaves it: the operation of the last bit drawn that is
; not left.  With both operations that is the last column's bit 7; with one
; of them, that operation when any bit of its kind was there.
last_op:
	ld	ba,[__gops]
	cp	a,#GOP_LEAVE
	jr	z,2$
	cp	b,#GOP_LEAVE
	jr	z,1$
	ld	l,a
	ld	a,[ix+LAST]
	bit	a,#LEFT_DOT
	ld	a,l
	jr	nz,8$
	ld	a,b
	jr	8$
1$:	ld	l,[ix+ONES]
	cp	l,#0
	jr	nz,8$
	ret
2$:	cp	b,#GOP_LEAVE
	jr	z,9$
	ld	a,b
	ld	l,[ix+ZEROS]
	cp	l,#ALL_DOTS
	jr	nz,8$
	ret
8$:	ld	[__gop],a
9$:	ret

; The bit of each dot of a byte, the leftmost first.
masks:	db	80h,40h,20h,10h,8,4,2,1

	data
x:	dw	[1]
y:	dw	[1]
source:	dw	[1]
row_at:	dw	[1]
blanks:	db	[1]
work:	db	[16]

	end
