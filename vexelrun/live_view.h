// The calculator's screen shown live in a terminal: 2 x 4 pixels a cell
// as Unicode braille characters, so the 240 x 128 pixels take 120 x 32
// cells, with one line under them that says how to end the run. Grey
// levels colour the dots. Only cells that changed since the last frame
// are sent.
#ifndef VEXEL_VEXELRUN_LIVE_VIEW_H
#define VEXEL_VEXELRUN_LIVE_VIEW_H

#include <cstdint>
#include <string>
#include <vector>

#include "vexelrun/calculator_screen.h"

namespace vexelrun {

constexpr int kViewColumns = kScreenWidth / 2;    // 120
constexpr int kViewRows = kScreenHeight / 4 + 1;  // 32 and the line under them

class LiveView {
 public:
  // The bytes that take the terminal from what it shows to `image`, for a
  // terminal of `columns` x `rows`; on one too small, a message that says
  // so, until it is made larger.
  std::string Update(const ScreenImage& image, int columns, int rows);

  // The bytes that leave the terminal usable: colours and cursor back, the
  // cursor on the line under the picture.
  std::string Finish() const;

 private:
  struct Cell {
    std::uint8_t dots = 0;
    std::uint8_t level = 0;  // the darkest of its dots
    bool operator==(const Cell&) const = default;
  };
  std::vector<Cell> shown_;  // empty: nothing of the picture is on the terminal
  int columns_ = 0, rows_ = 0;
  bool message_shown_ = false;
};

}  // namespace vexelrun

#endif
