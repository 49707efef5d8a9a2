| The entries of ffp68343, the kit's real numbers: the registers of the
| classic routines kept around the C functions of ffp.c. Linked into every
| run, and built alone into the calculator's library file ffp68343.

	.text

| --- ffp68343: left operand in d6, right in d7, result in d7 --------------

.macro FFP_BINARY name, function
	.globl \name
\name:
	movem.l %d0-%d6/%a0-%a6,-(%sp)
	move.l %d7,-(%sp)
	move.l %d6,-(%sp)
	jsr \function
	addq.l #8,%sp
	move.l %d0,%d7
	movem.l (%sp)+,%d0-%d6/%a0-%a6
	rts
.endm

	FFP_BINARY ffp68343$ffpadd, FfpAdd
	FFP_BINARY ffp68343$ffpsub, FfpSub
	FFP_BINARY ffp68343$ffpmul2, FfpMul
	FFP_BINARY vx_divide, FfpDiv

| A zero divisor raises the division-by-zero exception, so that a try
| section catches a real division by zero as it catches an integer one.
	.globl ffp68343$ffpdiv
ffp68343$ffpdiv:
	move.l %d7,-(%sp)
	lsr.l #8,%d7
	movem.l (%sp)+,%d7
	bne vx_divide
	divu #0,%d7
	bra vx_divide

| Leaves the condition codes of a signed comparison of d6 with d7.
	.globl ffp68343$fpcmp
ffp68343$fpcmp:
	movem.l %d0-%d7/%a0-%a6,-(%sp)
	move.l %d7,-(%sp)
	move.l %d6,-(%sp)
	jsr FfpCompare
	addq.l #8,%sp
	tst.l %d0
	movem.l (%sp)+,%d0-%d7/%a0-%a6
	rts

	.globl ffp68343$ffpifp
ffp68343$ffpifp:
	movem.l %d0-%d6/%a0-%a6,-(%sp)
	move.l %d7,-(%sp)
	jsr FfpFromInt
	addq.l #4,%sp
	move.l %d0,%d7
	movem.l (%sp)+,%d0-%d6/%a0-%a6
	rts

| The value in d7, the result back in d7.
.macro FFP_UNARY name, function
	.globl \name
\name:
	movem.l %d0-%d6/%a0-%a6,-(%sp)
	move.l %d7,-(%sp)
	jsr \function
	addq.l #4,%sp
	move.l %d0,%d7
	movem.l (%sp)+,%d0-%d6/%a0-%a6
	rts
.endm

	FFP_UNARY ffp68343$ffpsqrt, FfpSqrt
	FFP_UNARY ffp68343$ffpsin, FfpSin
	FFP_UNARY ffp68343$ffpcos, FfpCos
	FFP_UNARY ffp68343$ffpint, FfpInt
	FFP_UNARY ffp68343$ffpfrac, FfpFrac

| A real to a longint in d7; one beyond 32 bits raises the overflow trap
| (trapv), which a try section catches.
.macro FFP_WHOLE name, function
	.globl \name
\name:
	movem.l %d0-%d6/%a0-%a6,-(%sp)
	subq.l #4,%sp
	pea (%sp)
	move.l %d7,-(%sp)
	jsr \function
	addq.l #8,%sp
	move.l (%sp)+,%d7
	tst.l %d0
	movem.l (%sp)+,%d0-%d6/%a0-%a6
	bne 1f
	ori #2,%ccr
	trapv
1:	rts
.endm

	FFP_WHOLE ffp68343$ffpfpi, FfpTrunc
	FFP_WHOLE ffp68343$ffpround, FfpRound

