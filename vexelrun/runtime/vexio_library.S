| The name of the calculator's library file vexio (the screen, the keys,
| the clock and grey-scale), which the kernel shows and finds it by.
	.text
	.globl _library$
_library$:
	.asciz "vexio"
	.even

	.section .note.GNU-stack,"",@progbits
