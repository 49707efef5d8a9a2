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
;
; With Pascal's field widths: the value, then a word width (pushed first),
; the text right-aligned in it with blanks before it, a longer one whole.
; vexcon::WriteIntField, WriteWordField, WriteLongField, WriteCharField,
; WriteStrField      the value as above, then the width
; vexcon::WriteRealField  a real, the width: exponent form " 1.500000E+00"
; vexcon::WriteRealFixed  a real, the width, the digits after the point:
;                    fixed point ("12.50"), halves away from zero

