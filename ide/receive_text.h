// "Receive TEXT file" of the tools menu: a text sent from the calculator
// becomes the edited text.
#ifndef VEXEL_IDE_RECEIVE_TEXT_H
#define VEXEL_IDE_RECEIVE_TEXT_H

#include <functional>
#include <string>
#include <vector>

#include "link/link.h"
#include "platform/crt.h"

namespace ide {

// Opens the link for a reception: the link, or null with the reason.
using OpenLink = std::function<calclink::ByteLink*(std::string* error)>;

// Shows the receive window, opens the link, receives the calculator's
// variables into "VEXELIDE.TMP" (Esc stops the wait for the first one),
// closes the link and takes the first text variable's lines. True with
// `lines` filled when all of it came whole. Otherwise false with `lines`
// untouched: the window shows why (a reason may be longer than the status
// line) until a key is pressed, and `message` says it for the status line.
bool ReceiveText(crt::TextScreen& screen, const OpenLink& open, const std::function<void()>& close,
                 std::vector<std::string>& lines, std::string& message);

// After a transfer's window: back to the whole screen, and on a failure
// " Press a key" on the status line (the last row the terminal shows) until
// a key is pressed.
void EndTransferWindow(crt::TextScreen& screen, bool failed);

}  // namespace ide

#endif
