// The calculator cables of Debian's libticables, used for raw bytes only.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/byte_cable.h"

extern "C" {
#include <tilp2/ticables.h>
}

namespace bytecable {
namespace {

// The library's read time-out error (its timeout.h).
constexpr int kLibraryReadTimeout = ERROR_READ_TIMEOUT;

// Uses the text whenever the library handed one over, whatever the call returned, and frees it
// once it is copied. A code without text still gives a message, such as "error 5".
std::string LibraryMessage(int code) {
  char* text = nullptr;
  std::string message;
  if (ticables_error_get(code, &text) == 0 || text != nullptr) {
    if (text != nullptr) message = text;
  }
  if (text != nullptr) ticables_error_free(text);
  // The library's texts span several lines.
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

// The cause the user can mend, for a serial device that will not open.
std::string SerialDeviceProblem(const std::string& device) {
  // Existence is tested first: the read and write test below fails for a missing device too, and
  // would send the user after permissions.
  if (::access(device.c_str(), F_OK) != 0)
    return "No serial port " + device + ": name the port the cable is plugged into (/dev/ttyS0, /dev/ttyUSB0 ...)";
  if (::access(device.c_str(), R_OK | W_OK) != 0)
    return "No permission for " + device + ": add your user to group dialout and log in again";
  return {};
}

// Owns one library handle that is already open and turns the library's error codes into Io
// results. OpenLibraryCable builds it only after the open succeeded, so the destructor can close
// without asking.
class LibraryCable : public ByteCable {
 public:
  explicit LibraryCable(CableHandle* handle) : handle_(handle) {}
  ~LibraryCable() override {
    ticables_cable_close(handle_);
    ticables_handle_del(handle_);
  }
  // A copy would close and delete the same handle a second time.
  LibraryCable(const LibraryCable&) = delete;
  LibraryCable& operator=(const LibraryCable&) = delete;

  Io Send(const uint8_t* bytes, std::size_t count, int timeout_ms) override {
    SetTimeout(timeout_ms);
    // The library's call takes a pointer to writable bytes but only reads.
    std::string copy(reinterpret_cast<const char*>(bytes), count);
    int e = ticables_cable_send(handle_, reinterpret_cast<uint8_t*>(copy.data()), static_cast<uint32_t>(count));
    return Result(e);
  }

  Io Receive(uint8_t* byte, int timeout_ms) override {
    SetTimeout(timeout_ms);
    return Result(ticables_cable_recv(handle_, byte, 1));
  }

 private:
  void SetTimeout(int timeout_ms) {
    // Tenths of a second, at least one.
    const unsigned tenths = static_cast<unsigned>(timeout_ms <= 100 ? 1 : (timeout_ms + 99) / 100);
    // Rounded up, so a wait is never shorter than asked: 100 ms gives 1, 101 gives 2, 250 gives 3.
    // As timeout_ starts at 0, a value never computed here, the first transfer always sets the
    // library's time-out.
    if (tenths != timeout_) ticables_options_set_timeout(handle_, tenths);
    timeout_ = tenths;
  }
  // A time-out is kept apart from a failure and leaves error_ alone, so a caller can tell a silent
  // line from a broken cable.
  Io Result(int e) {
    if (e == 0) return Io::kOk;
    if (e == kLibraryReadTimeout) return Io::kTimeout;
    error_ = "The cable failed: " + LibraryMessage(e);
    return Io::kFailed;
  }

  CableHandle* handle_;
  unsigned timeout_ = 0;
};

// Every open passes through here; call_once runs the library's initialisation a single time, even
// with several threads opening at once.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { ticables_library_init(); });
}

}  // namespace

bool HaveCableLibrary() { return true; }

std::unique_ptr<ByteCable> OpenLibraryCable(Kind kind, const std::string& device, std::string* error) {
  InitLibrary();
  const CableModel model = kind == Kind::kSilverLink ? CABLE_SLV : kind == Kind::kBlackLink ? CABLE_BLK : CABLE_GRY;
  const char* name = kind == Kind::kSilverLink ? "SilverLink" : kind == Kind::kBlackLink ? "BlackLink" : "GrayLink";
  // Only the serial cables have a device path to test; for a SilverLink `device` is ignored.
  // Testing before the handle exists leaves nothing to free on this return.
  if (kind != Kind::kSilverLink) {
    if (std::string problem = SerialDeviceProblem(device); !problem.empty()) {
      *error = problem;
      return nullptr;
    }
  }
  CableHandle* handle = ticables_handle_new(model, PORT_1);
  if (handle == nullptr) {
    *error = std::string("The cable library cannot drive a ") + name;
    return nullptr;
  }
  if (kind != Kind::kSilverLink) ticables_cable_set_device(handle, device.c_str());
  if (ticables_cable_open(handle) != 0) {
    // No LibraryCable owns the handle yet, so a failed open must delete it here.
    ticables_handle_del(handle);
    if (kind == Kind::kSilverLink)
      *error =
          "No SilverLink could be opened: plug it in; if it is plugged in, the udev rule that Debian's "
          "libticables2 package installs gives the logged-in user the device (unplug it and plug it in again "
          "after installing the package)";
    else
      *error = std::string("Cannot open the ") + name + " on " + device +
               ": is another program using the port? (a modem or terminal program, or a getty)";
    return nullptr;
  }
  // From here on the returned object closes and deletes the handle.
  return std::make_unique<LibraryCable>(handle);
}

}  // namespace bytecable
