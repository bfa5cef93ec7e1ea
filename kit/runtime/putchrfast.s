; GPRINTC for the fast routines (code compiled with -O): __putchr*'s
; contract (see putchr.s) with the narrow font and __gblitcellfast.

	include	zem.inc
	include	putchr.inc

	external	__putchrsetfast,__putchrresetfast,__putchrandfast,__putchrorfast,__putchrxorfast
	external	__gblitcellfast,__gcoord,__gglyphfast,__gops,__font5_width

	code
	PUTCHR	__putchrsetfast,__putchrresetfast,__putchrandfast,__putchrorfast,__putchrxorfast,__gblitcellfast,__gglyphfast,__font5_width

	end
