// The coloured text console of a DOS program, on a host stream.
//
// Colours are PC text attributes (low nibble foreground, high nibble
// background). They become ANSI sequences only when the stream is a terminal
// and NO_COLOR is unset; "clear to end of line" likewise. Piped output is
// plain text.
#ifndef VEXEL_PLATFORM_CONSOLE_H
#define VEXEL_PLATFORM_CONSOLE_H

#include <cstdio>
#include <string>
#include <string_view>

namespace crt {

// The host's switches for what a terminal is sent, for every program of the
// kit: NO_COLOR (set and not empty) asks for no colours; TERM=dumb (or no
// TERM) names a terminal that takes no escape sequences at all; a locale
// whose character set is not UTF-8 takes no frame or braille characters.
bool ColoursOff();
bool DumbTerminal();
bool Utf8Locale();

// PC attribute colours the programs name.
enum Colour : int {
  kRed = 4,
  kLightGrey = 7,
  kLightCyan = 11,
  kLightRed = 12,
  kWhite = 15,
};

// ANSI SGR sequence for a PC attribute byte (the nibbles' blue and red bits
// are swapped into ANSI order; 8 to 15 are the bright colours). Light grey
// on black, a DOS console's normal text, is the terminal's own colours, so
// a program that ends on it leaves the shell as it found it.
std::string AnsiForAttribute(int attribute);

class Console {
 public:
  // `terminal` says whether escape sequences may be written.
  Console(std::FILE* out, bool terminal);

  // A console on stdout, coloured when stdout is a terminal that takes
  // escape sequences and colours are not switched off.
  static Console& Standard();

  bool terminal() const { return terminal_; }

  void TextColor(int attribute);
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  // Erases from the cursor to the end of the line; nothing on a pipe.
  void ClrEol();
  // Rewrites the current line in place ("\r" + text) on a terminal. On a pipe
  // nothing is written, so logs get no carriage-return clutter; callers end
  // such a line with EndProgress.
  void Progress(std::string_view text);
  // Ends the progress updates. On a pipe the last progress text is written
  // once, without a line break; on a terminal it stands already. Either way
  // the caller's next line break ends the line, so both outputs read alike.
  void EndProgress();
  void Flush();

 private:
  std::FILE* out_;
  bool terminal_;
  bool progress_open_ = false;
  std::string last_progress_;
};

}  // namespace crt

#endif
