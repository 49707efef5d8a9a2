program 'macros';
uses vexcon;

{ Helpers imported from the kit's macro file MACROS\VXTOOLS.FPM: only the
  ones called here are compiled into the program. }
import vxtools;

var a, b: integer;

begin
  a := 84;
  b := 36;
  gcd(a, b);
  writenumber('gcd(84, 36) = ', gcd_result);
  power(2, 10);
  writenumber('2 to the 10th = ', power_result);
  writechars(42, 12);
  vexcon::WriteLn();
end.
