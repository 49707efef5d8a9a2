| Entries of the kernel's tios routines that the simulated calculator
| offers, under the kernel's names (tios::strlen is tios@0028): the C
| convention of the kernel, arguments pushed last first and removed by the
| caller, d0-d2/a0-a1 not kept, a result in d0 (a pointer also in a0). The
| C routine gets the address of the first argument. vlinker imports them
| by number, vexelrun binds the numbers to these entries.

	.text

.macro KERNEL name, function
	.globl \name
\name:
	pea 4(%sp)
	jsr \function
	addq.l #4,%sp
	move.l %d0,%a0
	rts
.endm

	KERNEL tios$strlen, vx_kernel_strlen
	KERNEL tios$strcmp, vx_kernel_strcmp
	KERNEL tios$strncmp, vx_kernel_strncmp
	KERNEL tios$strncpy, vx_kernel_strncpy
	KERNEL tios$strcat, vx_kernel_strcat
	KERNEL tios$strchr, vx_kernel_strchr
	KERNEL tios$labs, vx_kernel_labs
	KERNEL tios$memset, vx_kernel_memset
	KERNEL tios$memcmp, vx_kernel_memcmp
	KERNEL tios$memcpy, vx_kernel_memmove
	KERNEL tios$memmove, vx_kernel_memmove
	KERNEL tios$abs, vx_kernel_abs
	KERNEL tios$rand, vx_kernel_rand
	KERNEL tios$srand, vx_kernel_srand

| The division helpers: d0 the divisor, d1 the dividend, the quotient or
| remainder in d1.
.macro DIVISION name, function, extend=""
	.globl \name
\name:
	\extend
	move.l %d0,-(%sp)
	move.l %d1,-(%sp)
	jsr \function
	addq.l #8,%sp
	move.l %d0,%d1
	rts
.endm

	DIVISION tios$_du32u32, __udivsi3
	DIVISION tios$_ds32s32, __divsi3
	DIVISION tios$_du16u16, __udivsi3, "and.l #0xffff,%d0; and.l #0xffff,%d1"
	DIVISION tios$_ds16u16, __divsi3, "ext.l %d0; ext.l %d1"
	DIVISION tios$_mu32u32, __umodsi3
	DIVISION tios$_ms32s32, __modsi3
	DIVISION tios$_mu16u16, __umodsi3, "and.l #0xffff,%d0; and.l #0xffff,%d1"
	DIVISION tios$_ms16u16, __modsi3, "ext.l %d0; ext.l %d1"

| The entries that are addresses: globals, the start of the system's RAM,
| where the LCD memory lies.
	.globl tios$globals
	.set tios$globals, 0x4440
