#include "platform/terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
// curses names a struct after our screen namespace; give it another name.
#define screen curses_screen
#include <curses.h>
#undef screen
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string_view>

#include "platform/console.h"

namespace crt {

namespace {

// How long the rest of an escape sequence may take before a lone ESC is
// taken as the Esc key.
constexpr int kEscapeWaitMs = 25;

// What the signal handlers need to give the terminal back, kept in plain
// storage: a handler may only call write and tcsetattr.
struct SavedTerminal {
  volatile sig_atomic_t active = 0;
  struct termios modes;
  char restore[256];  // leave the alternate screen, show the cursor, reset colours
  std::size_t restore_length = 0;
};
SavedTerminal g_saved;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_defer_termination = 0;
volatile sig_atomic_t g_termination = 0;  // the deferred signal, 0 = none
TerminalBackend* g_open = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

// An exception that nobody catches: the terminal first, so the report of
// the previous handler is readable on the normal screen.
[[noreturn]] void OnTerminate() {
  RestoreTerminal();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

constexpr int kFatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void RestoreFromSignal() {
  if (!g_saved.active) return;
  g_saved.active = 0;
  ssize_t ignored = ::write(STDOUT_FILENO, g_saved.restore, g_saved.restore_length);
  (void)ignored;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.modes);
}

void OnFatalSignal(int sig) {
  if (g_defer_termination && (sig == SIGTERM || sig == SIGHUP)) {
    g_termination = sig;
    return;
  }
  RestoreFromSignal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnResize(int) { g_resized = 1; }

// Bracketed paste: the terminal marks a pasted text, so that a program
// takes it as text and not as keys.
constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";

// Sends a control sequence of our own at once: curses keeps its output in
// a buffer of its own, so one through stdio could come out long after.
void SendNow(const char* sequence) {
  std::fflush(stdout);
  ssize_t ignored = ::write(STDOUT_FILENO, sequence, std::strlen(sequence));
  (void)ignored;
}

void AppendRestore(const char* cap) {
  const std::size_t n = std::strlen(cap);
  if (g_saved.restore_length + n > sizeof g_saved.restore) return;
  std::memcpy(g_saved.restore + g_saved.restore_length, cap, n);
  g_saved.restore_length += n;
}

void AppendCapability(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  AppendRestore(cap);
}

// The cursor's shape as the terminal had it: its own control, or the
// standard "default shape" sequence where the terminal names none.
constexpr char kCursorStyleReset[] = "\x1b[0 q";

const char* CursorStyleReset() {
  const char* se = tigetstr(const_cast<char*>("Se"));
  return se == nullptr || se == reinterpret_cast<const char*>(-1) ? kCursorStyleReset : se;
}

// What a terminal without UTF-8 is sent for a character beyond ASCII: lines
// of the frames as "-", "|" and "+", blocks and shades as "#", arrows as
// their ASCII look-alikes, anything else as "?".
wchar_t AsciiFallback(char32_t c) {
  switch (c) {
    case 0x2500:
    case 0x2501:
    case 0x2550:
      return L'-';
    case 0x2502:
    case 0x2503:
    case 0x2551:
      return L'|';
    case 0x2190:
      return L'<';
    case 0x2192:
      return L'>';
    case 0x2191:
      return L'^';
    case 0x2193:
      return L'v';
    case 0x00B7:
    case 0x2219:
      return L'.';
    default:
      break;
  }
  if (c >= 0x2500 && c < 0x2580) return L'+';
  if (c >= 0x2580 && c < 0x25A0) return L'#';
  return L'?';
}

// PC colour numbers (blue 1, green 2, red 4) to the terminal's (red 1,
// green 2, blue 4), brightness kept.
int TerminalColour(int pc) { return (pc & 8) | (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

}  // namespace

struct TerminalBackend::State {
  SCREEN* term = nullptr;
  bool colours16 = false;
  bool colours8 = false;
  std::array<short, 256> pairs{};  // colour pair of each attribute, 0 = not yet made
  short next_pair = 1;

  // The last frame shown, to redraw after a resize and to send only changes.
  screen::ScreenBuffer frame;
  std::array<char32_t, 256> shown_as{};
  int cursor_x = 1, cursor_y = 1;
  bool cursor_visible = true;
  int cursor_style = 0;  // as set with the terminal's cursor-style control; 0 its default
  bool blink = true;
  bool have_frame = false;
  bool full_redraw = true;
  bool too_small = false;
  bool ascii = false;  // the locale is not UTF-8: only ASCII characters are sent
  int offset = 0;      // buffer rows above the terminal's top row

  std::string input;     // bytes read but not yet decoded
  bool pasting = false;  // inside a bracketed paste

  short PairFor(std::uint8_t attr);
  attr_t AttrsFor(std::uint8_t attr) const;
  void DrawCell(int x, int y, std::uint8_t ch, std::uint8_t attr, char32_t unicode);
  void Redraw(const TextScreen* screen);
  void CheckResize();
  bool ReadBytes(int timeout_ms);
};

short TerminalBackend::State::PairFor(std::uint8_t attr) {
  if (!colours8) return 0;
  const int mask = colours16 ? 0x0F : 0x07;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & (blink ? 0x07 : 0x0F);
  const std::uint8_t key = static_cast<std::uint8_t>((fg & mask) | ((bg & mask) << 4));
  if (pairs[key] == 0) {
    if (next_pair >= COLOR_PAIRS) return 1;  // out of pairs: the first one made
    init_pair(next_pair, static_cast<short>(TerminalColour(fg & mask)), static_cast<short>(TerminalColour(bg & mask)));
    pairs[key] = next_pair++;
  }
  return pairs[key];
}

attr_t TerminalBackend::State::AttrsFor(std::uint8_t attr) const {
  attr_t a = A_NORMAL;
  if (blink && (attr & 0x80)) a |= A_BLINK;
  if (!colours16 && (attr & 0x08)) a |= A_BOLD;
  if (!colours8 && ((attr >> 4) & 0x07) > (attr & 0x07)) a |= A_REVERSE;
  return a;
}

void TerminalBackend::State::DrawCell(int x, int y, std::uint8_t ch, std::uint8_t attr, char32_t unicode) {
  wchar_t text[2] = {static_cast<wchar_t>(unicode != 0 ? unicode : shown_as[ch]), 0};
  if (text[0] < 0x20) text[0] = L' ';
  // A cell is one column: a character the terminal draws wider (or with no
  // width, a combining one) would push the rest of the row out of place.
  if (unicode != 0 && ::wcwidth(text[0]) != 1) text[0] = L'?';
  if (ascii && text[0] > 0x7E) text[0] = AsciiFallback(static_cast<char32_t>(text[0]));
  cchar_t cell;
  setcchar(&cell, text, AttrsFor(attr), PairFor(attr), nullptr);
  mvadd_wch(y - 1, x - 1, &cell);
}

void TerminalBackend::State::Redraw(const TextScreen* screen) {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  too_small = rows < screen::kRows - 1 || cols < screen::kColumns;
  if (too_small) {
    // Keep the newest screen, to draw once the terminal is large enough.
    if (screen) {
      frame = screen->buffer();
      for (int c = 0; c < 256; ++c) shown_as[c] = screen->ShownAs(static_cast<std::uint8_t>(c));
      have_frame = true;
    }
    erase();
    const char* lines[] = {"The terminal is too small.", "This program needs 80 x 24 characters;",
                           "enlarge the window to go on."};
    for (int i = 0; i < 3; ++i) mvaddnstr(i, 0, lines[i], cols);
    curs_set(0);
    refresh();
    full_redraw = true;
    return;
  }
  // A changed font changes cells whose bytes stayed: draw them all.
  if (screen) {
    for (int c = 0; c < 256; ++c) {
      const char32_t shown = screen->ShownAs(static_cast<std::uint8_t>(c));
      if (shown != shown_as[c]) {
        shown_as[c] = shown;
        full_redraw = true;
      }
    }
  }
  const screen::ScreenBuffer& now = screen ? screen->buffer() : frame;
  if (frame.columns() != now.columns() || frame.rows() != now.rows()) {
    frame = screen::ScreenBuffer(now.columns(), now.rows());
    full_redraw = true;
  }
  // A 24-row terminal shows the rows of an 80 x 25 screen the program says
  // matter; a larger screen is shown as far as the terminal reaches.
  const int shown = now.rows() > screen::kRows ? std::min(rows, now.rows())
                    : rows >= screen::kRows    ? screen::kRows
                                               : screen::kRows - 1;
  const int offset_now =
      shown >= now.rows() || now.rows() > screen::kRows ? 0 : (screen ? screen->first_shown_row() - 1 : offset);
  if (offset_now != offset) {
    offset = offset_now;
    full_redraw = true;
  }
  if (full_redraw) {
    attrset(A_NORMAL);
    erase();
  }
  const int columns = std::min(cols, now.columns());
  for (int y = offset + 1; y <= offset + shown; ++y) {
    for (int x = 1; x <= columns; ++x) {
      const std::uint8_t ch = now.Char(x, y);
      const std::uint8_t attr = now.Attr(x, y);
      const char32_t unicode = now.Unicode(x, y);
      if (!full_redraw && have_frame && frame.Char(x, y) == ch && frame.Attr(x, y) == attr &&
          frame.Unicode(x, y) == unicode) {
        continue;
      }
      if (&now != &frame) {
        if (unicode != 0) {
          frame.SetUnicode(x, y, unicode, ch, attr);
        } else {
          frame.Set(x, y, ch, attr);
        }
      }
      DrawCell(x, y - offset, ch, attr, unicode);
    }
  }
  have_frame = true;
  full_redraw = false;
  const int cursor_row = cursor_y - offset;
  const bool cursor_seen = cursor_row >= 1 && cursor_row <= shown;
  if (cursor_seen) move(cursor_row - 1, cursor_x - 1);
  curs_set(cursor_visible && cursor_seen ? 1 : 0);
  refresh();
}

namespace {

const char* Capability(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  return (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) ? nullptr : cap;
}

// The terminal's cursor style for a shape: a cursor that starts in the top
// scan lines is a block, a lower one an underline.
int CursorStyle(std::uint16_t shape) { return ((shape >> 8) & 0x1F) <= 2 ? 2 : 4; }

}  // namespace

void TerminalBackend::State::CheckResize() {
  if (!g_resized) return;
  g_resized = 0;
  struct winsize ws;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
  full_redraw = true;
  if (have_frame) Redraw(nullptr);
}

// Waits up to timeout_ms (-1: for ever) for input and appends it. False
// when nothing came.
bool TerminalBackend::State::ReadBytes(int timeout_ms) {
  for (;;) {
    if (g_termination) throw Terminated(g_termination);
    CheckResize();
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    // Wake up now and then so a resize is seen while the user is idle.
    const int wait = timeout_ms < 0 ? 200 : timeout_ms;
    const int r = ::poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0) {
      char buf[4096];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        input.append(buf, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw NoKeyboard("the terminal has closed");
      continue;
    }
    if (timeout_ms >= 0) return false;
  }
}

namespace {

// Our handlers go in first, so ncurses keeps its hands off these signals.
void InstallSignalHandlers() {
  struct sigaction fatal = {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  for (int sig : kFatalSignals) ::sigaction(sig, &fatal, nullptr);
  struct sigaction resize = {};
  resize.sa_handler = OnResize;
  sigemptyset(&resize.sa_mask);
  ::sigaction(SIGWINCH, &resize, nullptr);
}

// What gives the terminal back, kept ready for a signal handler.
void NoteRestoreSequence() {
  g_saved.restore_length = 0;
  AppendRestore(CursorStyleReset());
  AppendCapability("sgr0");
  AppendCapability("op");
  AppendCapability("cnorm");
  AppendCapability("rmcup");
  AppendRestore(kPasteOff);
}

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string* error) {
  if (g_open) {
    *error = "the terminal is in use";
    return nullptr;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    *error = "this program needs a terminal";
    return nullptr;
  }
  // Unicode output needs a UTF-8 character type; the C one is too narrow.
  // A terminal under another locale gets ASCII only, drawn through the same
  // wide-character calls.
  const bool ascii = !Utf8Locale();
  std::setlocale(LC_ALL, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");

  if (::tcgetattr(STDIN_FILENO, &g_saved.modes) != 0) {
    *error = "cannot read the terminal's settings";
    return nullptr;
  }
  InstallSignalHandlers();

  std::unique_ptr<TerminalBackend> backend(new TerminalBackend());
  backend->state_ = std::make_unique<State>();
  State& st = *backend->state_;
  st.term = newterm(nullptr, stdout, stdin);
  if (st.term == nullptr) {
    for (int sig : kFatalSignals) ::signal(sig, SIG_DFL);
    *error = "unknown terminal type; set TERM";
    return nullptr;
  }
  // A terminal that cannot place the cursor (TERM=dumb, a printing
  // terminal) would show a blank or garbled screen: refuse it plainly.
  if (Capability("cup") == nullptr) {
    endwin();
    delscreen(st.term);
    st.term = nullptr;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.modes);
    for (int sig : kFatalSignals) ::signal(sig, SIG_DFL);
    const char* term = std::getenv("TERM");
    *error = std::string("the terminal type \"") + (term ? term : "") +
             "\" cannot place the cursor; a full-screen terminal (such as TERM=xterm) is needed";
    return nullptr;
  }
  NoteRestoreSequence();
  g_saved.active = 1;
  g_open = backend.get();
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(RestoreTerminal);
    g_previous_terminate = std::set_terminate(OnTerminate);
    at_exit_registered = true;
  }

  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  st.ascii = ascii;
  // NO_COLOR: attributes become bold and reverse, as on a terminal without colours.
  if (has_colors() && !ColoursOff()) {
    start_color();
    st.colours8 = COLORS >= 8;
    st.colours16 = COLORS >= 16;
  }
  st.shown_as.fill(0);
  SendNow(kPasteOn);
  return backend;
}

TerminalBackend::~TerminalBackend() { Close(); }

void TerminalBackend::Close() {
  if (!state_ || state_->term == nullptr) return;
  if (state_->cursor_style != 0) putp(CursorStyleReset());
  SendNow(kPasteOff);
  endwin();
  delscreen(state_->term);
  state_->term = nullptr;
  g_saved.active = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved.modes);
  for (int sig : kFatalSignals) ::signal(sig, SIG_DFL);
  ::signal(SIGWINCH, SIG_DFL);
  if (g_open == this) g_open = nullptr;
}

void TerminalBackend::Suspend() {
  if (!state_ || state_->term == nullptr) return;
  def_prog_mode();
  // The program the terminal is lent to gets the cursor as the user set it.
  if (state_->cursor_style != 0) putp(CursorStyleReset());
  state_->cursor_style = 0;
  SendNow(kPasteOff);
  endwin();
  std::fflush(stdout);
}

void TerminalBackend::Resume() {
  if (!state_ || state_->term == nullptr) return;
  reset_prog_mode();
  SendNow(kPasteOn);
  state_->full_redraw = true;
  clearok(curscr, TRUE);
  refresh();
}

void RestoreTerminal() {
  if (g_open) g_open->Close();
}

void TerminalBackend::Present(const TextScreen& screen) {
  State& st = *state_;
  if (st.term == nullptr) return;
  // Within a paste whose bytes are already here nothing is shown until
  // they are taken: a long paste is not drawn once a byte.
  if (st.pasting && !st.input.empty()) return;
  st.CheckResize();
  st.cursor_x = screen.CursorColumn();
  st.cursor_y = screen.CursorRow();
  st.cursor_visible = screen.CursorVisible();
  const int style = CursorStyle(screen.CursorShape());
  if (st.cursor_visible && style != st.cursor_style) {
    if (const char* ss = Capability("Ss")) {
      putp(tiparm(ss, style));
      st.cursor_style = style;
    }
  }
  if (st.blink != screen.Blink()) {
    st.blink = screen.Blink();
    st.full_redraw = true;
  }
  st.Redraw(&screen);
}

keys::Key TerminalBackend::ReadKey() {
  State& st = *state_;
  for (;;) {
    if (st.input.empty()) st.ReadBytes(-1);
    keys::Key key;
    std::size_t used = 1;
    const auto decode = st.pasting ? keys::Decoder::DecodePasted : keys::Decoder::Decode;
    auto status = decode(st.input, /*final=*/false, &key, &used);
    while (status == keys::Decoder::Status::kNeedMore) {
      const bool more = st.ReadBytes(kEscapeWaitMs);
      status = decode(st.input, /*final=*/!more, &key, &used);
    }
    st.input.erase(0, used);
    if (status != keys::Decoder::Status::kKey) continue;
    if (key == keys::Extended(keys::kPasteStart)) st.pasting = true;
    if (key == keys::Extended(keys::kPasteEnd)) st.pasting = false;
    return key;
  }
}

int TerminalBackend::Rows() const {
  if (!state_ || state_->term == nullptr) return screen::kRows;
  return LINES >= screen::kRows ? screen::kRows : screen::kRows - 1;
}

int TerminalBackend::TerminalColumns() const {
  if (!state_ || state_->term == nullptr) return screen::kColumns;
  return COLS;
}

int TerminalBackend::TerminalRows() const {
  if (!state_ || state_->term == nullptr) return screen::kRows;
  return LINES;
}

int PendingTermination() { return g_termination; }

void DeferTermination() { g_defer_termination = 1; }

bool TerminalBackend::KeyPressed() {
  State& st = *state_;
  if (!st.input.empty()) return true;
  return st.ReadBytes(0);
}

}  // namespace crt
