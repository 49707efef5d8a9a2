program 'ortext';

{ Text in the kit's font at even and odd positions, held until Esc. }

uses tios;

begin
  tios::ClrScr();
  tios::DrawStr(6, 6, 'Vexel kit: the TI-92 screen');
  tios::DrawStr(7, 14, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ');
  tios::DrawStr(3, 22, 'abcdefghijklmnopqrstuvwxyz');
  tios::DrawStr(1, 30, '0123456789 +-*/=<>()[]{}!?.,:;');
  tios::DrawStr(200, 120, 'edge');
  repeat until tios::ReadKey() = tios::KeyEsc;
end.
