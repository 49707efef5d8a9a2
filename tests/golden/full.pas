program 'full';
uses graphlib, sound;
{ every kind of declaration }
var count, total: integer;
  flags: word;
  small: byte;
  big: longint;
  where: pointer;
  ratio: real;
  letter: char;
  name: string[4];
  title: string = 'Vexel';
  picture: external = 'pic.bin';
  tiles: sprites = 'tiles';
  grid: array[1..3,1..4] of integer;
  chars: array[0..9] of char;
  point: record
    x, y: integer;
  end;
var extra: longint;

procedure show(a, b: integer; c: longint);
begin
  begin
    asm
      move.w 4(a5),d0
    end;
  end;
end;

begin
  try
    asm
      trap #1
    end;
  else
    asm
    fail:
      moveq #0,d0
    end;
  end;
end.
