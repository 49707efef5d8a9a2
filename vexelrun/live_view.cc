#include "vexelrun/live_view.h"

#include <algorithm>

#include "vexelrun/key_notation.h"

namespace vexelrun {

namespace {

// Braille dots: bit n of the character's offset from U+2800 for the dot at
// column 0 or 1 and row 0 to 3 of its cell.
constexpr std::uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The terminal's 256-colour grey ramp: the screen's light background and
// the dots of light grey, dark grey and black.
constexpr int kBackground = 255;
constexpr int kDotColour[4] = {255, 248, 242, 232};

// Without braille a cell is one character, the darker the more dots it has.
constexpr char kAsciiRamp[] = " .:+*#";

// The console rows look this far back into the output: a screenful of
// lines however long they are, without going through all of a long run's
// output at every frame.
constexpr size_t kConsoleTail = 64 * 1024;

// Keys shown on the status line, the latest last.
constexpr size_t kKeysShown = 40;

void AppendBraille(std::string& out, std::uint8_t dots) {
  const unsigned code = 0x2800u + dots;
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
}

void AppendAscii(std::string& out, std::uint8_t dots) {
  int count = 0;
  for (int bit = 0; bit < 8; bit++) count += (dots >> bit) & 1;
  out += kAsciiRamp[(count * 5 + 7) / 8];
}

void MoveTo(std::string& out, int row, int column) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The dots of cell (column, row) of the picture at `scale` (1, or 2 for two
// pixels a dot each way), and the darkest level among them.
void ReadCell(const ScreenImage& image, int column, int row, int scale, std::uint8_t* dots, std::uint8_t* level) {
  *dots = 0;
  *level = 0;
  for (int dy = 0; dy < 4; dy++) {
    for (int dx = 0; dx < 2; dx++) {
      std::uint8_t darkest = 0;
      for (int py = 0; py < scale; py++) {
        for (int px = 0; px < scale; px++) {
          const int x = (column * 2 + dx) * scale + px, y = (row * 4 + dy) * scale + py;
          darkest = std::max(darkest, image[static_cast<size_t>(y) * kScreenWidth + x]);
        }
      }
      if (darkest == 0) continue;
      *dots |= kDotBit[dy][dx];
      *level = std::max(*level, darkest);
    }
  }
}

// One console line cut into rows of `width` columns, each character one
// column; control characters the terminal would act on are shown as "?".
std::vector<std::string> WrapLine(std::string_view line, int width, bool utf8) {
  std::vector<std::string> rows(1);
  int column = 0;
  auto put = [&](std::string_view text) {
    if (column == width) {
      rows.emplace_back();
      column = 0;
    }
    rows.back() += text;
    column++;
  };
  for (size_t i = 0; i < line.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '\t') {
      do put(" ");
      while (column % 8 != 0 && column < width);
    } else if (c == '\r') {
      continue;
    } else if (c < 0x20 || c == 0x7f) {
      put("?");
    } else if (c < 0x80) {
      put(line.substr(i, 1));
    } else if (!utf8) {
      put("?");
    } else {
      size_t end = i + 1;
      while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80 && end - i < 4) end++;
      // A lone continuation byte or a lead without its bytes is no character.
      if ((c & 0xC0) == 0x80 || end - i < static_cast<size_t>(c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2)) {
        put("?");
      } else {
        put(line.substr(i, end - i));
        i = end - 1;
      }
    }
  }
  return rows;
}

// The last `count` rows of `console` at `width` columns.
std::vector<std::string> ConsoleRows(std::string_view console, int width, int count, bool utf8) {
  if (console.size() > kConsoleTail) console.remove_prefix(console.size() - kConsoleTail);
  // The cursor's line after a final line break holds nothing yet.
  if (!console.empty() && console.back() == '\n') console.remove_suffix(1);
  std::vector<std::string> rows;
  size_t end = console.size();
  while (static_cast<int>(rows.size()) < count && !console.empty()) {
    const size_t start = console.rfind('\n', end == 0 ? 0 : end - 1);
    const size_t from = start == std::string_view::npos ? 0 : start + 1;
    std::vector<std::string> wrapped = WrapLine(console.substr(from, end - from), width, utf8);
    rows.insert(rows.begin(), wrapped.begin(), wrapped.end());
    if (start == std::string_view::npos) break;
    end = start;
  }
  if (static_cast<int>(rows.size()) > count) rows.erase(rows.begin(), rows.end() - count);
  return rows;
}

}  // namespace

void LiveView::KeyTaken(std::uint16_t code) {
  if (!keys_.empty()) keys_ += ' ';
  keys_ += KeyName(code, style_.utf8);
  if (keys_.size() > kKeysShown) {
    size_t cut = keys_.find(' ', keys_.size() - kKeysShown);
    keys_.erase(0, cut == std::string::npos ? keys_.size() - kKeysShown : cut + 1);
  }
  keys_changed_ = true;
}

void LiveView::DrawPicture(const ScreenImage& image, bool whole, std::string& out) {
  const int columns = picture_columns(), rows = picture_rows(), factor = scale();
  int colour = -1;  // the foreground last sent in this update
  bool background_sent = false;
  for (int row = 0; row < rows; row++) {
    int next_column = -1;  // where the terminal's cursor stands after the last cell sent
    for (int column = 0; column < columns; column++) {
      Cell cell;
      ReadCell(image, column, row, factor, &cell.dots, &cell.level);
      Cell& old = shown_[static_cast<size_t>(row) * columns + column];
      if (!whole && cell == old) continue;
      old = cell;
      if (style_.colour && !background_sent) {
        out += "\x1b[48;5;" + std::to_string(kBackground) + "m";
        background_sent = true;
      }
      if (next_column != column) MoveTo(out, row, column);
      const int wanted = kDotColour[cell.level];
      if (style_.colour && cell.dots != 0 && wanted != colour) {
        out += "\x1b[38;5;" + std::to_string(wanted) + "m";
        colour = wanted;
      }
      if (style_.utf8) {
        AppendBraille(out, cell.dots);
      } else {
        AppendAscii(out, cell.dots);
      }
      next_column = column + 1;
    }
  }
  if (background_sent || colour != -1) out += "\x1b[0m";
}

void LiveView::DrawStatus(std::string& out) const {
  std::string line = " F12 ends the run";
  // Without rows for it the output waits until the run ends: say that it does.
  if (output_waits_) line += " - output at the end";
  line += keys_.empty() ? " - keys go to the calculator" : " - keys taken: " + keys_;
  const int rows = picture_rows();
  MoveTo(out, rows, 0);
  out += "\x1b[0m";
  out += line.substr(0, static_cast<size_t>(columns_));
  out += "\x1b[K";
  if (scale() == 2) {
    MoveTo(out, rows + 1, 0);
    out += std::string(" Half size: two pixels a dot (full size from " + std::to_string(kViewColumns) + " x " +
                       std::to_string(kViewRows) + ")")
               .substr(0, static_cast<size_t>(columns_));
    out += "\x1b[K";
  }
}

void LiveView::DrawConsole(std::string_view console, std::string& out) const {
  const int top = picture_rows() + (scale() == 2 ? 2 : 1);
  const int count = rows_ - top;
  if (count <= 0) return;
  const std::vector<std::string> lines = ConsoleRows(console, columns_, count, style_.utf8);
  for (int row = 0; row < count; row++) {
    MoveTo(out, top + row, 0);
    if (static_cast<size_t>(row) < lines.size()) out += lines[static_cast<size_t>(row)];
    out += "\x1b[K";
  }
}

std::string LiveView::Update(const ScreenImage& image, int columns, int rows, std::string_view console) {
  std::string out;
  if (columns != columns_ || rows != rows_) {
    // A resized terminal may have lost or moved anything: start afresh.
    columns_ = columns;
    rows_ = rows;
    shown_.clear();
    message_shown_ = false;
  }
  if (columns < kHalfViewColumns || rows < kHalfViewRows + 1) {
    if (!message_shown_) {
      out += "\x1b[0m\x1b[2J\x1b[H";
      out += "The calculator's screen needs a terminal of " + std::to_string(kHalfViewColumns) + " x " +
             std::to_string(kHalfViewRows + 1) + " characters (" + std::to_string(kViewColumns) + " x " +
             std::to_string(kViewRows) + " for full size); this one has " + std::to_string(columns) + " x " +
             std::to_string(rows) + ". Make it larger (F12 ends the run).";
      message_shown_ = true;
    }
    return out;
  }
  const bool whole = shown_.empty();
  if (whole) {
    out += "\x1b[?25l\x1b[0m\x1b[2J";
    shown_.assign(static_cast<size_t>(picture_columns()) * picture_rows(), Cell{});
  }
  DrawPicture(image, whole, out);
  const bool waits = !console.empty() && rows_ <= picture_rows() + (scale() == 2 ? 2 : 1);
  if (waits != output_waits_) {
    output_waits_ = waits;
    keys_changed_ = true;
  }
  if (whole || keys_changed_) DrawStatus(out);
  keys_changed_ = false;
  if (whole || console.size() != console_shown_) {
    DrawConsole(console, out);
    console_shown_ = console.size();
  }
  return out;
}

std::string LiveView::Finish() const {
  std::string out = "\x1b[0m\x1b[?25h";
  if (!shown_.empty()) {
    MoveTo(out, picture_rows(), 0);
    out += "\x1b[J";
  } else if (message_shown_) {
    out += "\r\n";
  }
  return out;
}

std::string ScreenText(const ScreenImage& image, bool utf8) {
  const std::string bar = utf8 ? "\xe2\x94\x80" : "-";
  const std::string side = utf8 ? "\xe2\x94\x82" : "|";
  std::string rule;
  for (int i = 0; i < kViewColumns; i++) rule += bar;
  std::string out = (utf8 ? "\xe2\x94\x8c" : "+") + rule + (utf8 ? "\xe2\x94\x90" : "+") + "\n";
  for (int row = 0; row < kViewRows - 1; row++) {
    out += side;
    for (int column = 0; column < kViewColumns; column++) {
      std::uint8_t dots = 0, level = 0;
      ReadCell(image, column, row, 1, &dots, &level);
      if (utf8) {
        AppendBraille(out, dots);
      } else {
        AppendAscii(out, dots);
      }
    }
    out += side + "\n";
  }
  out += (utf8 ? "\xe2\x94\x94" : "+") + rule + (utf8 ? "\xe2\x94\x98" : "+") + "\n";
  return out;
}

bool ScreenDrawn(const ScreenImage& image) {
  return std::any_of(image.begin(), image.end(), [](std::uint8_t level) { return level != 0; });
}

}  // namespace vexelrun
