program 'library';
uses vexcon;

{ Library routines as statements and inside expressions. The definition
  files in the kit's include folder say where each routine wants its
  arguments: vexcon's on the system stack, ffp68343's in d6 and d7, with
  the result left in d7. }
var
  count: longint;
  half, sum: real;

begin
  count := 3;
  half := 0.5;
  sum := ffp68343::ffpifp(count);
  sum := ffp68343::ffpadd(sum, half);
  vexcon::WriteStr('3 + 0.5 = ');
  vexcon::WriteReal(sum);
  vexcon::WriteLn();
end.
