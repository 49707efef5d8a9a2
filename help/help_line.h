// How a line of a help page reads: its characters, colour codes and links.
//
// A "^" starts a two-character code: "^*" a link, "^~" back to normal
// text, "^#" highlighted text, "^" with the byte EFh the fourth colour,
// "^>" and two hex digits any attribute, "^^" a "^". Other codes mean
// nothing. A code cut off by the end of the line is dropped.
//
// Only kPaneWidth characters fit in the help window; later characters are
// not shown, and a link that starts after them does not count. The help
// compiler and the viewer both read lines through WalkLine, so they agree
// on every link.
#ifndef VEXEL_HELP_HELP_LINE_H
#define VEXEL_HELP_HELP_LINE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace help {

constexpr int kPaneWidth = 58;

// Attributes of the help window.
constexpr std::uint8_t kNormalAttr = 0x2F;
constexpr std::uint8_t kLinkAttr = 0x20;
constexpr std::uint8_t kSelectedAttr = 0xF0;
constexpr std::uint8_t kHighlightAttr = 0x21;
constexpr std::uint8_t kFourthAttr = 0x24;

struct LineToken {
  enum Kind { kChar, kLink, kAttr } kind;
  std::uint8_t value;  // the character, or the attribute of kAttr
};

// The tokens of a line, characters clipped to the pane. `shown` (if not
// null) gets the number of characters the line would show unclipped.
std::vector<LineToken> WalkLine(std::string_view line, int* shown = nullptr);

// The attribute of a "^>" code's two characters: each upper-cased, a digit
// giving its value and any other character its code - 41h + 10, gathered
// in base 16; the low byte counts.
std::uint8_t HexValue(std::string_view text);

// The codes of the line that mean nothing ("^Z", and "^" for one cut off by
// the end of the line), in their order: the help compiler warns about each,
// as they are dropped from the page.
std::vector<std::string> UnknownCodes(std::string_view line);

// Number of links the line shows, and the text of each: the characters
// after its "^*" up to the next code.
int CountLinks(std::string_view line);
std::vector<std::string> LinkTexts(std::string_view line);

}  // namespace help

#endif
