| The first bytes of the run time's code, linked before all of it. From
| here to vx_code_end the run time's code is read-only to the program, so
| that no store of the program changes what runs in supervisor mode.

	.text
	.balign 256
	.globl vx_code_start
vx_code_start:

	.section .note.GNU-stack,"",@progbits
