; GPRINTS for the fast routines (code compiled with -O): __putstr*'s
; contract (see putstr.s) with the narrow font and __gblitcellfast, which
; draws each character's blank column itself.

	include	zem.inc
	include	putstr.inc

	external	__putstrsetfast,__putstrresetfast,__putstrandfast,__putstrorfast,__putstrxorfast
	external	__gblitcellfast,__gcoord,__gglyphfast,__gops,__font5_width

	code
	PUTSTR	__putstrsetfast,__putstrresetfast,__putstrandfast,__putstrorfast,__putstrxorfast,__gblitcellfast,__gglyphfast,__font5_width

	end
