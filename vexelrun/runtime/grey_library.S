| The calculator's library file grey. Grey-scale draws through vexio's
| routines, which hold the planes and the plane they draw on, so each
| entry goes on at vexio's. Light and Dark are variables a program reads
| in place: they are copied from vexio's when grey-scale goes on, as the
| dark plane is placed only then.
	.text
	.globl _library$
_library$:
	.asciz "grey"
	.even

	.globl grey$On
grey$On:
	jsr vexio$GreyOn
	move.l vexio$GreyLight,grey$Light
	move.l vexio$GreyDark,grey$Dark
	rts

.macro FORWARD name
	.globl grey$\name
grey$\name:
	jmp vexio$Grey\name
.endm

	FORWARD Off
	FORWARD Plane
	FORWARD Clear
	FORWARD Pixel

	.data
	.even
	.globl grey$Light
grey$Light:
	.long tios$globals
	.globl grey$Dark
grey$Dark:
	.long 0

	.section .note.GNU-stack,"",@progbits
