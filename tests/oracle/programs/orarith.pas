program 'orarith';

{ Integer, longint and real arithmetic, each result drawn as text, held
  until Esc. }

uses tios;

var
  i, j: integer;
  l, m: longint;
  r, q: real;
  s: string[20];
  y: integer;

procedure Show(t: string[20]);
begin
  tios::DrawStr(4, y, t);
  y := y + 8;
end;

begin
  tios::ClrScr();
  y := 2;
  i := 1234;
  j := -77;
  str(i * 3 div j, s); Show(s);
  str(i mod 100, s); Show(s);
  l := 100000;
  m := l * 37 - 5;
  str(m, s); Show(s);
  str(m div 7, s); Show(s);
  r := 3.5;
  q := r * r - 1.25;
  str(trunc(q * 1000), s); Show(s);
  str(trunc(q * 100), s); Show(s);
  str(round(r / 7 * 100000), s); Show(s);
  repeat until tios::ReadKey() = tios::KeyEsc;
end.
