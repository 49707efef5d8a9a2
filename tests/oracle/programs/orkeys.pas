program 'orkeys';

{ Keys typed into the calculator: each key's code drawn as a number, the
  arrows move a dot. Esc ends, and is not drawn. }

uses tios;

var
  key, x, y, row: integer;
  s: string[10];

begin
  tios::ClrScr();
  x := 120;
  y := 64;
  row := 2;
  repeat
    key := tios::ReadKey();
    { Esc ends the run before the emulator's screen is taken: not drawn. }
    if key <> tios::KeyEsc then
    begin
      str(key, s);
      tios::DrawStr(4, row, s);
      row := row + 8;
    end;
    if key = tios::KeyRight then
      x := x + 4;
    if key = tios::KeyDown then
      y := y + 4;
    tios::PixelOn(x, y);
  until key = tios::KeyEsc;
end.
