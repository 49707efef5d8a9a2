#include "vexelrun/live_view.h"

#include <gtest/gtest.h>

namespace vexelrun {
namespace {

ScreenImage Blank() { return ScreenImage(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0); }

int BrailleCount(const std::string& bytes) {
  int count = 0;
  for (size_t i = 0; i + 2 < bytes.size(); i++) {
    if (static_cast<unsigned char>(bytes[i]) == 0xE2 && (static_cast<unsigned char>(bytes[i + 1]) & 0xFC) == 0xA0) {
      count++;
    }
  }
  return count;
}

TEST(LiveView, FirstFrameIsWholeThenOnlyChangedCells) {
  LiveView view;
  ScreenImage image = Blank();
  std::string first = view.Update(image, 120, 33);
  EXPECT_EQ(BrailleCount(first), 120 * 32);
  EXPECT_NE(first.find("F12 ends the run"), std::string::npos);
  EXPECT_EQ(view.Update(image, 120, 33), "");

  // Pixel (3, 5) is the dot of column 1, row 1 in cell (1, 1): U+2810.
  image[5 * kScreenWidth + 3] = 3;
  std::string one = view.Update(image, 120, 33);
  EXPECT_EQ(BrailleCount(one), 1);
  EXPECT_NE(one.find("\x1b[2;2H\x1b[38;5;232m\xe2\xa0\x90"), std::string::npos) << one;
  EXPECT_LT(one.size(), 40u);

  // Neighbours in a row go out without moving the cursor between them.
  image[0 * kScreenWidth + 200] = 1;
  image[0 * kScreenWidth + 202] = 1;
  std::string two = view.Update(image, 120, 33);
  EXPECT_EQ(BrailleCount(two), 2);
  EXPECT_EQ(two.find("\x1b[1;102H"), std::string::npos) << two;
  EXPECT_NE(two.find("\x1b[1;101H\x1b[38;5;248m\xe2\xa0\x81\xe2\xa0\x81"), std::string::npos) << two;

  // A pixel taken back clears its cell.
  image[5 * kScreenWidth + 3] = 0;
  EXPECT_NE(view.Update(image, 120, 33).find("\x1b[2;2H\xe2\xa0\x80"), std::string::npos);
}

TEST(LiveView, SmallTerminalGetsAMessageUntilItGrows) {
  LiveView view;
  ScreenImage image = Blank();
  std::string message = view.Update(image, 80, 24);
  EXPECT_NE(message.find("needs a terminal of 120 x 33 characters; this one has 80 x 24"), std::string::npos)
      << message;
  EXPECT_EQ(BrailleCount(message), 0);
  EXPECT_EQ(view.Update(image, 80, 24), "");
  EXPECT_NE(view.Update(image, 119, 40).find("this one has 119 x 40"), std::string::npos);
  EXPECT_EQ(BrailleCount(view.Update(image, 130, 40)), 120 * 32);
  // A resize redraws everything, as the terminal may have lost it.
  EXPECT_EQ(BrailleCount(view.Update(image, 140, 40)), 120 * 32);
  EXPECT_NE(view.Finish().find("\x1b[?25h"), std::string::npos);
}

}  // namespace
}  // namespace vexelrun
