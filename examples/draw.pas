program 'draw';

{ Draws on the calculator's screen through tios: a frame, a fan of lines
  and a few lines of text in the kit's font. make run shows it as a
  picture:

      vexelrun draw --screen draw.png --scale 2 }

uses tios;

var
  i: integer;

begin
  tios::ClrScr();
  tios::Line(0, 0, 239, 0, 1);
  tios::Line(239, 0, 239, 127, 1);
  tios::Line(239, 127, 0, 127, 1);
  tios::Line(0, 127, 0, 0, 1);
  for i := 0 to 12 do
    tios::Line(160, 120, 110 + i * 10, 40, 1);
  tios::DrawStr(6, 6, 'Vexel kit: the TI-92 screen on the PC');
  tios::DrawStr(6, 14, '240 x 128 pixels, text in a 4 x 6 cell');
  tios::DrawStr(6, 26, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ');
  tios::DrawStr(6, 32, 'abcdefghijklmnopqrstuvwxyz');
  tios::DrawStr(6, 38, '0123456789 +-*/=<>()[]{}!?.,:;');
  for i := 0 to 15 do
    tios::PixelInvert(20 + i * 2, 60 + i);
end.
