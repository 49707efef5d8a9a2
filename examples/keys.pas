program 'keys';

{ A key-driven program: the arrow keys move a dot that leaves a trail,
  letters and digits are written at the top, Esc ends. The first eight
  key codes read stay in codes, so that

      vexelrun keys --keys "hi{right}{right}{down}{esc}"

  shows them in its report of the variables. }

uses tios;

var
  x, y, key, count, column: integer;
  codes: array[1..8] of integer;

begin
  tios::ClrScr();
  tios::DrawStr(4, 120, 'Arrows move the dot, keys are written, Esc ends');
  x := 120;
  y := 64;
  count := 0;
  column := 4;
  tios::PixelOn(x, y);
  repeat
    key := tios::ReadKey();
    count := count + 1;
    if count <= 8 then
      codes[count] := key;
    if key = tios::KeyLeft then
      x := x - 1;
    if key = tios::KeyRight then
      x := x + 1;
    if key = tios::KeyUp then
      y := y - 1;
    if key = tios::KeyDown then
      y := y + 1;
    if key < 127 then
      begin
        tios::DrawChar(column, 4, key);
        column := column + 4;
      end;
    tios::PixelOn(x, y);
  until key = tios::KeyEsc;
end.
