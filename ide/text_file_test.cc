/*
 * Checks loading and saving against real files, each test in a scratch folder of its own. The load
 * tests write bytes, load them into a LineStore and compare the lines and the reported properties;
 * the save tests look at the bytes on disk and at the folder's entries. The failure tests bring
 * about real system errors through limits, mounts and permissions, and expect the old file whole.
 * Those that must change mounts or the user do so in a forked child, which answers through its
 * exit status, where 77 means that the system does not allow the test.
 */
#include "ide/text_file.h"
#include "tests/test_support.h"

#include <dirent.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ide {
namespace {

using vexel_test::ReadText;
using vexel_test::WriteText;

using Lines = std::vector<std::string>;

// Takes the store's lines as a vector, so that one comparison covers both their number and their
// text.
Lines Text(const LineStore& s) {
  Lines lines;
  for (int i = 0; i <= s.last_line(); ++i) lines.push_back(s.Line(i));
  return lines;
}

class TextFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_ / name; }
  void Put(const std::string& name, const std::string& bytes) const { WriteText(Path(name), bytes); }
  std::string Get(const std::string& name) const { return ReadText(Path(name)); }
  // Names that start with a dot are listed too, so a temporary file left by ReplaceFile would show
  // up. The order is whatever readdir gives, so a test that expects several entries would have to
  // sort them.
  Lines Entries() const {
    Lines names;
    DIR* d = ::opendir(dir_.c_str());
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    return names;
  }
  const vexel_test::ScratchFolder folder_;
  // Made from folder_, so it must stay declared after it: members are initialized in the order of
  // their declaration.
  const std::string dir_ = folder_.path().string();
};

TEST_F(TextFileTest, LoadsLines) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
    bool utf8;
    LineEnd end = LineEnd::kCrLf;
    int tab_lines = 0;
  };
  // In the Tab case "ab" ends at column 2 and gets 6 blanks, while "12345678" ends on a stop and
  // gets 8. In the UTF-8 case the two bytes of the first character take one column, so 7 blanks
  // follow. tab_lines counts lines, not Tabs: ten Tabs in one line count as 1.
  const Case kCases[] = {
      {"CR LF", "a\r\nbc\r\n", {"a", "bc"}, true},
      {"no line break at the end", "a\r\nbc", {"a", "bc"}, true},
      {"bare line feeds", "a\nbc\n", {"a", "bc"}, true, LineEnd::kLf},
      {"one CR LF among line feeds keeps CR LF", "a\nb\r\nc\n", {"a", "b", "c"}, true},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}, true},
      {"^Z and what follows it are text",
       "a\r\n\x1a"
       "junk\r\n",
       {"a", "\x1ajunk"},
       true},
      {"a ^Z inside a line",
       "a\x1a"
       "b\n",
       {"a\x1a"
        "b"},
       true,
       LineEnd::kLf},
      {"an empty file is one empty line", "", {""}, true},
      {"a line of 102 is held whole", std::string(102, 'q') + "\r\nz\r\n", {std::string(102, 'q'), "z"}, true},
      {"a line as long as a line holds", std::string(kLineLength, 'r') + "\r\n", {std::string(kLineLength, 'r')}, true},
      {"UTF-8 text", "caf\xc3\xa9\r\n", {"caf\xc3\xa9"}, true},
      {"code page 437 bytes that are no UTF-8", "caf\x82\r\n", {"caf\x82"}, false},
      {"a cut UTF-8 character is no UTF-8", "caf\xc3\r\n", {"caf\xc3"}, false},
      {"Tabs become blanks up to the stops",
       "\tx\r\nab\tc\r\n12345678\t;\r\n",
       {"        x", "ab      c", "12345678        ;"},
       true,
       LineEnd::kCrLf,
       3},
      {"Tab stops count UTF-8 characters", "\xc3\xa9\tx\n", {"\xc3\xa9       x"}, true, LineEnd::kLf, 1},
      {"Tabs that reach past 80 characters",
       std::string(10, '\t') + "z\n",
       {std::string(80, ' ') + "z"},
       true,
       LineEnd::kLf,
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("t.pas", c.bytes);
    LineStore store;
    const LoadResult r = LoadText(Path("t.pas"), store);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Text(store), c.lines);
    EXPECT_EQ(r.utf8, c.utf8);
    EXPECT_FALSE(r.too_many_lines);
    EXPECT_EQ(r.line_end, c.end);
    EXPECT_EQ(r.tab_lines, c.tab_lines);
  }
}

// A line longer than the store holds is never cut: the file is not
// opened, and the text there stays as it was.
TEST_F(TextFileTest, RefusesAFileWithALineTooLongToHold) {
  // One byte over the limit, and on the second line, so that the number reported can be told from
  // a default or a 0-based one.
  Put("t.pas", "a\r\n" + std::string(kLineLength + 1, 'x') + "\r\nb\r\n");
  LineStore store;
  store.Assign({"kept"});
  const LoadResult r = LoadText(Path("t.pas"), store);
  EXPECT_FALSE(r.ok);
  // Error 0 together with ok false marks a refused line, as opposed to a file that could not be
  // read.
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.long_line, 2);
  EXPECT_EQ(Text(store), Lines{"kept"});
}

// Read-only is the file's permission, whoever runs the editor.
TEST_F(TextFileTest, SeesAReadOnlyFile) {
  Put("t.pas", "a\r\n");
  LineStore store;
  EXPECT_FALSE(LoadText(Path("t.pas"), store).read_only);
  ::chmod(Path("t.pas").c_str(), 0444);
  EXPECT_TRUE(LoadText(Path("t.pas"), store).read_only);
  EXPECT_TRUE(ReadOnly(Path("t.pas")));
  // A missing file is not read-only, so that a new name can be saved.
  EXPECT_FALSE(ReadOnly(Path("none.pas")));
}

// A file loaded and saved unchanged comes back byte for byte, in either
// kind of line end, with a ^Z and what followed it.
TEST_F(TextFileTest, LoadAndSaveGiveBackTheBytes) {
  // Among them are a last line without a break, and bytes that are not valid UTF-8 as a whole,
  // which must come through unchanged all the same.
  const std::string kFiles[] = {
      "program 'a';\r\nbegin\r\nend.\r\n",
      "program 'a';\nbegin\nend.\n",
      "program 'a';\r\nend.\r\n\x1a",
      "x\r\n\x1a"
      "after the mark\r\n",
      "caf\xc3\xa9 \x82 \xe2\x94\x80\r\n",
      std::string(300, 'L') + "\n",
  };
  for (const auto& bytes : kFiles) {
    SCOPED_TRACE(bytes);
    Put("t.pas", bytes);
    LineStore store;
    const LoadResult r = LoadText(Path("t.pas"), store);
    ASSERT_TRUE(r.ok);
    // The save uses the line end that the load found; with the default, the files with bare line
    // feeds would come back changed.
    const std::string saved = SavedBytes(store, r.line_end);
    // A last line without its break gets one; nothing is ever lost.
    EXPECT_EQ(saved.substr(0, bytes.size()), bytes);
    // The two extra bytes allow for the CR LF added to a last line that had none, as in the file
    // that ends with ^Z.
    EXPECT_LE(saved.size(), bytes.size() + 2);
  }
}

TEST_F(TextFileTest, StampSeesAnotherProgramsChange) {
  Put("t.pas", "a\r\n");
  LineStore store;
  const LoadResult r = LoadText(Path("t.pas"), store);
  EXPECT_TRUE(r.stamp.exists);
  EXPECT_EQ(StampOf(Path("t.pas")), r.stamp);
  // Written again with the same length in the same instant: the file is
  // replaced (another inode), as a second editor's save does.
  const SaveResult other = SaveText(Path("t.pas"), store);
  ASSERT_TRUE(other.ok);
  // The old file still holds its inode while the temporary one is created, so the two numbers
  // differ even if size and time agree.
  EXPECT_NE(StampOf(Path("t.pas")), r.stamp);
  EXPECT_EQ(StampOf(Path("t.pas")), other.stamp);
  ::unlink((dir_ + "/t.pas").c_str());
  EXPECT_FALSE(StampOf(Path("t.pas")).exists);
}

TEST_F(TextFileTest, LoadFindsNamesInAnyCase) {
  Put("hello.pas", "x\r\n");
  LineStore store;
  // The host's file system may tell capitals from small letters, so the DOS name has to be matched
  // to the existing entry.
  EXPECT_TRUE(LoadText(Path("HELLO.PAS"), store).ok);
  EXPECT_EQ(store.Line(0), "x");
}

TEST_F(TextFileTest, LoadTellsOfTooManyLines) {
  std::string bytes;
  // Two lines more than the store takes. Each line holds its own index, so the last one kept shows
  // where the load stopped.
  for (int i = 0; i < kMaxLines + 2; ++i) bytes += std::to_string(i) + "\r\n";
  Put("big.pas", bytes);
  LineStore store;
  const LoadResult r = LoadText(Path("big.pas"), store);
  // Too many lines are no failure: the first kMaxLines are loaded and the flag tells of the rest,
  // unlike a line that is too long.
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.too_many_lines);
  EXPECT_TRUE(r.cut());
  EXPECT_EQ(store.last_line(), kMaxLines - 1);
  // The text is the index of the last line kept, so this ties the test to a kMaxLines of 4001; a
  // change of the limit needs a change here.
  EXPECT_EQ(store.Line(kMaxLines - 1), "4000");
}

TEST_F(TextFileTest, FailedLoadKeepsTheText) {
  ::mkdir(Path("folder").c_str(), 0755);
  // The two names fail at different steps: the missing file cannot be opened, while the folder
  // opens and is turned away by the check for a regular file.
  for (const std::string name : {"missing.pas", "folder"}) {
    SCOPED_TRACE(name);
    LineStore store;
    store.Assign({"my", "work"});
    const LoadResult r = LoadText(Path(name), store);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error, 0);
    EXPECT_EQ(Text(store), (Lines{"my", "work"}));
  }
  LineStore store;
  // A load reports 2, file not found; a save turns the same system error into 3, path not found.
  EXPECT_EQ(LoadText(Path("missing.pas"), store).error, 2);
}

TEST_F(TextFileTest, SavesEveryLineWithCrLf) {
  LineStore store;
  store.Assign({"program 'p';", "", "end."});
  ASSERT_TRUE(SaveText(Path("p.pas"), store).ok);
  // The empty line in the middle has a break of its own, and so has the last line.
  EXPECT_EQ(Get("p.pas"), "program 'p';\r\n\r\nend.\r\n");
  EXPECT_EQ(Entries(), Lines{"p.pas"});  // no temporary file left behind
}

TEST_F(TextFileTest, SaveReplacesTheFileAndKeepsItsMode) {
  Put("p.pas", "old\r\n");
  ::chmod(Path("p.pas").c_str(), 0640);
  LineStore store;
  store.Assign({"new"});
  // Had the save made a second file named P.PAS, the list of entries below would show two names.
  ASSERT_TRUE(SaveText(Path("P.PAS"), store).ok);  // the existing spelling is kept
  EXPECT_EQ(Get("p.pas"), "new\r\n");
  struct stat st;
  ASSERT_EQ(::stat(Path("p.pas").c_str(), &st), 0);
  // 0640 is not what the usual umask of 022 gives a new file (0644), so it shows that the mode was
  // copied from the old one.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), Lines{"p.pas"});
}

TEST_F(TextFileTest, SaveThroughALinkKeepsTheLink) {
  Put("real.pas", "old\r\n");
  // The link's target is relative, so it has to be resolved from the link's folder and not from
  // the current one.
  ASSERT_EQ(::symlink("real.pas", Path("link.pas").c_str()), 0);
  LineStore store;
  store.Assign({"new"});
  ASSERT_TRUE(SaveText(Path("link.pas"), store).ok);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file either way.
  ASSERT_EQ(::lstat(Path("link.pas").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Get("real.pas"), "new\r\n");
}

TEST_F(TextFileTest, SaveOntoADeviceIsRefusedAndLeavesIt) {
  LineStore store;
  store.Assign({"text"});
  // The refusal has to come before any temporary file is made: run as root, a rename would put a
  // plain file in place of the device.
  const SaveResult r = SaveText("/dev/full", store);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, 5);
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(TextFileTest, SaveIntoAMissingFolderFails) {
  LineStore store;
  const SaveResult r = SaveText(Path("no/such/p.pas"), store);
  EXPECT_FALSE(r.ok);
  // Creating the temporary file is what fails here, and WriteError makes "path not found" of it.
  EXPECT_EQ(r.error, 3);
}

// A full disk, played by the file size limit: writing past it fails as a
// full disk does.
TEST_F(TextFileTest, FullDiskLeavesTheOldFileWhole) {
  const std::string old = "program 'old';\r\nend.\r\n";
  Put("p.pas", old);
  LineStore store;
  Lines many;
  // 2000 lines of 72 bytes with their breaks make 144000 bytes, far beyond the limit of 4096 set
  // below.
  for (int i = 0; i < 2000; ++i) many.push_back(std::string(70, 'x'));
  store.Assign(many);

  struct rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Passing the limit sends SIGXFSZ, which would end the process; once it is ignored, write()
  // returns an error instead.
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, so the process can raise it again without privilege. Limit and
  // signal are put back before the checks, so that they do not affect anything written later.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const SaveResult r = SaveText(Path("p.pas"), store);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, 101);
  EXPECT_EQ(Get("p.pas"), old);
  // The half-written temporary file must be gone as well.
  EXPECT_EQ(Entries(), Lines{"p.pas"});
}

// A real full disk and a read-only folder: a tiny file system of its own,
// mounted in a private mount namespace of a child process.
TEST_F(TextFileTest, FullAndReadOnlyFileSystemsLeaveTheOldFileWhole) {
  const std::string mnt = Path("mnt");
  ASSERT_EQ(::mkdir(mnt.c_str(), 0755), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A mount namespace alone needs privilege; the second try takes a user namespace along, which
    // many systems grant to ordinary users. The child leaves through _exit throughout, so the
    // fixture's destructor does not remove the folder that the parent still uses.
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
    // Makes the mounts private first, so that the one below does not spread to the namespace
    // outside.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=16k") != 0) ::_exit(77);
    const std::string file = mnt + "/p.pas";
    const std::string old = "old text\r\n";
    WriteText(file, old);
    // True when the old bytes are there and p.pas is the only entry. Of the names with a leading
    // dot only those that go on with p are counted, which leaves out "." and ".." but catches a
    // leftover ".p.pas." file.
    auto whole = [&] {
      DIR* d = ::opendir(mnt.c_str());
      int n = 0;
      while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.' || e->d_name[1] == 'p';
      ::closedir(d);
      return ReadText(file) == old && n == 1;
    };
    LineStore store;
    // 1000 lines of 62 bytes with their breaks make 62000 bytes, more than the 16 KB of the file
    // system.
    Lines many(1000, std::string(60, 'y'));
    store.Assign(many);
    SaveResult r = SaveText(file, store);
    if (r.ok || r.error != 101 || !whole()) ::_exit(1);
    // Remounting keeps the contents, so the same old file serves for the second half.
    if (::mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) ::_exit(77);
    store.Assign({"short"});
    r = SaveText(file, store);
    // On a read-only file system the temporary file cannot even be created, which is reported as
    // 5, access denied.
    if (r.ok || r.error != 5 || !whole()) ::_exit(2);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // The status is compared with 77 before the check for 0, so a system without such namespaces
  // skips the test and does not fail it.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: full disk, 2: read-only file system";
}

// A folder without write permission is read-only to its users. Root writes
// into any folder, so as root the save runs in a child that has become the
// unprivileged user nobody.
TEST_F(TextFileTest, ReadOnlyFolderLeavesTheOldFileWhole) {
  Put("p.pas", "old\r\n");
  ::chmod(dir_.c_str(), 0555);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    // The groups go first and the user last: once the process has given up root, it may no longer
    // change its groups.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(77);
    LineStore store;
    store.Assign({"new"});
    // Replacing a file needs write permission on the folder, for the temporary file and the
    // rename, whatever the mode of p.pas itself.
    const SaveResult r = SaveText(Path("p.pas"), store);
    ::_exit(r.ok ? 1 : r.error != 5 ? 2 : 0);
  }
  int status = 0;
  // The parent waits for the child before it gives the folder its write permission back, or the
  // save could succeed; the permission must return so that the folder can be emptied and removed
  // at the end.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::chmod(dir_.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "could not become the user nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved into a read-only folder, 2: not I/O error 5";
  EXPECT_EQ(Get("p.pas"), "old\r\n");
}

}  // namespace
}  // namespace ide
