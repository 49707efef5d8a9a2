program 'orlines';

{ Lines, pixels and a frame: the screen memory as the kit's drawing
  routines leave it, held until Esc. }

uses tios;

var
  i, k: integer;

begin
  tios::ClrScr();
  tios::Line(0, 0, 239, 0, 1);
  tios::Line(239, 0, 239, 127, 1);
  tios::Line(239, 127, 0, 127, 1);
  tios::Line(0, 127, 0, 0, 1);
  for i := 0 to 12 do
    tios::Line(160, 120, 110 + i * 10, 40, 1);
  for i := 0 to 30 do
    tios::Line(10 + i * 3, 100, 10 + i, 10, 1);
  for i := 0 to 15 do
    tios::PixelInvert(20 + i * 2, 60 + i);
  for k := 0 to 7 do
    tios::PixelOn(200 + k, 20 + k * k);
  repeat until tios::ReadKey() = tios::KeyEsc;
end.
