/*
 * Turns a command line into one run over a calculator cable and an exit code. The arguments are
 * parsed first, then the cable is chosen and opened, and the verb decides whether to check,
 * receive or send over it. Wrong arguments end the run before a cable is opened, while the files
 * to send are read only once it is open. Received variables reach the disk through a callback
 * handed to the receiving code, which picks either separate files or the single group file.
 */
#include "link/vexellink.h"

#include <cctype>
#include <cstdlib>

#include "link/cables.h"
#include "link/send.h"
#include "link/tifile.h"
#include "platform/byte_cable.h"
#include "platform/dos.h"
#include "platform/version.h"

namespace calclink {
namespace {

constexpr char kUsage[] =
    "Usage: vexellink [--cable C] send FILE...   send calculator files (.92t .92p .92g ...)\n"
    "       vexellink [--cable C] receive [--group]\n"
    "                                            receive what the calculator sends: each\n"
    "                                            variable as NAME.92t/.92p/... here, or with\n"
    "                                            --group the group file VEXELIDE.TMP\n"
    "       vexellink [--cable C] ready          check that the calculator answers\n"
    "       vexellink --help | --version\n"
    "Cables (C):\n"
    "  parallel[:N]      the kit's own two-wire cable on /dev/parportN (default parallel:0)\n"
    "  silverlink        the USB cable\n"
    "  blacklink:DEVICE  the serial cable on the modem lines, e.g. blacklink:/dev/ttyS0\n"
    "  graylink:DEVICE   the serial cable on the UART, e.g. graylink:/dev/ttyUSB0\n"
    "  socket:PATH       a local stream socket another program listens on\n"
    "VEXEL_CABLE sets the cable when --cable is not given. Ctrl+C stops a transfer.\n";

class StreamOutput : public ReceiveOutput {
 public:
  // The stream is borrowed: nothing here closes it, so it must outlive this object.
  explicit StreamOutput(std::FILE* out) : out_(out) {}
  void Write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), out_);
    // Flushing after each piece shows progress at once, even when it has no newline and the stream
    // is buffered.
    std::fflush(out_);
  }
  void WriteLn(std::string_view text) override {
    Write(text);
    Write("\n");
  }
  void CarriageReturn() override { Write("\r"); }

 private:
  std::FILE* out_;
};

struct Command {
  std::string verb;
  // Empty after parsing when no cable was named; RunVexelLink then fills it in.
  std::string cable;
  bool group = false;
  std::vector<std::string> files;
};

// False with the message for a wrong command line; `done` when it asked
// for the usage or version only.
bool ReadCommand(const std::vector<std::string>& args, Command* c, std::string* message, bool* done) {
  // Options may stand anywhere. The first other word is the verb and later ones are files, so
  // "send a.92t --cable silverlink b.92t" gives two files. A repeated --cable overrides the
  // earlier one.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns at once, so later arguments go unchecked, but a wrong option before this one still
    // wins.
    if (a == "--help" || a == "-h") {
      *message = kUsage;
      *done = true;
      return true;
    }
    if (a == "--version") {
      *message = kit::VersionText("vexellink");
      *done = true;
      return true;
    }
    if (a == "--cable" || a.rfind("--cable=", 0) == 0) {
      if (a == "--cable" && i + 1 == args.size()) {
        *message = "--cable needs a cable";
        return false;
      }
      // The separate form consumes the next argument, so it is not taken for the verb; the check
      // above keeps that index inside the list. The joined form drops the 8 characters of
      // "--cable=".
      c->cable = a == "--cable" ? args[++i] : a.substr(8);
    } else if (a == "--group") {
      c->group = true;
    } else if (!a.empty() && a[0] == '-') {
      *message = "Unknown option " + a;
      return false;
    } else if (c->verb.empty()) {
      c->verb = a;
    } else {
      c->files.push_back(a);
    }
  }
  if (c->verb != "send" && c->verb != "receive" && c->verb != "ready") {
    *message = c->verb.empty() ? "Say what to do: send, receive or ready" : "Unknown command " + c->verb;
    return false;
  }
  // These checks do not return, so the last one that fails sets the message: "ready x --group"
  // reports the group option. The result relies on the caller passing an empty message.
  if (c->verb == "send" && c->files.empty()) *message = "send needs the files to send";
  if (c->verb != "send" && !c->files.empty()) *message = c->verb + " takes no files";
  if (c->group && c->verb != "receive") *message = "--group belongs to receive";
  return message->empty();
}

// A file name for a variable's name as the calculator sent it: letters,
// digits and _ stay, anything else (a / or .. from a broken or hostile
// peer) becomes _, so the file lands in the folder and nowhere else.
std::string FileNameOf(const std::string& name) {
  std::string file;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The range test keeps bytes from 0x80 up out whatever the locale says, and the unsigned value
    // is what isalnum requires. "../../x" becomes "______x".
    file += (u < 0x80 && (std::isalnum(u) || c == '_')) ? c : '_';
  }
  return file.empty() ? "var" : file;
}

// A free name in `folder` for a variable of `type` named `name`.
std::string FreeFileName(const std::string& folder, const std::string& name, const std::string& extension) {
  std::string path = folder + "/" + name + extension;
  // Numbering starts at 2: hello.92t, then hello-2.92t, then hello-3.92t.
  for (int n = 2; dos::FileExists(path); ++n) path = folder + "/" + name + "-" + std::to_string(n) + extension;
  return path;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  // An IoError from any of these steps becomes a message naming the path, so callers need only
  // test the result.
  try {
    dos::ReplacingFile file(dos::HostPath(path));
    file.Write(bytes.data(), bytes.size());
    file.Commit();
  } catch (const dos::IoError& e) {
    *error = "Cannot write " + path + ": " + dos::IoErrorMessage(e.code);
    return false;
  }
  return true;
}

// Each received variable as a standard file of its own.
bool SaveFiles(const ReceiveResult& received, const std::string& folder, std::FILE* out, std::string* error) {
  std::vector<std::string> written;
  for (const CalcVariable& v : received.variables) {
    std::string var_folder, name;
    SplitName(v.name, &var_folder, &name);
    std::string extension = TiFileExtension(v.type);
    // A type without an extension of its own is saved under the group extension.
    if (extension.empty()) extension = ".92g";
    std::vector<uint8_t> bytes;
    if (!TiFileBytes({v}, &bytes, error)) return false;
    // Each file is written before the next name is chosen, so two variables of the same name and
    // type from different folders get x.92t and x-2.92t.
    const std::string path = FreeFileName(folder, FileNameOf(name), extension);
    if (!WriteBytes(path, bytes, error)) return false;
    written.push_back(path);
  }
  // Printed only after every file is written, so a failed save announces none.
  for (const std::string& path : written) std::fprintf(out, "Saved %s\n", path.c_str());
  return true;
}

int Receive(ByteLink& link, const Command& c, const std::string& folder, std::FILE* out, const CancelCheck& cancel) {
  StreamOutput shown(out);
  std::fprintf(out, "Send from the calculator now (Ctrl+C stops)\n");
  const ReceiveResult r = ReceiveVariables(link, shown, cancel, [&](const ReceiveResult& got, std::string* error) {
    // The group file has a fixed name and, unlike the separate files, does not look for a free
    // one.
    if (c.group) return WriteBytes(folder + "/" + kGroupFileName, got.group, error);
    return SaveFiles(got, folder, out, error);
  });
  return r.ok ? 0 : kLinkExitFailed;
}

int Send(ByteLink& link, const Command& c, std::FILE* out, std::FILE* err, const CancelCheck& cancel) {
  std::vector<CalcVariable> vars;
  for (const std::string& path : c.files) {
    // Every file is read before anything is sent, so one that cannot be read ends the run with
    // nothing sent. Variables keep the command line's order, and one file may add several.
    TiFile file = ReadTiFile(path);
    if (!file.ok) {
      std::fprintf(err, "vexellink: %s\n", file.error.c_str());
      return kLinkExitFailed;
    }
    vars.insert(vars.end(), file.vars.begin(), file.vars.end());
  }
  StreamOutput shown(out);
  return SendVariables(link, vars, shown, cancel).ok ? 0 : kLinkExitFailed;
}

}  // namespace

int RunVexelLink(const std::vector<std::string>& args, const std::string& folder, std::FILE* out, std::FILE* err,
                 const CancelCheck& cancel) {
  Command c;
  std::string message;
  bool done = false;
  if (!ReadCommand(args, &c, &message, &done)) {
    std::fprintf(err, "vexellink: %s\n%s", message.c_str(), kUsage);
    return kLinkExitUsage;
  }
  if (done) {
    std::fputs(message.c_str(), out);
    return 0;
  }
  // The parallel cable is only the default: a user with another is told
  // how to name it when the default cannot be used.
  const bool by_default =
      c.cable.empty() && (std::getenv("VEXEL_CABLE") == nullptr || *std::getenv("VEXEL_CABLE") == 0);
  // The order is --cable, then VEXEL_CABLE, then parallel; an empty variable counts as unset. This
  // fills c.cable, so by_default has to be worked out before it.
  if (c.cable.empty()) {
    const char* named = std::getenv("VEXEL_CABLE");
    c.cable = named != nullptr && *named != '\0' ? named : "parallel";
  }
  CableSpec spec;
  // A cable that cannot be parsed, such as "parallel:x", is a usage error; one that parses but
  // cannot be opened fails below with the other code.
  if (!ParseCable(c.cable, &spec, &message)) {
    std::fprintf(err, "vexellink: %s\n", message.c_str());
    return kLinkExitUsage;
  }
  // Declared before the cable that is opened with it, so it is destroyed after the cable.
  timer::MsTimer timer;
  timer.Start();
  std::unique_ptr<OpenedCable> cable = OpenedCable::Open(spec, timer, &message);
  if (!cable) {
    if (by_default) message += "; a USB cable: --cable silverlink";
    std::fprintf(err, "vexellink: %s\n", message.c_str());
    return kLinkExitFailed;
  }
  if (c.verb == "ready") {
    if (!CheckReady(cable->link(), &message)) {
      std::fprintf(err, "vexellink: %s\n", message.c_str());
      return kLinkExitFailed;
    }
    std::fprintf(out, "The calculator is ready\n");
    return 0;
  }
  if (c.verb == "receive") return Receive(cable->link(), c, folder, out, cancel);
  // Only send is left here, since ReadCommand lets no other verb through.
  return Send(cable->link(), c, out, err, cancel);
}

}  // namespace calclink
