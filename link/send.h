// Sending variables to the calculator, and its ready check.
//
// The exchange, the PC's packets with machine id 09h: a ready check (68h)
// that the calculator acknowledges; then per variable the variable header
// (06h: size, least significant byte first, type, name length and name),
// which the calculator acknowledges and answers with clear to send (09h)
// or, when it will not take the variable, a refusal (36h); the PC
// acknowledges either; after clear to send the data packet (15h: four zero
// bytes and the variable's bytes), which the calculator acknowledges; at
// the end the end of transmission (92h), acknowledged too. A checksum error
// (5Ah) from the calculator asks for the packet again.
//
// The calculator may take its time before clear to send (it can ask its
// user whether to replace a variable of the same name); that wait lasts
// until it answers or the user cancels.
#ifndef VEXEL_LINK_SEND_H
#define VEXEL_LINK_SEND_H

#include <string>
#include <vector>

#include "link/link.h"
#include "link/transfer.h"

namespace calclink {

// The largest variable a data packet's 16-bit length can carry.
constexpr std::size_t kMaxSendSize = 0xFFFF - 4;

struct SendResult {
  bool ok = false;
  // Variables the calculator took whole.
  int sent = 0;
  // Names of the variables it refused.
  std::vector<std::string> refused;
  // Empty on success; else the reason, as also written to the output.
  std::string message;
};

// Asks whether the calculator is there and ready (68h); false with the
// reason for the user.
bool CheckReady(ByteLink& link, std::string* error);

// Sends `vars` in one exchange after the ready check, showing each name
// and a progress line on `out`. ok only when every variable went across
// whole; a refused variable is reported and the others still go.
SendResult SendVariables(ByteLink& link, const std::vector<CalcVariable>& vars, ReceiveOutput& out,
                         const CancelCheck& cancel);

// The same, with the ready check only when `ready_check` is set (a PC at
// the other end, as in the conformance tests, does not answer one).
SendResult SendExchange(ByteLink& link, const std::vector<CalcVariable>& vars, ReceiveOutput& out,
                        const CancelCheck& cancel, bool ready_check);

}  // namespace calclink

#endif
