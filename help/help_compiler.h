// The help compiler: a help source in, a compiled help file out.
//
// Source format, line by line (each at most 255 characters):
//   line 1          the name of the compiled file to write
//   then per topic  its name; up to 15 text lines; a line "_stop"
//   END_HELPFILE    where a topic's name would stand: the end
// Empty lines where a topic's name is expected are skipped. Topic 1 is the
// index page. A link is "^*", the exact name of its topic, "^~".
//
// Faults that leave no sound file (no END_HELPFILE, a topic without
// "_stop", too many topics, lines or links, an over-long line before
// END_HELPFILE) stop the
// compiler with a HelpSourceError naming the line. Links to unknown topics
// and text that does not fit the window are warnings; an unknown link gets
// no target and the viewer does not follow it.
#ifndef VEXEL_HELP_HELP_COMPILER_H
#define VEXEL_HELP_HELP_COMPILER_H

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_file.h"
#include "platform/console.h"

namespace help {

struct HelpSourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The key of each topic in turn.
using KeySource = std::function<std::uint8_t()>;

// VEXEL_HELP_KEY=<0..255> in the environment gives every topic that key,
// so that compiled files compare byte for byte; otherwise keys are random.
KeySource KeysFromEnvironment();

struct SourceTopic {
  std::string name;
  int line = 0;                   // source line of the name
  std::vector<std::string> text;  // cut to 60 characters
  std::vector<int> text_lines;    // source line of each
  int link_count = 0;
};

struct HelpSource {
  std::string output_name;
  std::vector<SourceTopic> topics;
};

// The scanning pass: the topics, their names and link counts.
HelpSource ScanHelp(const std::vector<std::string>& lines, const std::string& source_name,
                    std::vector<std::string>* warnings);

// The compiling pass: one page per topic with its links resolved.
std::vector<HelpPage> BuildPages(const HelpSource& source, const KeySource& keys, const std::string& source_name,
                                 std::vector<std::string>* warnings, crt::Console* progress);

// Reads the source file, compiles it and writes the compiled file named on
// its line 1; returns that name. The file is written beside its place and
// renamed into it when whole (through a symbolic link; a folder, device or
// FIFO is refused), so a failure leaves an earlier file as it was. Messages
// go to `out`. Throws HelpSourceError or dos::IoError.
std::string CompileHelp(const std::string& source_path, const KeySource& keys, crt::Console& out);

}  // namespace help

#endif
