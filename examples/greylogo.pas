program 'greylogo';

{ Shows a small logo in the top left corner of the calculator screen.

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
  the light plane. The program copies the light plane to the screen, 30
  bytes a row; the dark plane is there for a grey-scale routine. }

uses tios;

var
  logo: external = 'greylogo.bin';

begin
  asm
    lea logo,a0
    lea $4440,a1
    moveq #15,d1
greylogo_row:
    move.l (a0)+,(a1)
    lea 30(a1),a1
    dbra d1,greylogo_row
  end;
end.
