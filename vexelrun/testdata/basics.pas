program 'basics';
uses vexcon;
var i, status: integer;
  total: longint;
  r: real;
  greeting: string = 'It''s ok';
  u: word;
  a: array[1..3] of integer;
begin
  { written by hand in the compiler's dialect beside }
end.
