program 'small';
uses tios;
var c: char;
begin
  asm
    move.l d0,d0
  end;
end.
