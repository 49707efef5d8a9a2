#include "sxcut/sxcut.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/dos.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// A picture: "SX", seven header bytes that must not matter, then the body.
std::string Picture(const std::string& body) { return std::string("SX\x00\xff\x01XS\x7f", 9) + body; }

const std::string kA = Picture(std::string(100, 'a'));
const std::string kB = Picture(std::string(200, 'b'));
const std::string kC = Picture("ccc");
const std::string kBanner = "Shadixheadercutter\n";
const std::string kFinished = "\nProgram finished\n";

struct Outcome {
  int code = -1;
  std::string messages;
};

class Cutter : public ::testing::Test {
 protected:
  static void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path());
    vexel_test::WriteText(path, bytes);
  }
  static std::string Get(const std::string& path) { return vexel_test::ReadText(path); }
  // Every regular file below the current folder, so a leftover temporary
  // output shows.
  static std::set<std::string> Files() {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(".")) {
      if (e.is_regular_file()) files.insert(fs::relative(e.path(), ".").string());
    }
    return files;
  }

  static Outcome Cut(const std::vector<std::string>& args) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&buffer, &size);
    Outcome run;
    {
      crt::Console console(out, false);
      try {
        run.code = sxcut::CutHeaders(args, console);
      } catch (const dos::IoError& error) {
        run.code = error.code;
      }
    }
    std::fclose(out);
    run.messages.assign(buffer, size);
    std::free(buffer);
    return run;
  }

  vexel_test::ScratchFolder folder_;
  vexel_test::CurrentFolder here_{folder_.path()};
};

struct ListCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // besides list.txt
  std::string list;
  int code;
  std::string messages;
  std::optional<std::string> output;  // out.bin afterwards, if present
};

TEST_F(Cutter, CutsTheListedPictures) {
  const std::string kOld = "earlier output";
  const ListCase kCases[] = {
      {"only the output line", {}, "out.bin\n", 0, kBanner + kFinished, ""},
      {"no line break at the end",
       {{"a.sx", kA}},
       "out.bin\na.sx",
       0,
       kBanner + "\rProcessing a.sx       " + kFinished,
       kA.substr(9)},
      {"a picture of 9 bytes adds nothing",
       {{"nine.sx", Picture("")}},
       "out.bin\nnine.sx\n",
       0,
       kBanner + "\rProcessing nine.sx       " + kFinished,
       ""},
      // List order, not name order; CR LF lines; names in any case, shown as
      // on disk.
      {"two pictures in list order",
       {{"a.sx", kA}, {"b.sx", kB}},
       "out.bin\r\nB.SX\r\nA.SX\r\n",
       0,
       kBanner + "\rProcessing b.sx       \rProcessing a.sx       " + kFinished,
       (std::string(200, 'b') + std::string(100, 'a'))},
      {"a missing name is reported and skipped",
       {{"a.sx", kA}, {"b.sx", kB}},
       "out.bin\na.sx\nmissing.sx\nb.sx\n",
       0,
       kBanner + "\rProcessing a.sx       \nSkipped, not found: missing.sx\n\rProcessing b.sx       " + kFinished,
       (std::string(100, 'a') + std::string(200, 'b'))},
      {"a pattern with a path takes its matches by name",
       {{"pics/pic2.sx", kB}, {"pics/PIC1.SX", kA}, {"pics/pic3.sx", kC}, {"pics/notes.txt", "x"}},
       "out.bin\npics\\PIC?.SX\n",
       0,
       kBanner + "\rProcessing PIC1.SX       \rProcessing pic2.sx       \rProcessing pic3.sx       " + kFinished,
       (std::string(100, 'a') + std::string(200, 'b') + "ccc")},
      {"a pattern that finds nothing is reported",
       {},
       "out.bin\n*.sx\n",
       0,
       kBanner + "Skipped, not found: *.sx\n" + kFinished,
       ""},
      // The output (here from an earlier run), the list and folders are not
      // pictures, whatever they begin with.
      {"*.* skips the output, the list and folders",
       {{"out.bin", kOld}, {"a.sx", kA}, {"sub/c.sx", kC}},
       "out.bin\n*.*\n",
       0,
       kBanner + "\rProcessing a.sx       " + kFinished,
       kA.substr(9)},
      // The output being written begins with "SX" here; read as a picture it
      // would be appended to itself until the disk is full.
      {"*.* skips the output being written",
       {{"a.sx", Picture("SX body")}},
       "out.bin\n*.*\n",
       0,
       kBanner + "\rProcessing a.sx       " + kFinished,
       "SX body"},
      {"a named folder is reported",
       {{"sub/c.sx", kC}},
       "out.bin\nsub\n",
       0,
       kBanner + "Skipped, not a file: sub\n" + kFinished,
       ""},
      {"blank lines name nothing",
       {{"a.sx", kA}},
       "out.bin\n\na.sx\n\n",
       0,
       kBanner + "\rProcessing a.sx       " + kFinished,
       kA.substr(9)},
      {"trailing blanks are not part of a line",
       {{"a.sx", kA}, {"b.sx", kB}},
       "out.bin \na.sx\t \nEND  \r\nb.sx\n",
       0,
       kBanner + "\rProcessing a.sx       " + kFinished,
       kA.substr(9)},
      {"lines after END are ignored",
       {{"a.sx", kA}, {"b.sx", kB}},
       "out.bin\na.sx\nEND\nb.sx\n",
       0,
       kBanner + "\rProcessing a.sx       " + kFinished,
       kA.substr(9)},
      {"a short picture is a read error",
       {{"out.bin", kOld}, {"short.sx", "SX\x01\x02"}},
       "out.bin\nshort.sx\n",
       dos::kDiskReadError,
       kBanner + "\rProcessing short.sx       \n",
       kOld},
      // The earlier output stays as it was, not half replaced.
      {"a wrong header after good ones",
       {{"out.bin", kOld}, {"a.sx", kA}, {"bad.sx", "XS" + kA}, {"b.sx", kB}},
       "out.bin\na.sx\nbad.sx\nb.sx\n",
       sxcut::kNoShadixFile,
       kBanner + "\rProcessing a.sx       \rProcessing bad.sx       No Shadix file\n",
       kOld},
      {"an output in a missing folder",
       {{"a.sx", kA}},
       "nodir\\out.bin\na.sx\n",
       dos::kPathNotFound,
       kBanner,
       std::nullopt},
      // Refused before any picture is read.
      {"an output that is a folder",
       {{"a.sx", kA}, {"sub/c.sx", kC}},
       "sub\na.sx\n",
       dos::kFileAccessDenied,
       kBanner,
       std::nullopt},
      {"line 1 names a picture",
       {{"a.sx", kA}, {"b.sx", kB}},
       "a.sx\nb.sx\n",
       sxcut::kOutputRefused,
       kBanner + "Output file a.sx is a Shadix file: line 1 of the list must name the output\n",
       std::nullopt},
      {"line 1 names the list",
       {},
       "LIST.TXT\nEND\n",
       sxcut::kOutputRefused,
       kBanner + "Output file LIST.TXT is the list file\n",
       std::nullopt},
      {"line 1 is empty",
       {{"a.sx", kA}},
       "\na.sx\n",
       sxcut::kOutputRefused,
       kBanner + "Line 1 of the list must name the output file\n",
       std::nullopt},
      {"an existing output named as a picture",
       {{"out.bin", kOld}, {"a.sx", kA}},
       "out.bin\na.sx\nOUT.BIN\n",
       sxcut::kOutputListed,
       kBanner + "\rProcessing a.sx       \nThe list names the output file OUT.BIN as a picture\n",
       kOld},
      {"a new output named as a picture",
       {{"a.sx", kA}},
       "out.bin\n.\\Out.bin\n",
       sxcut::kOutputListed,
       kBanner + "The list names the output file .\\Out.bin as a picture\n",
       std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    for (const auto& [path, bytes] : c.files) Put(path, bytes);
    Put("list.txt", c.list);
    std::set<std::string> expected_files = Files();
    if (c.output) expected_files.insert("out.bin");

    const Outcome run = Cut({"list.txt"});
    EXPECT_EQ(c.code, run.code);
    EXPECT_EQ(c.messages, run.messages);
    EXPECT_EQ(expected_files, Files());
    if (c.output) {
      EXPECT_EQ(*c.output, Get("out.bin"));
    }
    for (const auto& [path, bytes] : c.files) {
      if (path != "out.bin") {
        EXPECT_EQ(bytes, Get(path)) << path;
      }
    }
  }
}

TEST_F(Cutter, RefusesAWrongCommandLineOrList) {
  const std::string kUsage = kBanner + "Calling: SXCUT Listfile\n\n";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string messages;
  } kCases[] = {
      {{}, sxcut::kUsage, kUsage},
      {{"a.lst", "b.lst"}, sxcut::kUsage, kUsage},
      {{"none.lst"}, sxcut::kListNotFound, kBanner + "File not found\n"},
      {{"."}, sxcut::kListNotFound, kBanner + "File not found\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    const Outcome run = Cut(c.args);
    EXPECT_EQ(c.code, run.code);
    EXPECT_EQ(c.messages, run.messages);
  }
  EXPECT_TRUE(Files().empty());
}

TEST_F(Cutter, CopiesBodiesLargerThanOneBlock) {
  std::string body(200 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 251);
  Put("big.sx", Picture(body));
  Put("list.txt", "out.bin\nbig.sx\nbig.sx\n");
  EXPECT_EQ(0, Cut({"list.txt"}).code);
  EXPECT_EQ(body + body, Get("out.bin"));
}

TEST_F(Cutter, ReplacedOutputKeepsItsPermissions) {
  Put("out.bin", "old");
  fs::permissions("out.bin", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Put("a.sx", kA);
  Put("list.txt", "out.bin\na.sx\n");
  EXPECT_EQ(0, Cut({"list.txt"}).code);
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
            fs::status("out.bin").permissions());
}

// Special files made in the test's folder. A device needs root; false
// without it.
bool MakeDevice(const std::string& path) {
  // The numbers of /dev/full: a write fails, a read gives zeros.
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(0, ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  ::close(fd);
}

// Replacing a device by a plain file (as root), or opening a FIFO to look
// at it, must not happen: such an output ("special", made by the caller) is
// refused before anything is written, and stays what it was.
class SpecialOutput : public Cutter {
 protected:
  static void ExpectRefusedOutput(const std::string& kind, fs::file_type type) {
    Put("a.sx", kA);
    Put("list.txt", "special\na.sx\n");
    const Outcome run = Cut({"list.txt"});
    EXPECT_EQ(sxcut::kOutputRefused, run.code);
    EXPECT_EQ(kBanner + "Output file special is " + kind + ": sxcut writes only to regular files\n", run.messages);
    EXPECT_EQ(type, fs::symlink_status("special").type());
    EXPECT_EQ((std::set<std::string>{"a.sx", "list.txt"}), Files());
  }
};

TEST_F(SpecialOutput, RefusesAFifoOrASocketAsOutput) {
  {
    SCOPED_TRACE("a FIFO");
    ASSERT_EQ(0, ::mkfifo("special", 0666));
    ExpectRefusedOutput("a FIFO", fs::file_type::fifo);
  }
  fs::remove("special");
  {
    SCOPED_TRACE("a socket");
    MakeSocket("special");
    ExpectRefusedOutput("a socket", fs::file_type::socket);
  }
}

TEST_F(SpecialOutput, RefusesADeviceAsOutput) {
  if (!MakeDevice("special")) GTEST_SKIP() << "making a device node needs root";
  ExpectRefusedOutput("a device", fs::file_type::character);
}

// A link is written through: the file it leads to gets the bodies, the link
// stays. A link to something that is not a regular file is refused.
TEST_F(Cutter, WritesThroughASymbolicLink) {
  Put("a.sx", kA);
  Put("real/target.bin", "old");
  fs::create_symlink("real/target.bin", "out.bin");
  fs::create_symlink("real/new.bin", "dangling.bin");
  Put("list.txt", "out.bin\na.sx\n");
  EXPECT_EQ(0, Cut({"list.txt"}).code);
  EXPECT_TRUE(fs::is_symlink("out.bin"));
  EXPECT_EQ(kA.substr(9), Get("real/target.bin"));

  Put("list.txt", "dangling.bin\na.sx\n");
  EXPECT_EQ(0, Cut({"list.txt"}).code);
  EXPECT_TRUE(fs::is_symlink("dangling.bin"));
  EXPECT_EQ(kA.substr(9), Get("real/new.bin"));

  // The link's target named as a picture is the output itself.
  Put("list.txt", "out.bin\nreal\\target.bin\n");
  EXPECT_EQ(sxcut::kOutputListed, Cut({"list.txt"}).code);
  EXPECT_EQ(kA.substr(9), Get("real/target.bin"));

  // Root could rename over /dev/null itself; it gets a device of its own.
  const std::string device = ::geteuid() == 0 ? (MakeDevice("real/full") ? "real/full" : "") : "/dev/null";
  ASSERT_FALSE(device.empty());
  fs::create_symlink(device[0] == '/' ? device : "real/full", "device.bin");
  Put("list.txt", "device.bin\na.sx\n");
  const Outcome run = Cut({"list.txt"});
  EXPECT_EQ(sxcut::kOutputRefused, run.code);
  EXPECT_EQ(kBanner + "Output file device.bin is a device: sxcut writes only to regular files\n", run.messages);
  EXPECT_TRUE(fs::is_symlink("device.bin"));
  EXPECT_TRUE(fs::is_character_file(device));
  EXPECT_EQ((std::set<std::string>{"a.sx", "list.txt", "real/new.bin", "real/target.bin"}), Files());
}

// A full disk, made by a limit on the size of the files this process
// writes: the earlier output stays whole and no temporary file is left.
TEST_F(Cutter, AFullDiskKeepsTheEarlierOutput) {
  Put("out.bin", "earlier output");
  Put("a.sx", Picture(std::string(600 * 1024, 'a')));
  Put("list.txt", "out.bin\na.sx\n");
  rlimit old;
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old));
  rlimit small = old;
  small.rlim_cur = 300 * 1024;
  // Past the limit a write fails with EFBIG instead of ending the process.
  const sighandler_t old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
  const Outcome run = Cut({"list.txt"});
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(dos::kDiskWriteError, run.code);
  EXPECT_EQ("earlier output", Get("out.bin"));
  EXPECT_EQ((std::set<std::string>{"a.sx", "list.txt", "out.bin"}), Files());
}

}  // namespace
