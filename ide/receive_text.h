// "Receive TEXT file" of the tools menu: a text sent from the calculator
// becomes the edited text.
#ifndef VEXEL_IDE_RECEIVE_TEXT_H
#define VEXEL_IDE_RECEIVE_TEXT_H

#include <string>
#include <vector>

#include "ide/link.h"
#include "platform/crt.h"

namespace ide {

// Shows the receive window, receives the calculator's variables into
// "VEXELIDE.TMP" (Esc stops the wait for the first one) and takes the
// first text variable's lines. True with `lines` filled when all of it
// came whole; otherwise false, `lines` untouched, and `message` says why.
bool ReceiveText(crt::TextScreen& screen, calclink::Link& link, std::vector<std::string>& lines,
                 std::string& message);

}  // namespace ide

#endif
