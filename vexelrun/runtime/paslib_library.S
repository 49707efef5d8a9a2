| The name of the calculator's library file paslib, which the kernel shows
| and finds it by, and the try table of its programs: on the calculator no
| fault resumes in a try section, as no exception vector leads to paslib.
	.text
	.globl _library$
_library$:
	.asciz "paslib"
	.even

	.data
	.even
	.globl __vexel_tries$
__vexel_tries$:
	.long 0

	.section .note.GNU-stack,"",@progbits
