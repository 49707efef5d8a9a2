// vexelrun's live view: the bytes sent to the terminal for a one-pixel
// change, against the first whole screen. Prints one row of the table.
#include <cstdio>

#include "vexelrun/live_view.h"

int main() {
  using namespace vexelrun;
  LiveView view;
  ScreenImage image(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  // A screen with something on it, as a program would leave it.
  for (int y = 0; y < kScreenHeight; y++) {
    for (int x = 0; x < kScreenWidth; x++)
      image[y * kScreenWidth + x] = static_cast<std::uint8_t>((x ^ y) % 5 == 0 ? 3 : 0);
  }
  const size_t whole = view.Update(image, kViewColumns, kViewRows).size();
  // Pixels one after another across the screen, each its own update.
  size_t total = 0;
  int count = 0;
  for (int i = 0; i < 200; i++, count++) {
    const int x = (i * 37) % kScreenWidth, y = (i * 11) % kScreenHeight;
    image[y * kScreenWidth + x] ^= 3;
    total += view.Update(image, kViewColumns, kViewRows).size();
  }
  const double per_pixel = static_cast<double>(total) / count;
  std::printf("live view bytes after a one-pixel change vs the whole screen\t%.0f B\t%zu B\t%.4f\t<= 0.01\n", per_pixel,
              whole, per_pixel / static_cast<double>(whole));
  return 0;
}
