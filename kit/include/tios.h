; tios.h - the calculator operating system.
;
; tios::Heap  longword: address of the handle table; the block of handle
;             n is found through the table entry 2 * n bytes into it
;
; The screen: 240 x 128 pixels at $4440, 30 bytes a row, the leftmost
; pixel in a byte's highest bit, a set bit dark. Coordinates are pixels,
; x 0..239 from the left, y 0..127 from the top; pixels outside the screen
; are not drawn. Every routine takes its arguments on the system stack
; (the caller removes them) and keeps every register but d0 when it has a
; result.
;
; tios::ClrScr              clears the screen (the drawing plane, see grey.h)
; tios::DrawStr x,y,text    text from its top left pixel in the kit's font,
;                           cells of 4 x 6 pixels drawn whole
; tios::DrawChar x,y,c      one character, the low byte of the word c
; tios::PixelOn x,y         sets a pixel dark
; tios::PixelOff x,y        sets it light
; tios::PixelInvert x,y     turns it over
; tios::PixelTest x,y       d0.w: 1 dark, 0 light or outside the screen
; tios::Line x1,y1,x2,y2,m  a line with both ends; m 0 light, 1 dark, 2 inverted
; tios::ReadKey             d0.w: the next key, waiting for it
; tios::KeyWaiting          d0.w: 1 when a key is waiting (it stays waiting)
; tios::Wait ms             waits ms milliseconds (a word)
; tios::Milliseconds        d0.l: milliseconds since the program began
;
; tios::WriteStr, WriteChar, WriteInt, WriteWord, WriteLong, WriteReal,
; WriteLn  the screen as a console: text from a cursor, 60 characters a
;          line, 21 lines, scrolling up past the last; write and writeln of
;          a program that uses tios (and not vexcon) come here
; tios::WriteIntField, WriteWordField, WriteLongField, WriteCharField,
; WriteStrField, WriteRealField value,width and WriteRealFixed
;          value,width,digits  the console with Pascal's field widths:
;          right-aligned in the width (a word), as vexcon.h says
; tios::ConsoleHome  the cursor back to the top left
; Constants: tios::ScreenWidth 240, tios::ScreenHeight 128, the key codes
; tios::KeyEnter 13, tios::KeyBackspace 257, tios::KeyClear 263,
; tios::KeyEsc 264, tios::KeyF1 268 (F2 to F8 follow), tios::KeyLeft 337,
; tios::KeyUp 338, tios::KeyRight 340, tios::KeyDown 344. Characters are
; their ASCII codes.
