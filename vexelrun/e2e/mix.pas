{ Console output before and after the program takes the calculator's
  screen and a key: the live view's rows under the picture, and the
  output written whole when the run ends. }
program 'mix';
uses tios, vexcon;
var key, i: integer;
begin
  for i := 1 to 3 do
  begin
    vexcon::WriteStr('before the screen, line ');
    vexcon::WriteInt(i);
    vexcon::WriteLn();
  end;
  tios::PixelOn(10, 10);
  vexcon::WriteStr('drawn; press a key');
  vexcon::WriteLn();
  key := tios::ReadKey();
  vexcon::WriteStr('after the key');
  vexcon::WriteLn();
end.
