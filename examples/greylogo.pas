program 'greylogo';

{ Shows a small logo in four grey levels in the top left corner of the
  calculator screen.

  The picture is greylogo.sx, a grey-scale picture of 32 x 16 pixels: a
  9-byte header, then two bit planes of 16 rows of 4 bytes, the light
  plane first, the dark plane after it, 128 bytes in all. The header
  begins with SX; its bytes 2 to 8 are not examined by sxcut (this one
  keeps the width, the height and the number of planes there).

  Cut the header off before compiling. greylogo.lst names the output on
  its first line and the picture on the next:

      sxcut greylogo.lst

  which writes the 128-byte body to greylogo.bin. The declaration below
  takes that file in whole: it becomes the data line

      logo INCBIN "greylogo.bin"

  of the compiled program, so logo is the address of the first row of
  the light plane, and the dark plane's first row is 64 bytes after it.

  grey::On shows the screen's two planes in grey: the light plane is the
  screen itself, the dark plane is grey::Dark. The program copies each
  plane's rows there, 30 bytes a screen row; a pixel set in the light
  plane only is light grey, in the dark plane only dark grey, in both
  black. Try it on the PC with

      vexelrun greylogo --screen greylogo.png }

uses tios, grey;

var
  logo: external = 'greylogo.bin';
  shown: integer;

begin
  shown := grey::On();
  asm
    lea logo,a0
    move.l grey::Light,a1
    move.l grey::Dark,a2
    moveq #15,d1
greylogo_row:
    move.l 64(a0),(a2)
    move.l (a0)+,(a1)
    lea 30(a1),a1
    lea 30(a2),a2
    dbra d1,greylogo_row
  end;
end.
