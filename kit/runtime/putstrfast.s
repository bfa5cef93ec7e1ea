; GPRINTS for the fast routines (code compiled with -O): __putstr*'s
; contract (see putstr.s) with the narrow font and __gblitcellfast, which
; draws each character's blank column itself.

	include	zem.inc

	external	__putstrsetfast,__putstrresetfast,__putstrandfast,__putstrorfast,__putstrxorfast
	external	__gblitcellfast,__gcoord,__gglyphfast,__gops,__font5_width

	code
	PUT_ENTRIES	__putstrsetfast,__putstrresetfast,__putstrandfast,__putstrorfast,__putstrxorfast,text
text:	ld	[__gops],iy
	car	__gcoord
	ld	[x],ba
	ld	[y],hl
1$:	ld	a,[ix]
	or	a,a
	jr	z,9$
	push	ix
	car	__gglyphfast
	ld	ba,[x]
	ld	hl,[y]
	ld	iy,#__font5_width
	car	__gblitcellfast
	pop	ix
	inc	ix
	ld	ba,[x]
	ld	hl,#__font5_width
	add	ba,hl
	ld	[x],ba
	jr	1$
9$:	ret

	data
x:	dw	[1]
y:	dw	[1]

	end
