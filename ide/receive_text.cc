/*
 * Receives a text over the calculator link while its messages appear in a window. The transfer
 * goes into the file kGroupFileName, which is then turned into lines for the caller. `lines` is
 * replaced only on success; a failure at any stage leaves its reason in `message`.
 */
#include "ide/receive_text.h"

#include <algorithm>

#include "ide/line_store.h"
#include "ide/link_window.h"
#include "link/transfer.h"

namespace ide {

bool ReceiveText(crt::TextScreen& screen, const OpenLink& open, const std::function<void()>& close,
                 std::vector<std::string>& lines, std::string& message) {
  OpenTransferWindow(screen);
  LinkWindowOutput out(screen);

  std::string why;
  bool ok = false;
  if (calclink::ByteLink* link = open(&why)) {
    const calclink::ReceiveResult received =
        calclink::ReceiveGroup(*link, calclink::kGroupFileName, out, EscCancels(screen));
    // Closed after a failed transfer as well, and before the file is read, which no longer needs
    // the link.
    close();
    if (received.ok) {
      calclink::GroupText text = calclink::GroupTextLines(calclink::kGroupFileName, kMaxLines, kLineLength);
      ok = text.ok;
      if (ok) {
        lines = std::move(text.lines);
      } else {
        why = text.error;
        out.WriteLn(why);
      }
    } else {
      why = received.message;  // already in the window
    }
  } else {
    out.WriteLn(why);
  }
  // The whole reason stands in the window; the status line may be too short.
  EndTransferWindow(screen, !ok);
  message = ok ? " Text received; it is not saved yet" : " " + why;
  return ok;
}

void EndTransferWindow(crt::TextScreen& screen, bool failed) {
  // Back to the whole screen first, as GotoXY counts from the window's corner.
  screen.Window(1, 1, screen.Columns(), screen.Rows());
  if (!failed) return;
  screen.SetTextAttr(0x9F);
  // The lower of the two heights: with 25 screen rows on a 24-row terminal the prompt goes to row
  // 24.
  screen.GotoXY(1, std::min(screen.Rows(), screen.TerminalRows()));
  screen.ClrEol();
  screen.Write(" Press a key");
  screen.ReadWholeKey();
}

}  // namespace ide
