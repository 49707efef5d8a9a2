// The environment's loading of a source file, as "vexelide PROG" does it:
// the input is PROG.PAS, the environment starts on it headless, the view
// walks the loaded text (end, start, pages, a long line's end) and F10
// leaves. The kit's folder holds no programs, so nothing is ever run.
#include <cstdint>
#include <string>

#include "fuzz/scratch.h"
#include "ide/environment.h"
#include "platform/crt.h"
#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  fuzz::WriteFile("PROG.PAS", std::string_view(reinterpret_cast<const char*>(data), size));

  crt::HeadlessBackend keyboard;
  keyboard.PushKeys({keys::Extended(keys::kCtrlEnd), keys::Extended(keys::kEnd), keys::Extended(keys::kPgUp),
                     keys::Extended(keys::kCtrlHome), keys::Extended(keys::kPgDn), keys::Extended(keys::kEnd),
                     keys::Extended(keys::kCtrlRight), keys::Extended(keys::kDown), keys::Extended(keys::kF10)});
  crt::TextScreen screen(&keyboard);
  ide::Options options;
  options.kit_bin = scratch.path() + "/BIN";
  ide::Environment environment(screen, options);
  try {
    (void)environment.Run({"prog"});
  } catch (const crt::NoKeyboard&) {
    // A question the fixed keys do not answer; the text was shown already.
  }
  return 0;
}
