// vexellink: the link from the command line.
//
//   vexellink [--cable C] send FILE...
//   vexellink [--cable C] receive [--group]
//   vexellink [--cable C] ready
//
// `send` sends calculator files (.92t, .92p, .92g ...) in one exchange;
// `receive` waits for the calculator to send and writes each variable as a
// standard file into the folder (NAME.92t ...; an existing file is never
// replaced, the new one gets a number), or with --group the kit's group
// file VEXELIDE.TMP; `ready` asks whether the calculator answers. Exit 0
// only when everything went across whole: 1 when a transfer failed, 2 for
// a wrong command line.
#ifndef VEXEL_LINK_VEXELLINK_H
#define VEXEL_LINK_VEXELLINK_H

#include <cstdio>
#include <string>
#include <vector>

#include "link/link.h"

namespace calclink {

constexpr int kLinkExitFailed = 1;
constexpr int kLinkExitUsage = 2;

// Runs the command line `args` (without the program's name); received
// files go into `folder`. `cancel` is polled while waiting (Ctrl+C).
int RunVexelLink(const std::vector<std::string>& args, const std::string& folder, std::FILE* out, std::FILE* err,
                 const CancelCheck& cancel);

}  // namespace calclink

#endif
