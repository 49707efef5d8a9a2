program 'words';
uses vexcon;

{ Texts: the words of a line counted, one turned round, every word
  capitalised, and a search. }

type
  tally = record
    letters, vowels, words: integer;
  end;

var
  line, word, back, title: string[50];
  count: tally;
  i, k: integer;
  c, before: char;

begin
  line := 'the quick brown fox jumps over the lazy dog';
  with count do
  begin
    letters := 0;
    vowels := 0;
    words := 0;
    before := ' ';
    for i := 1 to length(line) do
    begin
      c := line[i];
      if c in ['a'..'z'] then inc(letters);
      if c in ['a', 'e', 'i', 'o', 'u'] then inc(vowels);
      if (c <> ' ') and (before = ' ') then inc(words);
      before := c
    end;
    writeln(words, ' words, ', letters, ' letters, ', vowels, ' vowels')
  end;

  (* The last word, turned round. *)
  k := length(line);
  while line[k] <> ' ' do dec(k);
  word := copy(line, k + 1, length(line) - k);
  back := '';
  for i := length(word) downto 1 do back := back + word[i];
  writeln(word, ' turned round is ', back);

  // Every word with a capital.
  title := line;
  before := ' ';
  for i := 1 to length(title) do
  begin
    if before = ' ' then title[i] := upcase(title[i]);
    before := title[i]
  end;
  writeln(title);
  writeln('fox is at ', pos('fox', line), ', cat at ', pos('cat', line));
  if word < back then
    writeln(word, ' comes before ', back)
  else
    writeln(back, ' comes before ', word)
end.
