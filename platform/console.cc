/*
 * Writes text, colours and a progress line to a stream, with escape sequences only when the
 * console counts as a terminal. Standard decides that once, at its first call, from isatty and the
 * environment, so later changes to NO_COLOR or TERM have no effect on it. Progress and EndProgress
 * work as a pair: a terminal shows each update in place, while other output gets just the last
 * text.
 */
#include "platform/console.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace crt {

bool ColoursOff() {
  const char* no_color = std::getenv("NO_COLOR");
  return (no_color != nullptr && *no_color != 0) || DumbTerminal();
}

bool DumbTerminal() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == 0 || std::string_view(term) == "dumb";
}

bool Utf8Locale() {
  // The first of these that is set decides, as for setlocale.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty value counts as unset. LC_ALL=C decides against UTF-8 even when LANG names it.
    if (value == nullptr || *value == 0) continue;
    std::string text(value);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
  }
  return false;
}

std::string AnsiForAttribute(int attribute) {
  if (attribute == 0x07) return "\x1b[0m";
  // PC attributes keep blue in bit 0 and red in bit 2, ANSI the reverse, so the two swap.
  // Attribute 0x1E has foreground 14, giving 90 + 3 = 93, and background 1, giving 40 + 4 = 44.
  auto to_ansi = [](int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); };
  const int fg = attribute & 0x0f;
  const int bg = (attribute >> 4) & 0x0f;
  const int fg_code = (fg & 8 ? 90 : 30) + to_ansi(fg & 7);
  const int bg_code = (bg & 8 ? 100 : 40) + to_ansi(bg & 7);
  return "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(bg_code) + "m";
}

Console::Console(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

Console& Console::Standard() {
  static Console console(stdout, ::isatty(STDOUT_FILENO) == 1 && !ColoursOff());
  return console;
}

void Console::TextColor(int attribute) {
  if (terminal_) std::fputs(AnsiForAttribute(attribute).c_str(), out_);
}

void Console::Write(std::string_view text) {
  // An empty view may carry a null pointer, which fwrite must not see.
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), out_);
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  std::fputc('\n', out_);
}

void Console::ClrEol() {
  if (terminal_) std::fputs("\x1b[K", out_);
}

void Console::Progress(std::string_view text) {
  progress_open_ = true;
  if (terminal_) {
    std::fputc('\r', out_);
    Write(text);
    std::fflush(out_);
  } else {
    // The text is copied because the view may not outlive this call, and EndProgress writes it
    // later.
    last_progress_.assign(text);
  }
}

void Console::EndProgress() {
  if (!progress_open_) return;
  progress_open_ = false;
  if (!terminal_) {
    Write(last_progress_);
    last_progress_.clear();
  }
}

void Console::Flush() { std::fflush(out_); }

}  // namespace crt
