program 'hello';
uses vexcon;

{ A first program: it greets and adds up the numbers 1 to 10. }
var
  count: integer;
  total: longint;
  greeting: string = 'Hello, TI-92!';

begin
  vexcon::WriteStr(greeting);
  vexcon::WriteLn();
  total := 0;
  for count := 1 to 10 do
    total := total + count;
  vexcon::WriteStr('1 + 2 + ... + 10 = ');
  vexcon::WriteLong(total);
  vexcon::WriteLn();
end.
