/*
 * Runs real programs, mostly short /bin/sh scripts, and checks what Run, Child and FindProgram
 * make of them: output, exit codes, reasons for failure, and that no process is left behind. Shell
 * wraps Run for scripts, and Within adds a time limit to it. Processes that the tests did not
 * start themselves are known only by the number a script prints; Running and Ends follow them
 * through /proc.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace {

// Whether process `pid` still runs; a zombie waiting for its parent has
// ended.
bool Running(pid_t pid) {
  // The line reads like "42 (name) S 1 ...". The name may itself hold a ')', so the last one is
  // taken, and the state letter stands two characters after it.
  const std::string stat = vexel_test::ReadText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Waits (up to five seconds) for `pid` to end: the kill is sent, but the
// process goes when the kernel has delivered it.
bool Ends(pid_t pid) {
  // 500 steps of 10 ms make the five seconds.
  for (int i = 0; i < 500 && Running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !Running(pid);
}

process::RunLimits Within(double seconds) {
  process::RunLimits limits;
  limits.seconds = seconds;
  return limits;
}

process::RunOutcome Shell(const std::string& script, const process::RunLimits& limits = {},
                          const process::StartOptions& options = {}) {
  return process::Run("/bin/sh", {"-c", script}, limits, options);
}

TEST(ProcessRun, CollectsOutputAndErrorInOrderAndTheExitCode) {
  // The codes cover both ways to end: "exit 3" gives 3, while a shell that sends itself SIGTERM
  // (15) gives 143.
  const struct {
    const char* script;
    int code;
    const char* output;
  } kCases[] = {
      {"echo out; echo err >&2; echo out2", 0, "out\nerr\nout2\n"},
      {"echo failing; exit 3", 3, "failing\n"},
      {"kill -TERM $$", 128 + SIGTERM, ""},
      // Standard input is /dev/null: a program reading it ends at once.
      {"cat; echo \"read $?\"", 0, "read 0\n"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.script);
    const process::RunOutcome r = Shell(k.script, Within(20));
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.code, k.code);
    EXPECT_EQ(r.output, k.output);
    EXPECT_FALSE(r.timed_out);
  }
  // Arguments reach the program as they are, shell characters and all.
  const process::RunOutcome r = process::Run("/bin/echo", {";rm -rf x", "$HOME", "a b"});
  // echo joins its arguments with single spaces. A shell in between would have expanded $HOME and
  // taken the semicolon as the end of a command.
  EXPECT_EQ(r.output, ";rm -rf x $HOME a b\n");
}

TEST(ProcessRun, ExtraVariablesReplaceInheritedOnes) {
  ::setenv("VEXEL_PROCESS_TEST", "inherited", 1);
  process::StartOptions options;
  options.extra_env = {"VEXEL_PROCESS_TEST=given", "VEXEL_OTHER=new"};
  const process::RunOutcome r =
      Shell("env | grep -c '^VEXEL_PROCESS_TEST='; echo \"$VEXEL_PROCESS_TEST $VEXEL_OTHER\"", {}, options);
  ::unsetenv("VEXEL_PROCESS_TEST");
  // The count of 1 shows that the given value took the place of the inherited one and did not join
  // it.
  EXPECT_EQ(r.output, "1\ngiven new\n");
}

// A confined program reads the system's programs, what it was given and
// its own folder, nothing else; its files stay within their bound.
TEST(ProcessRun, AConfinedProgramReachesOnlyItsFilesWithinItsBounds) {
  vexel_test::ScratchFolder scratch;
  const std::string given = scratch.path().string() + "/given", own = scratch.path().string() + "/own",
                    other = scratch.path().string() + "/other";
  // The folder must exist before the run, because a path that cannot be opened gets no rule.
  ASSERT_EQ(0, ::mkdir(own.c_str(), 0700));
  vexel_test::WriteText(given, "given\n");
  vexel_test::WriteText(other, "other\n");
  process::StartOptions options;
  options.confine_files = true;
  options.readable = {given};
  options.writable = {own};
  // The script tries to write 8192 bytes, twice the bound, so head is ended by SIGXFSZ and the
  // shell shows that as 128 plus the signal's number.
  options.file_bytes = 4096;
  const process::RunOutcome r =
      Shell("cat " + given + "; echo made >" + own + "/f && cat " + own + "/f; cat " + other +
                " >/dev/null 2>&1 || echo refused; yes | head -c 8192 >" + own + "/big; echo \"big $?\"",
            Within(20), options);
  ASSERT_TRUE(r.started) << r.error;
  // Checked only after the run: even where files cannot be confined, the program has to start.
  if (!process::FilesConfinable()) {
    GTEST_SKIP() << "this kernel has no Landlock: files are not confined (" << r.output << ")";
  }
  // Searching backwards from position 0 can match only at the very beginning, so this tests a
  // prefix.
  EXPECT_EQ(0u, r.output.rfind("given\nmade\nrefused\n", 0)) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("big " + std::to_string(128 + SIGXFSZ) + "\n")) << r.output;
}

TEST(ProcessRun, ProgramsThatCannotStartSayWhy) {
  vexel_test::ScratchFolder folder;
  const std::string plain = folder / "plain";
  vexel_test::WriteText(plain, "#!/bin/sh\necho ran\n");
  // The first name fails in the search of PATH. The others hold a slash, skip the search and fail
  // in exec: one is missing, one lacks the execute bit, one is a folder.
  const struct {
    std::string program;
    const char* error;
  } kCases[] = {
      {"vexel-no-such-program", "No such file or directory"},
      {folder / "missing", "No such file or directory"},
      {plain, "Permission denied"},
      {folder.path().string(), "Permission denied"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.program);
    const process::RunOutcome r = process::Run(k.program, {});
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, k.error);
    EXPECT_EQ(r.code, -1);
  }
  // Run passes on only the message; Child itself shows the error number and the step.
  process::Child child;
  process::StartFailure failure;
  EXPECT_FALSE(child.Start(plain, {}, {}, &failure));
  EXPECT_FALSE(child.started());
  EXPECT_EQ(failure.number, EACCES);
  EXPECT_STREQ(failure.step, "exec");
}

TEST(ProcessRun, TheTimeLimitEndsTheWholeGroup) {
  // The shell's child writes its number, then both wait far past the limit.
  const process::RunOutcome r = Shell("sleep 30 & echo $!; wait", Within(0.3));
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.code, 128 + SIGKILL);
  ASSERT_FALSE(r.output.empty());
  // atoi stops at the line end after the printed number.
  EXPECT_TRUE(Ends(std::atoi(r.output.c_str())));
}

TEST(ProcessRun, NothingTheProgramStartedOutlivesIt) {
  // The shell ends at once; what it left in the background lets go of the
  // output, so only the group shows it.
  const process::RunOutcome r = Shell("sleep 30 >/dev/null 2>&1 & echo $!", Within(20));
  // The shell's own code survives, since Wait kills the rest of the group only after the shell has
  // ended.
  EXPECT_EQ(r.code, 0);
  EXPECT_FALSE(r.timed_out);
  ASSERT_FALSE(r.output.empty());
  EXPECT_TRUE(Ends(std::atoi(r.output.c_str())));
}

TEST(ProcessRun, CancellingStopsTheProgramEvenWhenItIgnoresTheRequest) {
  const struct {
    const char* script;
    int code;
  } kCases[] = {
      {"echo started; sleep 30", 128 + SIGTERM},
      {"trap '' TERM; echo started; sleep 30", 128 + SIGKILL},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.script);
    bool seen_output = false;
    std::string output;
    process::RunLimits limits = Within(20);
    // Cancelling waits for the first output, so the trap is surely set before SIGTERM arrives. Run
    // calls both functions from its own loop, in this thread, so a plain bool will do.
    limits.cancelled = [&] { return seen_output; };
    limits.on_output = [&](std::string_view piece) {
      output += piece;
      seen_output = true;
    };
    const process::RunOutcome r = Shell(k.script, limits);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.code, k.code);
    EXPECT_EQ(output, "started\n");
    EXPECT_EQ(r.output, "");
  }
}

TEST(ProcessRun, AProgramOnTheTerminalStaysInTheCallersGroup) {
  vexel_test::ScratchFolder folder;
  process::StartOptions options;
  options.use_terminal = true;
  // The group of a program of its own, then of one on the terminal.
  const std::string script = "cut -d' ' -f5 /proc/$$/stat >'" + folder / "group" + "'";
  const process::RunOutcome own = Shell(script);
  // Read now, because the second run overwrites the file.
  const std::string own_group = vexel_test::ReadText(folder / "group");
  const process::RunOutcome shared = Shell(script, {}, options);
  EXPECT_EQ(own.code, 0);
  EXPECT_EQ(shared.code, 0);
  // The file's text ends with cut's newline, so the expected number gets one too.
  EXPECT_NE(own_group, std::to_string(::getpgrp()) + "\n");
  EXPECT_EQ(vexel_test::ReadText(folder / "group"), std::to_string(::getpgrp()) + "\n");
}

TEST(ProcessChild, AForkedBodyReportsThroughItsOutputAndExitCode) {
  process::Child child;
  process::StartFailure failure;
  ASSERT_TRUE(child.Fork(
      [](int output) {
        // A group of its own, apart from the parent's.
        const std::string text = ::getpgrp() == ::getpid() ? "own group" : "parent's group";
        // 7 tells a complete write apart from a failed one, which ends with 1.
        return ::write(output, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 7 : 1;
      },
      {}, &failure))
      << failure.step;
  std::string bytes;
  while (child.ReadOutput(5000, &bytes) != process::Child::Output::kEnd) {
  }
  EXPECT_EQ(bytes, "own group");
  EXPECT_EQ(child.Wait(), 7);
  // The child is already reaped; the second call has to answer from the stored code.
  EXPECT_EQ(child.Wait(), 7);
  EXPECT_EQ(child.end_signal(), 0);
}

TEST(ProcessChild, EndingTheObjectEndsTheChild) {
  pid_t pid = 0;
  {
    process::Child child;
    process::StartFailure failure;
    ASSERT_TRUE(child.Start("sleep", {"30"}, {}, &failure)) << failure.step;
    pid = child.pid();
    // Both objects are destroyed at the end of this block. The emptied one must leave the child
    // alone, and the new owner must end it.
    process::Child moved = std::move(child);
    EXPECT_FALSE(child.started());
    EXPECT_TRUE(Running(pid));
  }
  // No waiting with Ends is needed: the destructor returns only after the child has been reaped.
  EXPECT_FALSE(Running(pid));

  process::Child child;
  process::StartFailure failure;
  ASSERT_TRUE(child.Start("sleep", {"30"}, {}, &failure)) << failure.step;
  // Start returned after exec, so the signal meets sleep itself and not the copy of this test
  // before it.
  child.KillGroup(SIGTERM);
  EXPECT_EQ(child.Wait(), 128 + SIGTERM);
  EXPECT_EQ(child.end_signal(), SIGTERM);
}

TEST(ProcessFind, FindsExecutableFilesInThePathOnly) {
  vexel_test::ScratchFolder folder({"first", "second"});
  vexel_test::WriteText(folder / "first/tool", "");  // not executable: skipped
  vexel_test::WriteText(folder / "second/tool", "");
  ::chmod((folder / "second/tool").c_str(), 0755);
  ::mkdir((folder / "first/dir").c_str(), 0755);
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (folder / "first" + ":" + folder / "second").c_str(), 1);
  // The search passes over first/tool, which lacks the execute bit, and goes on to the next
  // folder.
  EXPECT_EQ(process::FindProgram("tool"), folder / "second/tool");
  // The folder first/dir has its execute bits set but is no regular file.
  EXPECT_EQ(process::FindProgram("dir"), "");
  EXPECT_EQ(process::FindProgram("absent"), "");
  // A name with a slash comes back as it is, whether or not such a file exists.
  EXPECT_EQ(process::FindProgram("./tool"), "./tool");
  EXPECT_EQ(process::FindProgram(""), "");
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
