#include "platform/headless.h"

namespace crt {

void HeadlessBackend::PushKeys(const std::vector<keys::Key>& keys) {
  for (const auto& k : keys) keys_.push_back(k);
}

void HeadlessBackend::PushInput(std::string_view terminal_bytes) { PushKeys(keys::Decoder::DecodeAll(terminal_bytes)); }

void HeadlessBackend::Present(const TextScreen& screen) {
  shown_ = screen.buffer();
  shown_x_ = screen.CursorColumn();
  shown_y_ = screen.CursorRow();
  last_screen_ = &screen;
  ++presents_;
}

keys::Key HeadlessBackend::ReadKey() {
  if (on_read_key && last_screen_) on_read_key(*last_screen_);
  if (keys_.empty()) throw NoKeyboard("the key script has run out");
  const keys::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace crt
