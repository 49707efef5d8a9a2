// The messages of a transfer in the environment's link window, shown as
// they come.
#ifndef VEXEL_IDE_LINK_WINDOW_H
#define VEXEL_IDE_LINK_WINDOW_H

#include <string_view>

#include "link/transfer.h"
#include "platform/crt.h"

namespace ide {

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
