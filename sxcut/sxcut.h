// The header cutter: strips the 9-byte header off grey-scale pictures named
// in a list file and writes their bodies, one after another, into one output
// file that a program includes as raw data.
//
// List file: line 1 names the output; every further line names a picture or
// a DOS wildcard pattern for several (see platform/dos_find.h for the
// matching and the order); a line "END" or the end of the file ends it.
// Picture: bytes 0 and 1 are "SX"; bytes 2 to 8 end the header and are not
// examined; the body is everything from byte 9 on.
//
// The output is written to a temporary file beside it and renamed into place
// only when the whole list has been processed, so a failed run leaves an
// earlier output as it was. Only regular files are written: an output that
// is a symbolic link is written through it, and one that is a device, FIFO
// or socket is refused before anything is read.
#ifndef VEXEL_SXCUT_SXCUT_H
#define VEXEL_SXCUT_SXCUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console.h"

namespace sxcut {

constexpr std::size_t kHeaderSize = 9;

// Exit codes of the runs the cutter ends itself. An input/output failure
// ends it with the number of the input/output error instead (2 to 5, 100 to
// 103), so these stay clear of those.
enum ExitCode : int {
  kFinished = 0,        // the whole list processed; missing names reported
  kUsage = 1,           // not exactly one argument
  kListNotFound = 10,   // the list file cannot be opened
  kNoShadixFile = 11,   // a picture without "SX" at its start
  kOutputRefused = 12,  // line 1 names no file, the list file, a picture,
                        // a device, a FIFO or a socket
  kOutputListed = 13,   // a list line names the output file as a picture
};

// One run with the command-line arguments after the program name; messages
// go to `console`. Returns an exit code above. An input/output failure
// throws dos::IoError once the temporary output is gone.
int CutHeaders(const std::vector<std::string>& args, crt::Console& console);

}  // namespace sxcut

#endif
