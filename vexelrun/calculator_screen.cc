/*
 * Turns the calculator's bit planes into grey levels, the levels into PNG bytes, and those into a
 * file. Both image builders give one byte per pixel in row order, the layout ScreenPng indexes
 * when it enlarges the picture. ScreenPathRefusal only looks at the target and writes nothing, so
 * it has to be asked before WriteScreenPng, which does no such check of its own.
 */
#include "vexelrun/calculator_screen.h"

#include <cstring>
#include <fstream>

#include "platform/dos.h"
#include "platform/png.h"

namespace vexelrun {

namespace {

// Pixel (9, 2) is in byte 2 * 30 + 1 = 61, shifted right by 7 - 1 = 6, so mask 0x40.
int Bit(const std::uint8_t* plane, int x, int y) { return (plane[y * kRowBytes + x / 8] >> (7 - x % 8)) & 1; }

}  // namespace

ScreenImage PlainImage(const std::uint8_t* plane) {
  ScreenImage image(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; y++) {
    for (int x = 0; x < kScreenWidth; x++)
      image[y * kScreenWidth + x] = static_cast<std::uint8_t>(3 * Bit(plane, x, y));
  }
  return image;
}

ScreenImage GreyImage(const std::uint8_t* light, const std::uint8_t* dark) {
  ScreenImage image(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; y++) {
    for (int x = 0; x < kScreenWidth; x++) {
      image[y * kScreenWidth + x] = static_cast<std::uint8_t>(Bit(light, x, y) + 2 * Bit(dark, x, y));
    }
  }
  return image;
}

std::string ScreenPng(const ScreenImage& image, int scale) {
  const int width = kScreenWidth * scale, height = kScreenHeight * scale;
  std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      // Integer division repeats each source pixel: at scale 3, columns 3 to 5 all read column 1.
      // Level 2 becomes 255 - 170 = 85.
      pixels[static_cast<size_t>(y) * width + x] =
          static_cast<std::uint8_t>(255 - 85 * image[(y / scale) * kScreenWidth + x / scale]);
    }
  }
  return screen::EncodeGreyPng(pixels, width, height);
}

void WriteScreenPng(const ScreenImage& image, int scale, const std::string& path) {
  std::string bytes = ScreenPng(image, scale);
  // Through a temporary file: a failed write leaves an earlier picture whole.
  dos::ReplacingFile file(dos::HostPath(path));
  file.Write(bytes.data(), bytes.size());
  file.Commit();
}

std::string ScreenPathRefusal(const std::string& path) {
  // Opening a FIFO to look would wait for a writer; a device or folder is
  // never written over, through a symbolic link or not.
  const dos::FileKind kind = dos::KindOf(dos::HostPath(path));
  if (kind == dos::FileKind::kFolder || kind == dos::FileKind::kOther) {
    return path + " is a folder, device or FIFO; --screen writes regular files only";
  }
  std::ifstream in(dos::HostPath(path), std::ios::binary);
  // A path that cannot be opened, such as a new one, is not refused here.
  if (!in) return "";
  // Zeroed, so a file shorter than the signature fails the comparison; only an empty one passes
  // without it.
  char start[8] = {};
  in.read(start, sizeof start);
  if (in.gcount() == 0 || std::memcmp(start, "\x89PNG\r\n\x1a\n", 8) == 0) return "";
  return path + " is there and is no PNG picture; --screen does not write over it";
}

}  // namespace vexelrun
