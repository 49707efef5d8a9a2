// The calculator's screen shown live in a terminal: 2 x 4 dots a cell as
// Unicode braille characters, so the 240 x 128 pixels take 120 x 32 cells;
// a terminal smaller than 120 x 33 gets the screen at half size, each dot
// two pixels each way (60 x 16 cells), and says so. A status line under
// the picture says how to end the run and shows the keys the program was
// given; the rows below it show the last lines of the program's console
// output. Grey levels colour the dots. Only what changed since the last
// frame is sent.
#ifndef VEXEL_VEXELRUN_LIVE_VIEW_H
#define VEXEL_VEXELRUN_LIVE_VIEW_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vexelrun/calculator_screen.h"

namespace vexelrun {

constexpr int kViewColumns = kScreenWidth / 2;    // 120
constexpr int kViewRows = kScreenHeight / 4 + 1;  // 32 and the status line
// The half-size picture and its status line: two pixels a dot.
constexpr int kHalfViewColumns = kViewColumns / 2;      // 60
constexpr int kHalfViewRows = (kViewRows - 1) / 2 + 1;  // 16 and the status line

// What the terminal takes: colours (off with NO_COLOR) and UTF-8 (braille
// and arrows; without it the picture is drawn with ASCII characters).
struct ViewStyle {
  bool colour = true;
  bool utf8 = true;
};

class LiveView {
 public:
  explicit LiveView(ViewStyle style = {}) : style_(style) {}

  // The bytes that take the terminal from what it shows to `image` and the
  // tail of `console` (all the program wrote so far), for a terminal of
  // `columns` x `rows`; on one too small, a message that says so, until it
  // is made larger.
  std::string Update(const ScreenImage& image, int columns, int rows, std::string_view console = {});

  // A key the program was given, shown on the status line.
  void KeyTaken(std::uint16_t code);

  // The bytes that leave the terminal usable: colours and cursor back, the
  // cursor at the start of the first row under the picture and its status
  // line, everything below cleared.
  std::string Finish() const;

  // Whether anything of the view was drawn.
  bool drawn() const { return !shown_.empty() || message_shown_; }

 private:
  struct Cell {
    std::uint8_t dots = 0;
    std::uint8_t level = 0;  // the darkest of its dots
    bool operator==(const Cell&) const = default;
  };
  int scale() const { return columns_ >= kViewColumns && rows_ >= kViewRows ? 1 : 2; }
  int picture_columns() const { return kViewColumns / scale(); }
  int picture_rows() const { return (kViewRows - 1) / scale(); }
  void DrawPicture(const ScreenImage& image, bool whole, std::string& out);
  void DrawStatus(std::string& out) const;
  void DrawConsole(std::string_view console, std::string& out) const;

  ViewStyle style_;
  std::vector<Cell> shown_;  // empty: nothing of the picture is on the terminal
  int columns_ = 0, rows_ = 0;
  bool message_shown_ = false;
  std::string keys_;           // the names of the keys taken, the latest last
  bool keys_changed_ = false;  // the status line is to be drawn again
  bool output_waits_ = false;  // output came, and no rows show it
  size_t console_shown_ = 0;   // the size of the console text last drawn
  bool console_drawn_ = false;
};

// The screen as text, one line a row of cells with a frame around it:
// braille (2 x 4 pixels a character) when `utf8`, else ASCII characters
// whose darkness follows the dots of their cell. Lines end with "\n".
std::string ScreenText(const ScreenImage& image, bool utf8);

// Whether the screen shows anything: a pixel other than white.
bool ScreenDrawn(const ScreenImage& image);

}  // namespace vexelrun

#endif
