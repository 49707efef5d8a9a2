| The name of the calculator's library file vexcon, the console on the
| calculator's screen: its entries go on at vexio's, which draws it.
	.text
	.globl _library$
_library$:
	.asciz "vexcon"
	.even

	.section .note.GNU-stack,"",@progbits
