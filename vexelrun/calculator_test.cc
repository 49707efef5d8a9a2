// Programs that draw on the calculator's screen and read its keys, compiled
// by vexelpas and run by vexelrun: the pictures of --screen read back pixel
// by pixel, and the key codes the programs kept.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/compile_and_run.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

using vexel_test::KitDir;
using vexel_test::ReadText;
using vexel_test::SourceDir;
using vexel_test::WithoutReportHeading;

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> grey;
  int At(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

Picture ReadPng(const fs::path& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_GRAY;
  p.grey.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.grey.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// A folder of its own with the program, compiled and run with `arguments`.
class CalculatorRun : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& text) { vexel_test::WriteText(dir_ / name, text); }
  void CopyExample(const std::string& name) { fs::copy_file(fs::path(SourceDir()) / "examples" / name, dir_ / name); }

  int Shell(const std::string& command) { return vexel_test::ShellIn(dir_, "VEXELPAS='" + KitDir() + "' " + command); }
  // Compiles NAME.pas and runs it; the exit code of vexelrun.
  int Run(const std::string& name, const std::string& arguments) {
    const vexel_test::PascalRun run = vexel_test::CompileAndRunPascal(
        dir_, name, ReadText(dir_ / (name + ".pas")), {.root = KitDir(), .arguments = "--timeout 5 " + arguments});
    EXPECT_EQ(run.compile_code, 0) << run.compile_output;
    out_ = run.out;
    err_ = run.err;
    return run.run_code;
  }

  vexel_test::ScratchFolder folder_;
  const fs::path dir_ = folder_.path();
  std::string out_, err_;
};

// The logo's 32 x 16 pixels from the picture itself: light plane, then
// dark plane, 4 bytes a row, after the 9-byte header.
int LogoLevel(const std::string& sx, int x, int y, bool grey) {
  auto bit = [&](int plane, int px, int py) {
    return (static_cast<unsigned char>(sx[9 + plane * 64 + py * 4 + px / 8]) >> (7 - px % 8)) & 1;
  };
  return grey ? bit(0, x, y) + 2 * bit(1, x, y) : 3 * bit(0, x, y);
}

TEST_F(CalculatorRun, LogoPlainAndInGrey) {
  CopyExample("greylogo.pas");
  CopyExample("greylogo.lst");
  CopyExample("greylogo.sx");
  // The light plane alone, written straight to the screen.
  Put("plainlogo.pas",
      "program 'plainlogo';\r\nuses tios;\r\nvar\r\n  logo: external = 'greylogo.bin';\r\nbegin\r\n  asm\r\n"
      "    lea logo,a0\r\n    lea $4440,a1\r\n    moveq #15,d1\r\nplain_row:\r\n    move.l (a0)+,(a1)\r\n"
      "    lea 30(a1),a1\r\n    dbra d1,plain_row\r\n  end;\r\nend.\r\n");
  ASSERT_EQ(Shell("'" + KitDir() + "/BIN/sxcut' greylogo.lst >/dev/null"), 0);
  const std::string sx = ReadText(dir_ / "greylogo.sx");
  ASSERT_EQ(sx.size(), 137u);
  for (bool grey : {false, true}) {
    const std::string name = grey ? "greylogo" : "plainlogo";
    ASSERT_EQ(Run(name, "--screen logo.png --scale 2"), 0) << err_;
    Picture p = ReadPng(dir_ / "logo.png");
    ASSERT_EQ(p.width, 480);
    ASSERT_EQ(p.height, 256);
    int wrong = 0, grey_pixels = 0;
    for (int y = 0; y < 128; y++) {
      for (int x = 0; x < 240; x++) {
        const int level = x < 32 && y < 16 ? LogoLevel(sx, x, y, grey) : 0;
        grey_pixels += level == 1 || level == 2;
        for (int d = 0; d < 4; d++) wrong += p.At(2 * x + d % 2, 2 * y + d / 2) != 255 - 85 * level;
      }
    }
    EXPECT_EQ(wrong, 0) << name;
    // The picture has every level, so the check above saw them all.
    if (grey) {
      EXPECT_GT(grey_pixels, 50);
    }
  }
}

TEST_F(CalculatorRun, TextLinesAndPixelsThroughTios) {
  Put("draw.pas",
      "program 'draw';\r\nuses tios;\r\nvar a, b, c: integer;\r\nbegin\r\n"
      "  tios::DrawStr(8, 8, 'XX');\r\n"
      "  tios::DrawStr(10, 20, 'Hi');\r\n"
      "  tios::Line(0, 127, 239, 0, 1);\r\n"
      "  tios::Line(5, 100, 5, 110, 1);\r\n"
      "  tios::Line(-10, 50, 300, 50, 1);\r\n"
      "  tios::Line(100, 50, 110, 50, 0);\r\n"
      "  tios::PixelOn(200, 100);\r\n"
      "  tios::PixelInvert(200, 100);\r\n"
      "  tios::PixelInvert(201, 100);\r\n"
      "  tios::PixelOn(-1, 3000);\r\n"
      "  a := tios::PixelTest(201, 100);\r\n"
      "  b := tios::PixelTest(200, 100);\r\n"
      "  c := tios::PixelTest(-1, 5);\r\n"
      "end.\r\n");
  ASSERT_EQ(Run("draw", "--screen draw.png"), 0) << err_;
  EXPECT_EQ(WithoutReportHeading(out_), "a: integer = 1\nb: integer = 0\nc: integer = 0\n");
  Picture p = ReadPng(dir_ / "draw.png");
  ASSERT_EQ(p.width, 240);
  auto dark = [&](int x, int y) { return p.At(x, y) == 0; };
  // "Hi" from (10, 20): the cells of 4 x 6, the glyphs 3 x 5.
  const char* hi[] = {"#.#..#..", "#.#.....", "###..#..", "#.#..#..", "#.#..#..", "........"};
  for (int row = 0; row < 6; row++) {
    for (int col = 0; col < 8; col++) {
      EXPECT_EQ(dark(10 + col, 20 + row), hi[row][col] == '#') << "Hi at column " << col << ", row " << row;
    }
  }
  // Both ends of a line are drawn, and every column of the long diagonal
  // has its pixel.
  EXPECT_TRUE(dark(0, 127));
  EXPECT_TRUE(dark(239, 0));
  for (int x = 0; x < 240; x++) {
    // The straight line's row at this column, and the pixels near it.
    const double ideal = 127.0 - x * 127.0 / 239.0;
    int in_column = 0, near = 0;
    for (int y = 0; y < 128; y++) {
      if (!dark(x, y) || y == 50 || (x == 5 && y >= 100 && y <= 110)) continue;
      in_column++;
      near += y >= ideal - 1 && y <= ideal + 1;
    }
    const bool others = (x >= 8 && x < 18) || x == 201 || (ideal > 49 && ideal < 51);
    if (!others) {
      EXPECT_EQ(in_column, 1) << "column " << x;
      EXPECT_EQ(near, 1) << "column " << x;
    }
  }
  for (int y = 100; y <= 110; y++) EXPECT_TRUE(dark(5, y)) << y;
  EXPECT_FALSE(dark(5, 99));
  EXPECT_FALSE(dark(5, 111));
  // The line cut at the screen's edges, and a light line drawn over it.
  for (int x = 0; x < 240; x++) EXPECT_EQ(dark(x, 50), x < 100 || x > 110) << x;
  EXPECT_TRUE(dark(201, 100));
  EXPECT_FALSE(dark(200, 100));
}

TEST_F(CalculatorRun, GreyPixelsAndPlanes) {
  Put("levels.pas",
      "program 'levels';\r\nuses tios, grey;\r\nvar on: integer;\r\nbegin\r\n"
      "  tios::PixelOn(0, 0);\r\n"
      "  on := grey::On();\r\n"
      "  grey::Pixel(1, 0, 1);\r\n  grey::Pixel(2, 0, 2);\r\n  grey::Pixel(3, 0, 3);\r\n"
      "  grey::Pixel(4, 0, 3);\r\n  grey::Pixel(4, 0, 0);\r\n"
      "  grey::Plane(1);\r\n  tios::PixelOn(5, 0);\r\n  tios::DrawStr(0, 10, 'I');\r\n"
      "  grey::Plane(0);\r\n  tios::PixelOn(5, 0);\r\n"
      "end.\r\n");
  ASSERT_EQ(Run("levels", "--screen levels.png"), 0) << err_;
  EXPECT_EQ(WithoutReportHeading(out_), "on: integer = 1\n");
  Picture p = ReadPng(dir_ / "levels.png");
  // What was drawn before grey-scale stays, light grey.
  const int expected[] = {170, 170, 85, 0, 255, 0, 255};
  for (int x = 0; x < 7; x++) EXPECT_EQ(p.At(x, 0), expected[x]) << x;
  // Text drawn on the dark plane alone is dark grey.
  EXPECT_EQ(p.At(0, 10), 85);
  EXPECT_EQ(p.At(1, 10), 85);
  EXPECT_EQ(p.At(1, 11), 85);
  EXPECT_EQ(p.At(0, 11), 255);
}

TEST_F(CalculatorRun, KeysDriveTheProgram) {
  CopyExample("keys.pas");
  ASSERT_EQ(Run("keys", "--keys 'hi{right}{Right}{DOWN}{esc}' --screen keys.png"), 0) << err_;
  EXPECT_NE(out_.find("codes: array[1..8] of integer = (104, 105, 340, 340, 344, 264, 0, 0)\n"), std::string::npos)
      << out_;
  EXPECT_NE(out_.find("x: integer = 122\ny: integer = 65\n"), std::string::npos) << out_;
  // The trail of the dot: from (120, 64) right twice, then down.
  Picture p = ReadPng(dir_ / "keys.png");
  for (auto [x, y] : {std::pair{120, 64}, {121, 64}, {122, 64}, {122, 65}}) EXPECT_EQ(p.At(x, y), 0) << x << "," << y;
  EXPECT_EQ(p.At(121, 65), 255);

  // Waiting asks nothing away: KeyWaiting keeps the key for ReadKey.
  Put("wait.pas",
      "program 'wait';\r\nuses tios;\r\nvar before, key, after: integer;\r\n  t: longint;\r\nbegin\r\n"
      "  before := tios::KeyWaiting();\r\n  key := tios::ReadKey();\r\n  after := tios::KeyWaiting();\r\n"
      "  tios::Wait(30);\r\n  t := tios::Milliseconds();\r\n  if t >= 30 then t := 1;\r\nend.\r\n");
  ASSERT_EQ(Run("wait", "--keys '{{'"), 0) << err_;
  EXPECT_EQ(WithoutReportHeading(out_),
            "before: integer = 1\nkey: integer = 123\nafter: integer = 0\nt: longint = 1\n");
}

TEST_F(CalculatorRun, NoKeyLeftEndsTheRun) {
  CopyExample("keys.pas");
  EXPECT_EQ(Run("keys", "--keys ab --screen keys.png"), 17);
  EXPECT_NE(
      err_.find("vexelrun: the program waits for a key, and the keys of --keys are used up; last program counter $"),
      std::string::npos)
      << err_;
  // The run's report and picture still come.
  EXPECT_NE(out_.find("count: integer = 2\n"), std::string::npos) << out_;
  EXPECT_EQ(ReadPng(dir_ / "keys.png").width, 240);

  EXPECT_EQ(Run("keys", ""), 17);
  EXPECT_NE(err_.find("none can come: no --keys and no terminal"), std::string::npos) << err_;
  EXPECT_NE(out_.find("count: integer = 0\n"), std::string::npos) << out_;
  // Without a terminal nothing of a live view is drawn.
  EXPECT_EQ(out_.find('\x1b'), std::string::npos) << out_;
}

TEST_F(CalculatorRun, BadKeysAndUnwritablePictures) {
  CopyExample("keys.pas");
  // Refused before anything runs: no report, no picture.
  EXPECT_EQ(Run("keys", "--keys 'a{enterr}' --screen keys.png"), 1);
  EXPECT_NE(err_.find("vexelrun: --keys: unknown key name {enterr}"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(fs::exists(dir_ / "keys.png"));

  EXPECT_EQ(Run("keys", "--keys '{esc}' --screen missing/keys.png"), 3);
  EXPECT_NE(err_.find("I/O error 3"), std::string::npos) << err_;
  EXPECT_EQ(Run("keys", "--keys '{esc}' --scale 9"), 1);
  // The program's own source is no picture to write over.
  const std::string source = ReadText(dir_ / "keys.pas");
  EXPECT_EQ(Run("keys", "--keys '{esc}' --screen keys.pas"), 1);
  EXPECT_NE(err_.find("keys.pas is there and is no PNG picture"), std::string::npos) << err_;
  EXPECT_EQ(out_, "");
  EXPECT_EQ(ReadText(dir_ / "keys.pas"), source);
  // A FIFO would hold the run before it starts, and a device or a link to
  // one is no file to write: all are refused at once.
  ASSERT_EQ(0, mkfifo((dir_ / "fifo.png").c_str(), 0600));
  fs::create_symlink("/dev/null", dir_ / "null.png");
  for (const char* target : {"fifo.png", "null.png", "/dev/null", "."}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Run("keys", std::string("--keys '{esc}' --screen ") + target), 1);
    EXPECT_NE(err_.find("is a folder, device or FIFO; --screen writes regular files only"), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
  }
}

}  // namespace
