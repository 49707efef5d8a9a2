| The start of a stand-alone program of the TI-92 Plus and the Voyage 200,
| the first bytes of its file: the system runs the program where its
| variable lies, which differs from run to run, and applies no table of
| its own, so the start adds the program's address to every longword that
| holds one. vlinker fills the four longwords after the branch. The
| longwords keep the addresses of the last run, so a run moves them by the
| distance from there; the BSS lies in the file and is cleared each run,
| and so is the screen.

	.text
	.globl vx_standalone_start
vx_standalone_start:
	bra.w 1f
	.globl vx_standalone_relocations
vx_standalone_relocations:
	.long 0				| offset of the list: words, the offsets of the longwords; 0 ends it
	.globl vx_standalone_bss
vx_standalone_bss:
	.long 0				| offset of the BSS
	.long 0				| its size
vx_based_at:
	.long 0				| where the longwords point now: vlinker links at 0
1:	movem.l %d0-%d7/%a0-%a6,-(%sp)
	lea vx_standalone_start(%pc),%a0
	move.l %a0,%d0
	sub.l vx_based_at(%pc),%d0
	beq 3f
	move.l %a0,%a1
	add.l vx_standalone_relocations(%pc),%a1
2:	moveq #0,%d1
	move.w (%a1)+,%d1
	beq 4f
	add.l %d0,0(%a0,%d1.l)
	bra 2b
4:	lea vx_based_at(%pc),%a1
	move.l %a0,(%a1)
3:	move.l %a0,%a1
	add.l vx_standalone_bss(%pc),%a1
	move.l vx_standalone_bss+4(%pc),%d1
	bra 6f
5:	clr.b (%a1)+
6:	subq.l #1,%d1
	bcc 5b
| The program starts on a clear screen, as on the simulated calculator:
| the console's first line is the top one, under nothing of the system's.
	lea 0x4c00,%a1			| VX_PLUS_SCREEN, 3840 bytes
	move.w #959,%d1
7:	clr.l (%a1)+
	dbra %d1,7b
	lea vx_system_stack(%pc),%a1
	move.l %sp,(%a1)
	jsr _main$
	jsr vx_program_end

| void vx_exit(long code): back to the system, with its registers.
	.globl vx_exit
vx_exit:
	move.l vx_system_stack(%pc),%sp
	movem.l (%sp)+,%d0-%d7/%a0-%a6
	rts

	.even
vx_system_stack:
	.long 0

| Without the kit's exception entries no fault resumes in a try section.
	.data
	.even
	.globl __vexel_tries$
__vexel_tries$:
	.long 0

	.section .note.GNU-stack,"",@progbits
