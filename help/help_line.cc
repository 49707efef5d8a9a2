/*
 * Splits a help line into tokens and answers questions about its links from those tokens.
 * CountLinks and LinkTexts work on WalkLine's result, so clipping at the pane applies to them too.
 * UnknownCodes scans the raw text itself, so a code added to WalkLine has to be added there as
 * well.
 */
#include "help/help_line.h"

#include <cctype>

namespace help {

std::uint8_t HexValue(std::string_view text) {
  unsigned value = 0;
  for (char c : text) {
    const int u = std::toupper(static_cast<unsigned char>(c));
    // A character below "0" gives a negative difference that wraps as unsigned, and the low byte
    // is still well defined: " 1" gives -23 * 16 + 1 = -367, which is 91h.
    const unsigned digit =
        (u >= '0' && u <= '9') ? static_cast<unsigned>(u - '0') : static_cast<unsigned>(u - 0x41 + 10);
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value & 0xFF);
}

std::vector<LineToken> WalkLine(std::string_view line, int* shown) {
  std::vector<LineToken> tokens;
  int chars = 0;
  auto put = [&](std::uint8_t c) {
    // The count runs on past the pane, so `shown` can report 60 for a line that yields 58
    // character tokens.
    if (chars < kPaneWidth) tokens.push_back({LineToken::kChar, c});
    ++chars;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(line[i]);
    if (c != '^') {
      put(c);
      continue;
    }
    if (i + 1 >= line.size()) break;  // a "^" at the very end
    const auto code = static_cast<std::uint8_t>(line[++i]);
    switch (code) {
      case '*':
        if (chars < kPaneWidth) tokens.push_back({LineToken::kLink, 0});
        break;
      case '~':
        tokens.push_back({LineToken::kAttr, kNormalAttr});
        break;
      case '#':
        tokens.push_back({LineToken::kAttr, kHighlightAttr});
        break;
      case 0xEF:
        tokens.push_back({LineToken::kAttr, kFourthAttr});
        break;
      case '>':
        // In "ab^>4" i is 3 and the size 5, so only one digit is left. Moving i to the end also
        // keeps that digit from being shown as text.
        if (i + 2 >= line.size()) {  // digits cut off: the code is dropped
          i = line.size();
          break;
        }
        tokens.push_back({LineToken::kAttr, HexValue(line.substr(i + 1, 2))});
        i += 2;
        break;
      case '^':
        put('^');
        break;
      default:
        break;
    }
  }
  if (shown) *shown = chars;
  return tokens;
}

std::vector<std::string> UnknownCodes(std::string_view line) {
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '^') continue;
    if (i + 1 >= line.size()) {
      codes.emplace_back("^");
      break;
    }
    const auto code = static_cast<std::uint8_t>(line[++i]);
    switch (code) {
      case '*':
      case '~':
      case '#':
      case 0xEF:
      case '^':
        break;
      case '>':
        // i stands on the ">", so the text from i - 1 on is the whole cut-off code, such as "^>4".
        if (i + 2 >= line.size()) codes.emplace_back(line.substr(i - 1));
        i += 2;
        break;
      default:
        codes.push_back(std::string("^") + static_cast<char>(code));
        break;
    }
  }
  return codes;
}

int CountLinks(std::string_view line) {
  int n = 0;
  for (const auto& t : WalkLine(line))
    if (t.kind == LineToken::kLink) ++n;
  return n;
}

std::vector<std::string> LinkTexts(std::string_view line) {
  std::vector<std::string> texts;
  bool in_link = false;
  for (const auto& t : WalkLine(line)) {
    if (t.kind == LineToken::kLink) {
      // The text is added when the link starts, so a link without characters still gives an empty
      // entry and the result has as many entries as CountLinks counts.
      texts.emplace_back();
      in_link = true;
    } else if (t.kind == LineToken::kAttr) {
      in_link = false;
    } else if (in_link) {
      texts.back() += static_cast<char>(t.value);
    }
  }
  return texts;
}

}  // namespace help
