| The end of the run time's code, linked after all of it (the helpers of
| libgcc too), on a page of its own.

	.text
	.balign 256
	.globl vx_code_end
vx_code_end:

	.section .note.GNU-stack,"",@progbits
