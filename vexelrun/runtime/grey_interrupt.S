| The handler of auto-interrupt 1 for grey-scale on the TI-92. The timer
| ticks about 350 times a second and the LCD draws about 87 frames, so
| every 4th tick the next plane's address goes to the LCD's address port,
| which takes it at the start of the next frame. The handler before ours
| runs after it, as the system's own work (keys, the clock) needs it.

	.text
	.globl vx_grey_interrupt
vx_grey_interrupt:
	movem.l %d0/%a0,-(%sp)
	subq.w #1,vx_grey_ticks
	bne 2f
	move.w #4,vx_grey_ticks
	move.w vx_grey_shown,%d0
	addq.w #2,%d0
	cmp.w #6,%d0
	bne 1f
	moveq #0,%d0
1:	move.w %d0,vx_grey_shown
	lea vx_grey_addresses,%a0
	move.w 0(%a0,%d0.w),0x600010
2:	movem.l (%sp)+,%d0/%a0
	move.l vx_grey_chain,-(%sp)
	rts

	.data
	.even
	.globl vx_grey_chain
vx_grey_chain:
	.long 0
	.globl vx_grey_addresses
vx_grey_addresses:
	.word 0, 0, 0
vx_grey_ticks:
	.word 4
vx_grey_shown:
	.word 0

	.section .note.GNU-stack,"",@progbits
