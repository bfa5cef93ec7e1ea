; __initgraph: clears the graphics screen, sets the origin to 0,0 and the
; line pattern to all dots, and shows the graphics screen.
; __termgraph: shows the text screen again.
; The switch is bit 4 of the port GRAPH_PORT in page 0; the other bits of
; the port stay as they are.

	include	api.inc
	include	zem.inc

	external	__initgraph,__termgraph,__cls,__gorgx,__gorgy,__gpatc

	code
__initgraph:
	car	__cls
	ld	ba,#0
	ld	[__gorgx],ba
	ld	[__gorgy],ba
	ld	[__gpatc],a	; complemented: all dots
	push	ep
	ld	ep,#SYSTEM_PAGE
	ld	hl,#GRAPH_PORT
	or	[hl],#GRAPH_BIT
	pop	ep
	ret

__termgraph:
	push	ep
	ld	ep,#SYSTEM_PAGE
	ld	hl,#GRAPH_PORT
	and	[hl],#~GRAPH_BIT
	pop	ep
	ret

	end
