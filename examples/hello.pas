program 'hello';
uses tios;

{ The smallest whole program: a few variables and an empty main block. }
var
  count: integer;
  total: longint;
  greeting: string = 'Hello, TI-92!';

begin
end.
