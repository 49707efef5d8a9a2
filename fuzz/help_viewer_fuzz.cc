// The help viewer on a compiled help file, driven by keys. Input: a byte k,
// then k keys of two bytes each (character, scan code; character 0 for an
// extended key), then the file. When the keys run out the scripted keyboard
// ends the run, as a user who stops typing would not.
#include <cstdint>
#include <string>

#include "fuzz/scratch.h"
#include "help/help_file.h"
#include "help/help_viewer.h"
#include "platform/crt.h"
#include "platform/headless.h"

namespace {

constexpr std::size_t kMaxKeys = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Scratch::Get();
  crt::HeadlessBackend keyboard;
  std::size_t at = 0;
  const std::size_t key_count = size == 0 ? 0 : data[at++] % (kMaxKeys + 1);
  for (std::size_t k = 0; k < key_count && at + 1 < size; ++k, at += 2) {
    keyboard.PushKey(keys::Key{data[at], data[at + 1]});
  }
  keyboard.PushKey(keys::Char(keys::kEsc));
  fuzz::WriteFile("HELP.HLP", std::string_view(reinterpret_cast<const char*>(data + at), size - at));

  crt::TextScreen screen(&keyboard);
  help::HelpFile file;
  file.OpenHelp("HELP.HLP", /*create=*/false);
  help::HelpViewer viewer(screen, file);
  try {
    viewer.RunHelp(1);
  } catch (const crt::NoKeyboard&) {
  }
  file.CloseHelp();
  return 0;
}
