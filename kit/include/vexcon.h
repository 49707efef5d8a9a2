; vexcon.h - the console of programs run on the PC with vexelrun.
;
; Every routine takes its argument on the system stack and keeps every
; register; the caller removes the argument.
;
; vexcon::WriteInt   word: a signed 16-bit integer
; vexcon::WriteWord  word: an unsigned 16-bit integer
; vexcon::WriteLong  longword: a signed 32-bit integer
; vexcon::WriteHex   longword: "$" and 8 hexadecimal digits
; vexcon::WriteReal  longword: a real, 7 significant digits ("1.5",
;                    "0.1", "1.234568e+20")
; vexcon::WriteChar  word: the character in its low byte
; vexcon::WriteStr   longword: address of a text ending with a 0 byte
; vexcon::WriteLn    no argument: ends the line

