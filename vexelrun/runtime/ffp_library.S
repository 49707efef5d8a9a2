| The name of the calculator's library file ffp68343, which the kernel
| shows and finds it by.
	.text
	.globl _library$
_library$:
	.asciz "ffp68343"
	.even
