// The text screen in a real terminal, through ncurses.
//
// Cells are shown with 16 foreground and 16 background colours (fewer on a
// terminal that has fewer), code page 437 and the loaded program font as
// the closest Unicode characters, and the cursor where the program left it.
// Only cells that changed since the last frame are sent. Keys are read as
// raw bytes and decoded with keys::Decoder.
//
// The terminal is given back as it was found when the backend is closed or
// destroyed, at exit, and on a fatal signal (the signal is then raised
// again), so no end of a program leaves the terminal in raw mode.
#ifndef VEXEL_PLATFORM_TERMINAL_H
#define VEXEL_PLATFORM_TERMINAL_H

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/crt.h"

namespace crt {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal on stdin and stdout. Returns null, with a
  // message in *error, when they are not a usable terminal.
  static std::unique_ptr<TerminalBackend> Open(std::string* error);
  ~TerminalBackend() override;

  // Gives the terminal back now; later calls do nothing.
  void Close();

  // Lends the terminal to another program: as it was found until Resume,
  // which takes it again and draws the whole screen anew.
  void Suspend();
  void Resume();

  void Present(const TextScreen& screen) override;
  keys::Key ReadKey() override;
  bool KeyPressed() override;
  int Rows() const override;
  int TerminalColumns() const override;
  int TerminalRows() const override;

  struct State;

 private:
  TerminalBackend() = default;
  std::unique_ptr<State> state_;
};

// Gives back the terminal if a TerminalBackend holds it; safe to call at
// any time, for program ends that do not pass the backend's destructor.
void RestoreTerminal();

// SIGTERM or SIGHUP (a closed terminal window) while the program waits for
// or looks for a key, once DeferTermination was called: ReadKey and
// KeyPressed throw it, so a program holding unsaved work can put it aside
// before it ends. Without the call these signals end the program at once.
struct Terminated : std::runtime_error {
  explicit Terminated(int sig) : std::runtime_error("ended by a signal"), signal(sig) {}
  int signal;
};
void DeferTermination();
// The signal deferred so far (0: none), for a wait that reads the terminal
// past ReadKey and KeyPressed.
int PendingTermination();

}  // namespace crt

#endif
