/*
 * Splits the bytes of a line into columns, code points and syntax marks, with Utf8Length deciding
 * throughout what counts as one UTF-8 character. For columns and marks, a byte that starts no
 * valid sequence counts as one character, so a walk over damaged text still moves on and ends.
 * Highlighting marks bytes first and then keeps one mark per column. The comment state passes from
 * line to line through OpenComment, so lines have to be taken in order from one whose starting
 * state is known.
 */
#include "ide/editor_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/screen.h"

namespace ide {
namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of a valid UTF-8 sequence at `at`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  // `at` must be below text.size(), since this byte is read unchecked.
  const auto c = static_cast<unsigned char>(text[at]);
  std::size_t n = 0;
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and F5 to FF would lie past U+10FFFF, so they leave
  // n at 0, as a stray continuation byte does.
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  if (c >= 0xE0 && c <= 0xEF) n = 3;
  if (c >= 0xF0 && c <= 0xF4) n = 4;
  // This comes before the later bytes are read: C3 at the very end wants two bytes, has one and
  // gives 0.
  if (n == 0 || at + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!Continuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  const auto second = static_cast<unsigned char>(text[at + 1]);
  // Overlong forms, UTF-16 halves and code points past U+10FFFF are no text.
  if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
      (c == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return n;
}

bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

bool Keyword(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "and",    "array",   "asm", "begin",    "case",      "const",   "div",    "do",     "downto", "else", "end",
      "except", "finally", "for", "function", "goto",      "if",      "import", "in",     "label",  "mod",  "nil",
      "not",    "of",      "or",  "packed",   "procedure", "program", "record", "repeat", "set",    "shl",  "shr",
      "string", "then",    "to",  "try",      "type",      "until",   "uses",   "var",    "while",  "with", "xor",
  };
  // The longest keyword, "procedure", has 9 letters. The limit also keeps the copy inside `lower`,
  // so a longer keyword needs both sizes raised.
  if (word.size() > 9) return false;
  char lower[10] = {};
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view w(lower, word.size());
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

// Marks the bytes of `line` with their syntax.
std::vector<Syntax> HighlightBytes(std::string_view line, OpenComment& open) {
  std::vector<Syntax> out(line.size(), Syntax::kText);
  std::size_t i = 0;
  const auto mark = [&](std::size_t from, std::size_t to, Syntax s) {
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(to), s);
  };
  while (i < line.size()) {
    if (open != OpenComment::kNone) {
      const std::size_t close = open == OpenComment::kBrace ? line.find('}', i) : line.find("*)", i);
      const std::size_t end =
          close == std::string_view::npos ? line.size() : close + (open == OpenComment::kBrace ? 1 : 2);
      mark(i, end, Syntax::kComment);
      if (close != std::string_view::npos) open = OpenComment::kNone;
      i = end;
      continue;
    }
    const char c = line[i];
    if (c == '{') {
      // `i` stays on the brace, so the next pass marks it together with the comment it opens.
      open = OpenComment::kBrace;
    } else if (c == '(' && i + 1 < line.size() && line[i + 1] == '*') {
      open = OpenComment::kParen;
      mark(i, i + 2, Syntax::kComment);
      // Both characters are passed at once, so the star of "(*)" cannot also serve as the start of
      // "*)" and the comment stays open.
      i += 2;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      mark(i, line.size(), Syntax::kComment);
      i = line.size();
    } else if (c == '\'') {
      // A string without a closing quote ends with its line and leaves no state for the next. A
      // doubled quote, as in 'it''s', reads as two strings side by side, marked without a gap.
      std::size_t close = line.find('\'', i + 1);
      close = close == std::string_view::npos ? line.size() : close + 1;
      mark(i, close, Syntax::kString);
      i = close;
    } else if (Letter(c)) {
      std::size_t end = i;
      while (end < line.size() && (Letter(line[end]) || Digit(line[end]))) ++end;
      if (Keyword(line.substr(i, end - i))) mark(i, end, Syntax::kKeyword);
      i = end;
    } else {
      ++i;
    }
  }
  return out;
}

}  // namespace

std::size_t CharBytes(std::string_view text, std::size_t at, bool utf8) {
  if (!utf8 || at >= text.size()) return 1;
  const std::size_t n = Utf8Length(text, at);
  return n == 0 ? 1 : n;
}

int Columns(std::string_view text, bool utf8) {
  if (!utf8) return static_cast<int>(text.size());
  int columns = 0;
  for (std::size_t i = 0; i < text.size(); i += CharBytes(text, i, true)) ++columns;
  return columns;
}

std::size_t ByteOffset(std::string_view text, int column, bool utf8) {
  if (column <= 0) return 0;
  if (!utf8) return std::min<std::size_t>(static_cast<std::size_t>(column), text.size());
  std::size_t at = 0;
  for (int c = 0; c < column && at < text.size(); ++c) at += CharBytes(text, at, true);
  return at;
}

std::string_view ColumnRange(std::string_view text, int first, int count, bool utf8) {
  const std::size_t from = ByteOffset(text, first, utf8);
  // `count` must not be negative, or `to` could fall before `from`. Both offsets stop at
  // text.size(), so substr stays in range. The result points into `text` and is valid only as long
  // as its bytes are.
  const std::size_t to = ByteOffset(text, first + count, utf8);
  return text.substr(from, to - from);
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = Utf8Length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t CodePoint(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  const std::size_t n = Utf8Length(text, at);
  if (n <= 1) return c;
  // The shift leaves the lead byte's payload bits: 1F, 0F or 07 for two, three or four bytes. E2
  // 82 AC gives 2, then 82, then 20AC in hex.
  char32_t code = c & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return code;
}

int Cp437Code(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  static const std::array<char32_t, 256> kTable = [] {
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = screen::Cp437ToUnicode(static_cast<std::uint8_t>(i));
    return t;
  }();
  // Only the upper half is searched, so a character that just the codes below 20 or 7F could show
  // gives -1.
  for (int i = 0x80; i < 256; ++i) {
    if (kTable[i] == c) return i;
  }
  return -1;
}

std::string Cp437ToUtf8(std::string_view text) {
  // High bytes are converted without a look at their neighbours, so valid UTF-8 would be garbled
  // here: C3 A9 would become two characters.
  std::string out;
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    out += b < 0x80 ? std::string(1, c) : screen::Utf8(screen::Cp437ToUnicode(b));
  }
  return out;
}

std::string AsUtf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += screen::Utf8(screen::Cp437ToUnicode(static_cast<std::uint8_t>(text[i])));
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::vector<Syntax> Highlight(std::string_view line, bool utf8, OpenComment& open) {
  const std::vector<Syntax> bytes = HighlightBytes(line, open);
  if (!utf8) return bytes;
  std::vector<Syntax> columns;
  // The first byte's mark stands for the whole character, which gives as many entries as Columns
  // counts.
  for (std::size_t i = 0; i < line.size(); i += CharBytes(line, i, true)) columns.push_back(bytes[i]);
  return columns;
}

// Follows the same rules as HighlightBytes, and the two must change together: the editor takes the
// state above its view from here and colours the visible rows with Highlight, so a difference
// would make colours depend on scrolling.
OpenComment CommentAfter(std::string_view line, OpenComment open) {
  // Only the characters that open or close a comment matter here, so a
  // long text's state is found without marking every byte.
  std::size_t i = 0;
  while (i < line.size()) {
    if (open == OpenComment::kBrace) {
      const std::size_t close = line.find('}', i);
      if (close == std::string_view::npos) return open;
      open = OpenComment::kNone;
      i = close + 1;
    } else if (open == OpenComment::kParen) {
      const std::size_t close = line.find("*)", i);
      if (close == std::string_view::npos) return open;
      open = OpenComment::kNone;
      i = close + 2;
    } else {
      const std::size_t at = line.find_first_of("{('/", i);
      if (at == std::string_view::npos) return open;
      const char c = line[at];
      const char next = at + 1 < line.size() ? line[at + 1] : '\0';
      if (c == '{') {
        open = OpenComment::kBrace;
        i = at + 1;
      } else if (c == '(' && next == '*') {
        open = OpenComment::kParen;
        i = at + 2;
      } else if (c == '/' && next == '/') {
        return open;
      } else if (c == '\'') {
        const std::size_t close = line.find('\'', at + 1);
        // The open quote hides the rest of the line, so a brace after it opens nothing.
        if (close == std::string_view::npos) return open;
        i = close + 1;
      } else {
        i = at + 1;
      }
    }
  }
  return open;
}

}  // namespace ide
