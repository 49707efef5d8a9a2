// The help compiler on a help source, as "docview <source> -c" runs it
// without a terminal: the source is the input, the compiled file goes where
// its line 1 says. Every page of a file it writes must read back whole, with
// links only to topics the file holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratch.h"
#include "help/help_compiler.h"
#include "help/help_file.h"
#include "platform/console.h"
#include "platform/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  crt::Console& console = fuzz::QuietConsole();
  const std::string source(reinterpret_cast<const char*>(data), size);
  // Line 1 names the file to write; it must stay in the scratch folder.
  if (fuzz::LeavesScratch(source.substr(0, source.find_first_of("\r\n")))) return 0;
  fuzz::Scratch::Get().Clear();
  fuzz::WriteFile("HELP.TXT", source);
  std::string written;
  try {
    written = help::CompileHelp(
        "HELP.TXT", [] { return std::uint8_t{0x5A}; }, console);
  } catch (const help::HelpSourceError&) {
    return 0;
  } catch (const dos::IoError&) {
    return 0;
  }
  help::HelpFile file;
  file.OpenHelp(written, /*create=*/false);
  for (int topic = 1; topic <= file.topic_count(); ++topic) {
    help::HelpPage page;
    std::string why;
    if (!file.ReadPage(topic, &page, &why)) std::abort();
    // A link leads to a topic of the file, or nowhere (0).
    for (int link = 0; link < page.link_count; ++link) {
      if (page.targets[static_cast<std::size_t>(link)] > file.topic_count()) std::abort();
    }
  }
  return 0;
}
