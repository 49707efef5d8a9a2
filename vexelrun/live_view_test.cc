#include "vexelrun/live_view.h"

#include <gtest/gtest.h>

#include "vexelrun/runtime/calculator.h"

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

bool Has(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

TEST(LiveView, FirstFrameIsWholeThenOnlyChangedCells) {
  LiveView view;
  ScreenImage image = Blank();
  std::string first = view.Update(image, 120, 33);
  EXPECT_EQ(BrailleCount(first), 120 * 32);
  EXPECT_TRUE(Has(first, "F12 ends the run"));
  EXPECT_FALSE(Has(first, "Half size"));
  EXPECT_EQ(view.Update(image, 120, 33), "");

  // Pixel (3, 5) is the dot of column 1, row 1 in cell (1, 1): U+2810.
  image[5 * kScreenWidth + 3] = 3;
  std::string one = view.Update(image, 120, 33);
  EXPECT_EQ(BrailleCount(one), 1);
  EXPECT_TRUE(Has(one, "\x1b[2;2H\x1b[38;5;232m\xe2\xa0\x90")) << one;
  EXPECT_LT(one.size(), 40u);

  // Neighbours in a row go out without moving the cursor between them.
  image[0 * kScreenWidth + 200] = 1;
  image[0 * kScreenWidth + 202] = 1;
  std::string two = view.Update(image, 120, 33);
  EXPECT_EQ(BrailleCount(two), 2);
  EXPECT_FALSE(Has(two, "\x1b[1;102H")) << two;
  EXPECT_TRUE(Has(two, "\x1b[1;101H\x1b[38;5;248m\xe2\xa0\x81\xe2\xa0\x81")) << two;

  // A pixel taken back clears its cell.
  image[5 * kScreenWidth + 3] = 0;
  EXPECT_TRUE(Has(view.Update(image, 120, 33), "\x1b[2;2H\xe2\xa0\x80"));
}

TEST(LiveView, OrdinaryTerminalsGetTheScreenAtHalfSize) {
  ScreenImage image = Blank();
  // Pixels (0..1, 0..1) are one dot at half size: U+2801 in cell (0, 0);
  // pixel (2, 0) is the dot of the cell's second column.
  image[0] = 3;
  image[kScreenWidth + 1] = 1;
  image[2] = 2;
  for (auto [columns, rows] : {std::pair{80, 24}, std::pair{100, 30}}) {
    LiveView view;
    std::string frame = view.Update(image, columns, rows);
    EXPECT_EQ(BrailleCount(frame), 60 * 16) << columns;
    EXPECT_TRUE(Has(frame, "\x1b[1;1H\x1b[38;5;232m\xe2\xa0\x89")) << frame.substr(0, 80);
    EXPECT_TRUE(Has(frame, "\x1b[17;1H\x1b[0m F12 ends the run"));
    EXPECT_TRUE(Has(frame, "\x1b[18;1H Half size: two pixels a dot (full size from 120 x 33)"));
    // Full size as soon as it fits; a resize redraws everything.
    EXPECT_EQ(BrailleCount(view.Update(image, 120, 33)), 120 * 32);
    EXPECT_EQ(BrailleCount(view.Update(image, 130, 40)), 120 * 32);
  }
}

TEST(LiveView, SmallTerminalGetsAMessageUntilItGrows) {
  LiveView view;
  ScreenImage image = Blank();
  std::string message = view.Update(image, 59, 24);
  EXPECT_TRUE(Has(message, "needs a terminal of 60 x 18 characters (120 x 33 for full size); this one has 59 x 24"))
      << message;
  EXPECT_EQ(BrailleCount(message), 0);
  EXPECT_EQ(view.Update(image, 59, 24), "");
  EXPECT_TRUE(Has(view.Update(image, 80, 17), "this one has 80 x 17"));
  EXPECT_EQ(BrailleCount(view.Update(image, 80, 24)), 60 * 16);
  EXPECT_TRUE(Has(view.Finish(), "\x1b[?25h"));
  // The cursor ends under the picture, the status line and what follows cleared.
  EXPECT_TRUE(Has(view.Finish(), "\x1b[17;1H\x1b[J"));
}

TEST(LiveView, ConsoleOutputFillsTheRowsUnderThePicture) {
  LiveView view;
  ScreenImage image = Blank();
  // 80 x 24: picture rows 1 to 16, status lines 17 and 18, output 19 to 24.
  std::string text;
  for (int i = 1; i <= 9; i++) text += "line " + std::to_string(i) + "\n";
  std::string frame = view.Update(image, 80, 24, text);
  EXPECT_FALSE(Has(frame, "line 3"));
  EXPECT_TRUE(Has(frame, "\x1b[19;1Hline 4\x1b[K")) << frame;
  EXPECT_TRUE(Has(frame, "\x1b[24;1Hline 9\x1b[K"));
  EXPECT_EQ(view.Update(image, 80, 24, text), "");

  // A long line wraps; a control character the terminal would act on shows
  // as "?"; a tab is blanks to the next stop.
  text += std::string(100, 'x') + "\n\x1b[2Jesc\tend";
  frame = view.Update(image, 80, 24, text);
  EXPECT_TRUE(Has(frame, "\x1b[22;1H" + std::string(80, 'x') + "\x1b[K")) << frame;
  EXPECT_TRUE(Has(frame, "\x1b[23;1H" + std::string(20, 'x') + "\x1b[K"));
  EXPECT_TRUE(Has(frame, "\x1b[24;1H?[2Jesc end\x1b[K"));
  EXPECT_FALSE(Has(frame, "\x1b[2J"));
}

TEST(LiveView, WithoutRowsForTheOutputTheStatusLineSaysItFollows) {
  LiveView view;
  ScreenImage image = Blank();
  EXPECT_FALSE(Has(view.Update(image, 120, 33), "output at the end"));
  EXPECT_TRUE(Has(view.Update(image, 120, 33, "hello\n"), " F12 ends the run - output at the end - keys go"));
  EXPECT_EQ(view.Update(image, 120, 33, "hello\nagain\n"), "");
}

TEST(LiveView, KeysTakenShowOnTheStatusLine) {
  LiveView view;
  ScreenImage image = Blank();
  EXPECT_TRUE(Has(view.Update(image, 130, 40), " F12 ends the run - keys go to the calculator"));
  view.KeyTaken('h');
  view.KeyTaken(TIOS_KEY_RIGHT);
  view.KeyTaken(TIOS_KEY_ENTER);
  EXPECT_TRUE(
      Has(view.Update(image, 130, 40), "\x1b[33;1H\x1b[0m F12 ends the run - keys taken: h \xe2\x86\x92 {enter}"));
  EXPECT_EQ(view.Update(image, 130, 40), "");
}

TEST(LiveView, PlainTerminalsGetNoColoursOrNoBraille) {
  ScreenImage image = Blank();
  image[0] = 3;
  LiveView plain(ViewStyle{false, true});
  std::string frame = plain.Update(image, 130, 40);
  EXPECT_FALSE(Has(frame, "38;5")) << "NO_COLOR";
  EXPECT_FALSE(Has(frame, "48;5"));
  EXPECT_EQ(BrailleCount(frame), 120 * 32);

  LiveView ascii(ViewStyle{true, false});
  frame = ascii.Update(image, 130, 40);
  EXPECT_EQ(BrailleCount(frame), 0);
  for (unsigned char c : frame) EXPECT_LT(c, 0x80) << "no UTF-8 without a UTF-8 locale";
  ascii.KeyTaken(TIOS_KEY_LEFT);
  EXPECT_TRUE(Has(ascii.Update(image, 130, 40), "keys taken: {left}"));
}

TEST(ScreenText, FramesTheScreenInBrailleOrAscii) {
  ScreenImage image = Blank();
  EXPECT_FALSE(ScreenDrawn(image));
  image[kScreenWidth * 127 + 239] = 1;  // the last pixel: the dot at the bottom right of the last cell
  EXPECT_TRUE(ScreenDrawn(image));
  std::string text = ScreenText(image, true);
  EXPECT_EQ(BrailleCount(text), 120 * 32);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 34);
  EXPECT_TRUE(Has(text, "\xe2\xa2\x80\xe2\x94\x82\n\xe2\x94\x94")) << "U+2880, then the frame";

  text = ScreenText(image, false);
  EXPECT_EQ(text.substr(0, 3), "+--");
  EXPECT_EQ(text.size(), 34u * 123);
  EXPECT_TRUE(Has(text, ".|\n+---"));
}

}  // namespace
}  // namespace vexelrun
