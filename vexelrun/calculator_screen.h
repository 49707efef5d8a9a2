// The simulated calculator's screen as vexelrun sees it in the program's
// memory: one plane at $4440, or two grey-scale planes, turned into grey
// levels for pictures and the terminal.
#ifndef VEXEL_VEXELRUN_CALCULATOR_SCREEN_H
#define VEXEL_VEXELRUN_CALCULATOR_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexelrun {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 128;
constexpr int kRowBytes = 30;
constexpr int kPlaneBytes = kRowBytes * kScreenHeight;  // 3840
constexpr std::uint32_t kScreenAddress = 0x4440;

// Grey levels, one byte a pixel, row after row: 0 white, 1 light grey,
// 2 dark grey, 3 black.
using ScreenImage = std::vector<std::uint8_t>;

// A plane of 3840 bytes: a set bit is black.
ScreenImage PlainImage(const std::uint8_t* plane);

// Two planes: the dark one shown twice as long as the light one, so a
// pixel's level is light + 2 * dark.
ScreenImage GreyImage(const std::uint8_t* light, const std::uint8_t* dark);

// The picture's PNG bytes, every pixel `scale` x `scale` (1 to 8), levels
// as the grey values 255, 170, 85 and 0.
std::string ScreenPng(const ScreenImage& image, int scale);

// Writes ScreenPng to `path` (a DOS or Linux path), replacing an earlier
// picture only once the whole new one is written; throws dos::IoError when
// that fails (kFileAccessDenied for a folder or a device).
void WriteScreenPng(const ScreenImage& image, int scale, const std::string& path);

// Why `path` must not take the picture: an existing file that is no PNG
// (the program's source, say) is never written over. Empty when it may.
std::string ScreenPathRefusal(const std::string& path);

}  // namespace vexelrun

#endif
