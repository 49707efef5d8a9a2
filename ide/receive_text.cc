#include "ide/receive_text.h"

#include <algorithm>

#include "ide/line_store.h"
#include "ide/link_window.h"
#include "link/transfer.h"
#include "textui/window.h"

namespace ide {

bool ReceiveText(crt::TextScreen& screen, const OpenLink& open, const std::function<void()>& close,
                 std::vector<std::string>& lines, std::string& message) {
  screen.SetTextAttr(0x2F);
  screen.GotoXY(20, 3);
  textui::DrawFrame(screen, 55, 5, {.shadow = true});
  // The inside of the box: columns 21 to 73, rows 4 to 6, so no message
  // lands on the frame.
  screen.Window(21, 4, 73, 6);
  textui::CursorOff(screen);
  LinkWindowOutput out(screen);

  std::string why;
  bool ok = false;
  if (calclink::ByteLink* link = open(&why)) {
    const calclink::CancelCheck cancel = [&screen] {
      return screen.KeyPressed() && screen.ReadWholeKey() == keys::Char(keys::kEsc);
    };
    const calclink::ReceiveResult received = calclink::ReceiveGroup(*link, calclink::kGroupFileName, out, cancel);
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
  screen.Window(1, 1, screen.Columns(), screen.Rows());
  if (!failed) return;
  screen.SetTextAttr(0x9F);
  screen.GotoXY(1, std::min(screen.Rows(), screen.TerminalRows()));
  screen.ClrEol();
  screen.Write(" Press a key");
  screen.ReadWholeKey();
}

}  // namespace ide
