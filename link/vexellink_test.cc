/*
 * Runs whole command lines against a scripted calculator on a local socket and checks exit codes,
 * printed text, saved files and the bytes exchanged. The script has to play on another thread,
 * because the run under test blocks until its exchange ends. So a transfer test starts the script
 * first, then runs the command, then collects the future, which also waits for the script to
 * finish.
 */
#include "link/vexellink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>

#include "link/tifile.h"
#include "link/virtual_cable.h"
#include "platform/byte_cable.h"
#include "tests/test_support.h"

namespace calclink {
namespace {

namespace fs = std::filesystem;

// The calculator at the other end of a socket, running a script.
class SocketCalculator {
 public:
  explicit SocketCalculator(const fs::path& folder) : path_((folder / "calc.sock").string()) {
    std::string error;
    // Listening starts in the constructor, so a run can connect even before the script's thread
    // reaches Accept.
    EXPECT_TRUE(listener_.Listen(path_, &error)) << error;
  }
  std::string cable() const { return "socket:" + path_; }
  // Plays `script` for the next peer; the bytes it received.
  std::future<std::vector<uint8_t>> Play(std::vector<CalcOp> script) {
    // The script is copied into the task, but the listener is used through this object, which must
    // outlive the task. Tests declare the future after the calculator, so it is destroyed first,
    // and a future from std::async waits for its task.
    return std::async(std::launch::async, [this, script] {
      std::vector<uint8_t> got;
      std::unique_ptr<bytecable::ByteCable> peer = listener_.Accept(5000);
      // Here and below a failure returns the bytes gathered so far, so the script ends and the
      // test's own checks report the difference.
      if (!peer) return got;
      for (const CalcOp& op : script) {
        if (op.kind == CalcOp::kSend) {
          if (peer->Send(op.bytes.data(), op.bytes.size(), 2000) != bytecable::Io::kOk) return got;
          continue;
        }
        // Takes exactly the scripted count without looking at the values; a wrong byte shows only
        // when a test compares the returned vector.
        for (std::size_t i = 0; i < op.count; ++i) {
          uint8_t b;
          if (peer->Receive(&b, 2000) != bytecable::Io::kOk) return got;
          got.push_back(b);
        }
      }
      return got;
    });
  }

 private:
  std::string path_;
  bytecable::SocketListener listener_;
};

struct LinkRun {
  int code;
  std::string out, err;
};

LinkRun VexelLink(const std::vector<std::string>& args, const fs::path& folder) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // The run gets an empty cancel check, and its output goes to temporary files so that both
  // streams can be read back as text.
  LinkRun run{RunVexelLink(args, folder.string(), out, err, {}), {}, {}};
  for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
    // The position stands at the end after the run's writing, and C requires repositioning between
    // writing to a stream and reading from it.
    std::rewind(file);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
    std::fclose(file);
  }
  return run;
}

const CalcVariable kText = TextVariable("main\\hello", {"program 'hello';", "end."});
const CalcVariable kProgram{"main\\prog", kProgramType, {0x00, 0x02, 0x4E, 0x75}};

TEST(VexelLink, ReceivesIntoStandardFilesWithoutReplacingOne) {
  vexel_test::ScratchFolder folder;
  // Occupies the name the text variable would get, which forces it to hello-2.92t, while prog.92p
  // is free.
  vexel_test::WriteText(folder.path() / "hello.92t", "mine");
  SocketCalculator calc(folder.path());
  auto played = calc.Play(SendScript({kText, kProgram}));
  LinkRun run = VexelLink({"--cable", calc.cable(), "receive"}, folder.path());
  played.get();
  ASSERT_EQ(0, run.code) << run.out << run.err;
  EXPECT_EQ("mine", vexel_test::ReadText(folder.path() / "hello.92t"));
  for (auto [file, var] : {std::pair{"hello-2.92t", &kText}, std::pair{"prog.92p", &kProgram}}) {
    TiFile got = ReadTiFile((folder.path() / file).string());
    ASSERT_TRUE(got.ok) << got.error;
    ASSERT_EQ(1u, got.vars.size());
    // The stored name still has its folder, "main\\prog", although the file name was made from the
    // last part alone.
    EXPECT_EQ(var->name, got.vars[0].name);
    EXPECT_EQ(var->bytes, got.vars[0].bytes);
  }
  EXPECT_NE(std::string::npos, run.out.find("2 elements received")) << run.out;
}

// A name that is no calculator's (a broken or hostile peer) cannot place a
// file outside the folder.
TEST(VexelLink, ANameNeverLeavesTheFolder) {
  vexel_test::ScratchFolder folder;
  fs::create_directory(folder.path() / "in");
  SocketCalculator calc(folder.path());
  // Once the "main" folder is split off, "../../x" remains; its six dots and slashes each become
  // an underscore, giving "______x".
  auto played = calc.Play(SendScript({{"main\\../../x", kTextType, kText.bytes}}));
  LinkRun run = VexelLink({"--cable", calc.cable(), "receive"}, folder.path() / "in");
  played.get();
  ASSERT_EQ(0, run.code) << run.out << run.err;
  EXPECT_TRUE(fs::exists(folder.path() / "in" / "______x.92t"));
  EXPECT_FALSE(fs::exists(folder.path() / "x.92t"));
}

TEST(VexelLink, ReceivesTheGroupFile) {
  vexel_test::ScratchFolder folder;
  SocketCalculator calc(folder.path());
  auto played = calc.Play(SendScript({kText}));
  // Also covers the joined "--cable=" spelling, which the other tests do not use.
  LinkRun run = VexelLink({"--cable=" + calc.cable(), "receive", "--group"}, folder.path());
  EXPECT_EQ(ExpectedPcBytes(1), played.get());
  ASSERT_EQ(0, run.code) << run.out << run.err;
  const std::string group = vexel_test::ReadText(folder.path() / "VEXELIDE.TMP");
  // A search limited to position 0 makes this a test of how the file begins.
  EXPECT_EQ(0u, group.rfind("**TI92**Group file (no standard!)", 0));
}

TEST(VexelLink, SendsFilesInOneExchange) {
  vexel_test::ScratchFolder folder;
  // The empty string holds the place of the cable, filled in once the calculator exists.
  std::vector<std::string> args = {"--cable", "", "send"};
  for (const CalcVariable* v : {&kText, &kProgram}) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(TiFileBytes({*v}, &bytes, &error));
    // The two variables differ in type, so the files become f.92t and f.92p; two of one type would
    // overwrite each other.
    const fs::path file = folder.path() / ("f" + TiFileExtension(v->type));
    vexel_test::WriteText(file, std::string(bytes.begin(), bytes.end()));
    args.push_back(file.string());
  }
  SocketCalculator calc(folder.path());
  args[1] = calc.cable();
  auto played = calc.Play(ReceiveScript({kText, kProgram}));
  LinkRun run = VexelLink(args, folder.path());
  // The expected bytes cover both variables together, so sending each file in an exchange of its
  // own would not match.
  EXPECT_EQ(ExpectedSendBytes({kText, kProgram}), played.get());
  EXPECT_EQ(0, run.code) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("2 elements sent")) << run.out;
}

TEST(VexelLink, FailuresEndNonZeroWithTheReason) {
  vexel_test::ScratchFolder folder;
  vexel_test::WriteText(folder.path() / "plain.txt", "not a calculator file");
  const std::string nobody = "socket:" + (folder.path() / "none.sock").string();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // part of the message
  };
  // Unusable arguments expect the usage code, and cables that parse but cannot be opened expect
  // the failure code. The last case has both an unreachable socket and a file of the wrong kind:
  // the socket is reported, because files are read only after the cable opens.
  const Case kCases[] = {
      {{}, kLinkExitUsage, "Say what to do: send, receive or ready"},
      {{"send"}, kLinkExitUsage, "send needs the files to send"},
      {{"ready", "--group"}, kLinkExitUsage, "--group belongs to receive"},
      {{"--cable", "usb", "ready"}, kLinkExitUsage, "Unknown cable \"usb\""},
      {{"--cable", "parallel:x", "ready"}, kLinkExitUsage, "parallel:N needs the number"},
      {{"--cable", "parallel:97", "ready"}, kLinkExitFailed, "No parallel port /dev/parport97"},
      {{"--cable", nobody, "ready"}, kLinkExitFailed, "Nothing listens on"},
      {{"--cable", "blacklink:" + (folder.path() / "ttyS9").string(), "ready"}, kLinkExitFailed, "No serial port"},
      {{"--cable", nobody, "send", (folder.path() / "plain.txt").string()}, kLinkExitFailed, "Nothing listens on"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.err);
    LinkRun run = VexelLink(c.args, folder.path());
    EXPECT_EQ(c.code, run.code);
    EXPECT_NE(std::string::npos, run.err.find(c.err)) << run.err;
  }
  // A cable named is the one the user has; without one the default's
  // refusal says how to name the usual other one.
  EXPECT_EQ(std::string::npos, VexelLink({"--cable", "parallel:97", "ready"}, folder.path()).err.find("silverlink"));
  // With a parallel port present the default might open, so this part runs only without one. The
  // variable is removed because any cable it named would replace the default and suppress the
  // hint.
  if (!fs::exists("/dev/parport0")) {
    ::unsetenv("VEXEL_CABLE");
    LinkRun run = VexelLink({"ready"}, folder.path());
    EXPECT_EQ(kLinkExitFailed, run.code);
    EXPECT_NE(std::string::npos, run.err.find("; a USB cable: --cable silverlink")) << run.err;
  }
  // The calculator does not answer the ready check.
  SocketCalculator calc(folder.path());
  // This script takes four bytes and then one more but never replies, so the ready check has to
  // give up by itself.
  auto played = calc.Play({{CalcOp::kReceive, {}, 4}, {CalcOp::kReceive, {}, 1}});
  LinkRun run = VexelLink({"--cable", calc.cable(), "ready"}, folder.path());
  played.get();
  EXPECT_EQ(kLinkExitFailed, run.code);
  EXPECT_NE(std::string::npos, run.err.find("The calculator does not answer")) << run.err;
  // Succeeds without a cable, since the version is printed before one is chosen.
  EXPECT_EQ(0, VexelLink({"--version"}, folder.path()).code);
}

}  // namespace
}  // namespace calclink
