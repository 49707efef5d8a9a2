program 'newprog';
uses tios;

{ A new program for the calculator: save it under a name of its own
  with F2, then build it with F9. }

var
  i: integer;

begin
  i := 0;
end.
