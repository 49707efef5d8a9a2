| Entries of the tios and grey libraries. A program pushes the arguments
| (words, or longwords for texts) on the system stack, last first; the C
| routine gets the address of the first. Every register but the result
| register is kept, as assembly parts may rely on it.

#include "calculator.h"

	.text

| No result: every register kept; the arguments lie above the 60 bytes
| of saved registers and the return address.
.macro KEEP_ALL name, function
	.globl \name
\name:
	movem.l %d0-%d7/%a0-%a6,-(%sp)
	pea 64(%sp)
	jsr \function
	addq.l #4,%sp
	movem.l (%sp)+,%d0-%d7/%a0-%a6
	rts
.endm

| A result in d0: the other registers kept.
.macro RESULT name, function
	.globl \name
\name:
	movem.l %d1-%d7/%a0-%a6,-(%sp)
	pea 60(%sp)
	jsr \function
	addq.l #4,%sp
	movem.l (%sp)+,%d1-%d7/%a0-%a6
	rts
.endm

	KEEP_ALL tios$ClrScr, vx_tios_clrscr
	KEEP_ALL tios$DrawStr, vx_tios_draw_str
	KEEP_ALL tios$DrawChar, vx_tios_draw_char
	KEEP_ALL tios$PixelOn, vx_tios_pixel_on
	KEEP_ALL tios$PixelOff, vx_tios_pixel_off
	KEEP_ALL tios$PixelInvert, vx_tios_pixel_invert
	RESULT tios$PixelTest, vx_tios_pixel_test
	KEEP_ALL tios$Line, vx_tios_line
| The wait for a key is asked here, so that a run that ends while the
| program waits names tios::ReadKey as the place.
	.globl tios$ReadKey
tios$ReadKey:
	movem.l %d1-%d7/%a0-%a6,-(%sp)
	jsr vx_tios_kept_key
	tst.l %d0
	bpl 1f
#ifdef VX_HARDWARE
	pea 1
	jsr vx_hw_read_key
	addq.l #4,%sp
#else
	moveq #1,%d1
	move.l #0x100,%d0		| read key (services.h)
	trap #0
#endif
1:	movem.l (%sp)+,%d1-%d7/%a0-%a6
	rts
	RESULT tios$KeyWaiting, vx_tios_key_waiting
	KEEP_ALL tios$WriteStr, vx_tios_write_str
	KEEP_ALL tios$WriteChar, vx_tios_write_char
	KEEP_ALL tios$WriteInt, vx_tios_write_int
	KEEP_ALL tios$WriteWord, vx_tios_write_word
	KEEP_ALL tios$WriteLong, vx_tios_write_long
	KEEP_ALL tios$WriteReal, vx_tios_write_real
	KEEP_ALL tios$WriteLn, vx_tios_write_line
	KEEP_ALL tios$WriteIntField, vx_tios_write_int_field
	KEEP_ALL tios$WriteWordField, vx_tios_write_word_field
	KEEP_ALL tios$WriteLongField, vx_tios_write_long_field
	KEEP_ALL tios$WriteCharField, vx_tios_write_char_field
	KEEP_ALL tios$WriteStrField, vx_tios_write_str_field
	KEEP_ALL tios$WriteRealField, vx_tios_write_real_field
	KEEP_ALL tios$WriteRealFixed, vx_tios_write_real_fixed
	KEEP_ALL tios$ConsoleHome, vx_tios_console_home
	KEEP_ALL tios$WriteHex, vx_tios_write_hex
	KEEP_ALL tios$Wait, vx_tios_wait
	RESULT tios$Milliseconds, vx_tios_milliseconds

	RESULT grey$On, vx_grey_on
	KEEP_ALL grey$Off, vx_grey_off
	KEEP_ALL grey$Plane, vx_grey_plane
	KEEP_ALL grey$Clear, vx_grey_clear
	KEEP_ALL grey$Pixel, vx_grey_pixel

| Constants: `tios::KeyEsc` in a program is the immediate value.
.macro CONSTANT name, value
	.globl \name
	.set \name, \value
.endm

	CONSTANT tios$ScreenWidth, TIOS_SCREEN_WIDTH
	CONSTANT tios$ScreenHeight, TIOS_SCREEN_HEIGHT
	CONSTANT tios$KeyEnter, TIOS_KEY_ENTER
	CONSTANT tios$KeyBackspace, TIOS_KEY_BACKSPACE
	CONSTANT tios$KeyClear, TIOS_KEY_CLEAR
	CONSTANT tios$KeyEsc, TIOS_KEY_ESC
	CONSTANT tios$KeyLeft, TIOS_KEY_LEFT
	CONSTANT tios$KeyUp, TIOS_KEY_UP
	CONSTANT tios$KeyRight, TIOS_KEY_RIGHT
	CONSTANT tios$KeyDown, TIOS_KEY_DOWN
	CONSTANT tios$KeyF1, TIOS_KEY_F1

	.section .note.GNU-stack,"",@progbits
