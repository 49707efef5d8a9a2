// vexelrun's key text and live view on arbitrary input: the text of --keys
// is taken or refused with a reason, and the view sends every change once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vexelrun/key_notation.h"
#include "vexelrun/live_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  vexelrun::KeyText keys = vexelrun::ParseKeyText(input.substr(0, nul));
  if (keys.ok == !keys.error.empty()) std::abort();
  for (std::uint16_t key : keys.keys) {
    if (key == 0) std::abort();  // 0 is no key: a program could not tell it from none
  }
  if (nul == std::string_view::npos) return 0;

  // The rest: pixels to flip, three bytes each (x, y, level), then the
  // terminal's size from the first two.
  std::string_view pixels = input.substr(nul + 1);
  vexelrun::ScreenImage image(static_cast<std::size_t>(vexelrun::kScreenWidth) * vexelrun::kScreenHeight, 0);
  vexelrun::LiveView view;
  int columns = 120, rows = 33;
  if (pixels.size() >= 2) {
    columns = 100 + static_cast<unsigned char>(pixels[0]) % 40;
    rows = 25 + static_cast<unsigned char>(pixels[1]) % 15;
    pixels.remove_prefix(2);
  }
  view.Update(image, columns, rows);
  for (std::size_t i = 0; i + 3 <= pixels.size(); i += 3) {
    const int x = static_cast<unsigned char>(pixels[i]) % vexelrun::kScreenWidth;
    const int y = static_cast<unsigned char>(pixels[i + 1]) % vexelrun::kScreenHeight;
    image[y * vexelrun::kScreenWidth + x] = static_cast<std::uint8_t>(pixels[i + 2] & 3);
    view.Update(image, columns, rows);
    // What is on the terminal is the picture: nothing is left to send.
    if (!view.Update(image, columns, rows).empty()) std::abort();
  }
  return 0;
}
