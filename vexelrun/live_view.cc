#include "vexelrun/live_view.h"

namespace vexelrun {

namespace {

// Braille dots: bit n of the character's offset from U+2800 for the dot at
// column 0 or 1 and row 0 to 3 of its cell.
constexpr std::uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The terminal's 256-colour grey ramp: the screen's light background and
// the dots of light grey, dark grey and black.
constexpr int kBackground = 255;
constexpr int kDotColour[4] = {255, 248, 242, 232};

const char kHint[] = " F12 ends the run";

void AppendBraille(std::string& out, std::uint8_t dots) {
  const unsigned code = 0x2800u + dots;
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
}

void MoveTo(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

std::string LiveView::Update(const ScreenImage& image, int columns, int rows) {
  std::string out;
  if (columns != columns_ || rows != rows_) {
    // A resized terminal may have lost or moved anything: start afresh.
    columns_ = columns;
    rows_ = rows;
    shown_.clear();
    message_shown_ = false;
  }
  if (columns < kViewColumns || rows < kViewRows) {
    if (!message_shown_) {
      out += "\x1b[0m\x1b[2J\x1b[H";
      out += "The calculator's screen needs a terminal of " + std::to_string(kViewColumns) + " x " +
             std::to_string(kViewRows) + " characters; this one has " + std::to_string(columns) + " x " +
             std::to_string(rows) + ". Make it larger (F12 ends the run).";
      message_shown_ = true;
    }
    return out;
  }
  const bool whole = shown_.empty();
  if (whole) {
    out += "\x1b[?25l\x1b[0m\x1b[2J";
    MoveTo(out, kViewRows - 1, 0);
    out += kHint;
    shown_.assign(static_cast<size_t>(kViewColumns) * (kViewRows - 1), Cell{});
  }
  int colour = -1;  // the foreground last sent in this update
  if (whole) out += "\x1b[48;5;" + std::to_string(kBackground) + "m";
  bool background_sent = whole;
  for (int row = 0; row < kViewRows - 1; row++) {
    int next_column = -1;  // where the terminal's cursor stands after the last cell sent
    for (int column = 0; column < kViewColumns; column++) {
      Cell cell;
      for (int dy = 0; dy < 4; dy++) {
        for (int dx = 0; dx < 2; dx++) {
          const std::uint8_t level = image[(row * 4 + dy) * kScreenWidth + column * 2 + dx];
          if (level == 0) continue;
          cell.dots |= kDotBit[dy][dx];
          if (level > cell.level) cell.level = level;
        }
      }
      Cell& old = shown_[row * kViewColumns + column];
      if (!whole && cell == old) continue;
      old = cell;
      if (!background_sent) {
        out += "\x1b[48;5;" + std::to_string(kBackground) + "m";
        background_sent = true;
      }
      if (next_column != column) MoveTo(out, row, column);
      const int wanted = kDotColour[cell.level];
      if (cell.dots != 0 && wanted != colour) {
        out += "\x1b[38;5;" + std::to_string(wanted) + "m";
        colour = wanted;
      }
      AppendBraille(out, cell.dots);
      next_column = column + 1;
    }
  }
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

std::string LiveView::Finish() const {
  std::string out = "\x1b[0m\x1b[?25h";
  if (!shown_.empty()) {
    MoveTo(out, kViewRows - 1, 0);
    out += "\x1b[K";
  } else if (message_shown_) {
    out += "\r\n";
  }
  return out;
}

}  // namespace vexelrun
