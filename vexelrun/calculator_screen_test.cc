/*
 * Checks the screen conversion from single bits up to files on disk. Planes with a few chosen bits
 * set are converted and their levels compared, then pictures are encoded and read back through
 * libpng, so that the encoder is judged by a separate decoder. The last two tests write real paths
 * in scratch folders, covering the errors for unusable targets and the rule about which existing
 * files may be replaced.
 */
#include "vexelrun/calculator_screen.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "platform/dos.h"
#include "tests/test_support.h"

namespace vexelrun {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> grey;
  int At(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
};

// Returns a picture of width 0 when libpng rejects the bytes, so callers check the width before
// they call At.
Picture Decode(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
  image.format = PNG_FORMAT_GRAY;
  p.grey.resize(PNG_IMAGE_SIZE(image));
  // An empty Picture rather than p, whose buffer already has its full size but no valid content.
  if (!png_image_finish_read(&image, nullptr, p.grey.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

TEST(CalculatorScreen, PlainPlaneHasTheLeftmostPixelInTheHighestBit) {
  std::vector<std::uint8_t> plane(kPlaneBytes, 0);
  plane[0] = 0x80;                  // (0, 0)
  plane[29] = 0x01;                 // (239, 0)
  plane[2 * kRowBytes + 1] = 0x40;  // (9, 2)
  plane[kPlaneBytes - 1] = 0x01;    // (239, 127)
  ScreenImage image = PlainImage(plane.data());
  auto at = [&](int x, int y) { return image[y * kScreenWidth + x]; };
  EXPECT_EQ(at(0, 0), 3);
  EXPECT_EQ(at(1, 0), 0);
  EXPECT_EQ(at(239, 0), 3);
  EXPECT_EQ(at(238, 0), 0);
  EXPECT_EQ(at(9, 2), 3);
  EXPECT_EQ(at(8, 2), 0);
  EXPECT_EQ(at(239, 127), 3);
  // Four bits were set, so exactly four pixels may be dark; this catches stray ones that the
  // single checks above do not look at.
  int dark = 0;
  for (std::uint8_t level : image) dark += level != 0;
  EXPECT_EQ(dark, 4);
}

TEST(CalculatorScreen, GreyLevelIsLightPlusTwiceDark) {
  std::vector<std::uint8_t> light(kPlaneBytes, 0), dark(kPlaneBytes, 0);
  // Pixels 0..3 of row 5: neither, light only, dark only, both.
  light[5 * kRowBytes] = 0x50;
  // The high halves are 0101 for light and 0011 for dark. Read from the left, the pairs give 0, 1,
  // 2 and 3, so each level equals its own column.
  dark[5 * kRowBytes] = 0x30;
  ScreenImage image = GreyImage(light.data(), dark.data());
  for (int x = 0; x < 4; x++) EXPECT_EQ(image[5 * kScreenWidth + x], x) << "pixel " << x;
}

TEST(CalculatorScreen, PngShowsLevelsAsGreyAtAnyScale) {
  ScreenImage image(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  image[0] = 1;
  image[1] = 2;
  image[2] = 3;
  // The very last pixel, to show that scaling reaches the bottom right corner.
  image[127 * kScreenWidth + 239] = 3;
  for (int scale : {1, 3}) {
    Picture p = Decode(ScreenPng(image, scale));
    ASSERT_EQ(p.width, 240 * scale);
    ASSERT_EQ(p.height, 128 * scale);
    // Levels 1, 2 and 3 as grey values, then the untouched fourth pixel, which stays white.
    const int expected[] = {170, 85, 0, 255};
    for (int x = 0; x < 4; x++) {
      for (int dy = 0; dy < scale; dy++) {
        for (int dx = 0; dx < scale; dx++) EXPECT_EQ(p.At(x * scale + dx, dy), expected[x]) << scale;
      }
    }
    EXPECT_EQ(p.At(p.width - 1, p.height - 1), 0);
    // One whole enlarged pixel to the left is white again, so the corner pixel is no wider than
    // scale.
    EXPECT_EQ(p.At(p.width - 1 - scale, p.height - 1), 255);
  }
}

TEST(CalculatorScreen, UnwritablePictureIsAnIoError) {
  ScreenImage image(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  const vexel_test::ScratchFolder folder;
  const std::string missing = folder / "no-such-folder/x.png";
  try {
    WriteScreenPng(image, 1, missing);
    FAIL() << "no error";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.code, dos::kPathNotFound);
  }
  // Skipped on systems without this device.
  if (std::filesystem::exists("/dev/full")) {
    try {
      WriteScreenPng(image, 1, "/dev/full");
      FAIL() << "a device was written";
    } catch (const dos::IoError& e) {
      EXPECT_EQ(e.code, dos::kFileAccessDenied);
    }
  }
}

TEST(CalculatorScreen, PictureReplacesOnlyPicturesAndEmptyFiles) {
  const vexel_test::ScratchFolder folder;
  const std::filesystem::path& dir = folder.path();
  const std::string source = (dir / "prog.pas").string(), picture = (dir / "old.png").string(),
                    empty = (dir / "empty.png").string(), fresh = (dir / "new.png").string();
  vexel_test::WriteText(source, "program 'prog';\r\n");
  vexel_test::WriteText(empty, "");
  ScreenImage image(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  // Written first, so that the later write to the same path has an earlier picture to replace.
  WriteScreenPng(image, 1, picture);
  EXPECT_NE(ScreenPathRefusal(source).find("is no PNG picture"), std::string::npos);
  EXPECT_EQ(ScreenPathRefusal(picture), "");
  EXPECT_EQ(ScreenPathRefusal(empty), "");
  EXPECT_EQ(ScreenPathRefusal(fresh), "");
  image[0] = 3;
  WriteScreenPng(image, 2, picture);
  // Twice 240: the second picture, at scale 2, has taken the place of the first.
  EXPECT_EQ(Decode(vexel_test::ReadText(picture)).width, 480);
  // Nothing but the pictures is left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  // The source, the empty file and the picture. The fresh path was only asked about, never
  // written, and a leftover temporary file would make four.
  EXPECT_EQ(files, 3);
}

}  // namespace
}  // namespace vexelrun
