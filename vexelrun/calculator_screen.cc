#include "vexelrun/calculator_screen.h"

#include <cerrno>
#include <cstdio>

#include "platform/dos.h"
#include "platform/png.h"

namespace vexelrun {

namespace {

int Bit(const std::uint8_t* plane, int x, int y) {
  return (plane[y * kRowBytes + x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace

ScreenImage PlainImage(const std::uint8_t* plane) {
  ScreenImage image(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; y++) {
    for (int x = 0; x < kScreenWidth; x++) image[y * kScreenWidth + x] = static_cast<std::uint8_t>(3 * Bit(plane, x, y));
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
      pixels[static_cast<size_t>(y) * width + x] =
          static_cast<std::uint8_t>(255 - 85 * image[(y / scale) * kScreenWidth + x / scale]);
    }
  }
  return screen::EncodeGreyPng(pixels, width, height);
}

void WriteScreenPng(const ScreenImage& image, int scale, const std::string& path) {
  std::string bytes = ScreenPng(image, scale);
  const std::string host = dos::HostPath(path);
  std::FILE* f = std::fopen(host.c_str(), "wb");
  // A file being created is missing only when its folder is.
  if (f == nullptr) throw dos::IoError(errno == ENOENT ? dos::kPathNotFound : dos::IoErrorFromErrno(errno, true), host);
  dos::WriteAll(f, bytes.data(), bytes.size(), path);
  dos::CloseFile(f, path);
}

}  // namespace vexelrun
