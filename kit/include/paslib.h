/* Supplies the remainder routine that compiled code calls: it divides the magnitudes bit by bit,
   then gives the result the dividend's sign, so -7 mod 3 runs as 7 mod 3 and yields -1. */
; paslib.h - the run-time library of compiled Pascal programs.
;
; paslib::register_pascal_program  a6 = procedure stack, a5 = end label
; paslib::handle_exceptions        at the end of the program
; paslib::EnableTry                arms the try section that follows
; paslib::DisableTry               disarms it at the end of its handler
; paslib::exception_code           word: 0, or the exception vector number
;                                  (2 bus error, 3 address error, 4 illegal
;                                  instruction, 5 division by zero, 7 chk or
;                                  trapv) of a fault in the try section
; paslib::halt_code                word: the exit code the program ends with
;                                  (halt(n) sets it; 0 otherwise)
;
; __pascal_mod is the one routine that compiled code reaches with bsr, so
; it is here, in the program itself: the remainder of two longwords pushed
; on the system stack (dividend first, then divisor), truncating division,
; with the sign of the dividend. The remainder is left at (a4); the routine
; removes its arguments and keeps every register. A divisor of 0 raises the
; division-by-zero exception, as divs does.

; A file may include paslib.h again (an assembly part that names it): the
; routine is assembled only once.
  ifnd __pascal_mod
__pascal_mod:
  /* The five saved registers take 20 bytes, so the return address sits at 20(a7), the divisor at
     24 and the dividend at 28; saving another register would move all three. */
  movem.l d0-d4,-(a7)
  move.l 28(a7),d0
  move.l 24(a7),d1
  bne __pascal_mod_divisor
  divu d1,d0
__pascal_mod_divisor:
  move.l d0,d3
  bpl __pascal_mod_dividend_positive
  neg.l d0
__pascal_mod_dividend_positive:
  tst.l d1
  bpl __pascal_mod_divisor_positive
  neg.l d1
__pascal_mod_divisor_positive:
  moveq #0,d2
  moveq #31,d4
__pascal_mod_step:
  /* Shifts the dividend's top bit through X into the remainder; d2 starts each step below the
     divisor, at most 2^31, so doubling it fits. */
  add.l d0,d0
  addx.l d2,d2
  cmp.l d1,d2
  bcs __pascal_mod_next
  sub.l d1,d2
__pascal_mod_next:
  dbra d4,__pascal_mod_step
  tst.l d3
  bpl __pascal_mod_done
  neg.l d2
__pascal_mod_done:
  /* The return address then overwrites the dividend, so rts finds it once the arguments are
     dropped. */
  move.l d2,(a4)
  move.l 20(a7),28(a7)
  movem.l (a7)+,d0-d4
  addq.l #8,a7
  rts
  endc

