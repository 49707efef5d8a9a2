// The messages of a transfer in the environment's link window, shown as
// they come.
#ifndef VEXEL_IDE_LINK_WINDOW_H
#define VEXEL_IDE_LINK_WINDOW_H

#include <string_view>

#include "link/transfer.h"
#include "platform/crt.h"
#include "platform/keys.h"
#include "textui/window.h"

namespace ide {

// Opens the window a transfer writes its messages into: inside the frame,
// columns 21 to 73 and rows 4 to 6, so that no message lands on the frame.
inline void OpenTransferWindow(crt::TextScreen& screen) {
  screen.SetTextAttr(0x2F);
  screen.GotoXY(20, 3);
  textui::DrawFrame(screen, 55, 5, {.shadow = true});
  screen.Window(21, 4, 73, 6);
  textui::CursorOff(screen);
}

// A transfer stops when Esc is pressed.
inline calclink::CancelCheck EscCancels(crt::TextScreen& screen) {
  return [&screen] { return screen.KeyPressed() && screen.ReadWholeKey() == keys::Char(keys::kEsc); };
}

class LinkWindowOutput : public calclink::ReceiveOutput {
 public:
  explicit LinkWindowOutput(crt::TextScreen& screen) : screen_(screen) {}
  void Write(std::string_view text) override {
    screen_.Write(text);
    screen_.Flush();
  }
  void WriteLn(std::string_view text) override {
    screen_.WriteLn(text);
    screen_.Flush();
  }
  void CarriageReturn() override { screen_.GotoXY(1, screen_.WhereY()); }

 private:
  crt::TextScreen& screen_;
};

}  // namespace ide

#endif
