program 'loop';
uses vexcon;

{ A loop that calls a procedure: the squares of 1 to 10 and their sum. }
var
  i, total: integer;

procedure showsquare(n: integer);
var square: integer;
begin
  square := n * n;
  total := total + square;
  vexcon::WriteInt(n);
  vexcon::WriteStr(' squared is ');
  vexcon::WriteInt(square);
  vexcon::WriteLn();
end;

begin
  total := 0;
  for i := 1 to 10 do
    showsquare(i);
  vexcon::WriteStr('The sum is ');
  vexcon::WriteInt(total);
  vexcon::WriteLn();
end.
