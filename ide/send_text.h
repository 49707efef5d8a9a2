// "Send a TEXT file" of the tools menu, and opening a calculator text.
//
// The entry sends the program file that F9 built (NAME.92p) or the edited
// text as a text variable named after the file. The send window shows the
// exchange as the receive window does; Esc stops it.
#ifndef VEXEL_IDE_SEND_TEXT_H
#define VEXEL_IDE_SEND_TEXT_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ide/receive_text.h"
#include "link/transfer.h"
#include "platform/crt.h"

namespace ide {

// Whether `name` is a calculator text file (.92t), which the editor opens
// as a text of its own.
bool IsCalculatorText(std::string_view name);

// The calculator's name for a variable made from the file `file_name`
// (the base name in lower case); empty when it cannot be one (1 to 8
// letters, digits or _, a letter first).
std::string CalculatorName(std::string_view file_name);

// Shows the send window, opens the link, sends `vars` (the calculator
// may ask its user before it takes one), closes the link. True when all
// went across; `message` says how it ended, for the status line, and a
// failure's whole reason stays in the window until a key is pressed.
bool SendToCalculator(crt::TextScreen& screen, const OpenLink& open, const std::function<void()>& close,
                      const std::vector<calclink::CalcVariable>& vars, std::string& message);

}  // namespace ide

#endif
