#include "ide/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/build_script.h"
#include "ide/receive_text.h"
#include "ide/send_text.h"
#include "link/tifile.h"
#include "link/virtual_cable.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "tests/test_support.h"

namespace ide {
namespace {

using vexel_test::ReadText;
using vexel_test::WriteText;

using keys::Char;
using keys::Extended;

constexpr keys::Key kF1 = Extended(0x3B), kF2 = Extended(0x3C), kF3 = Extended(0x3D), kF4 = Extended(0x3E),
                    kF7 = Extended(0x41), kF8 = Extended(0x42), kF9 = Extended(0x43), kF10 = Extended(0x44),
                    kDown = Extended(0x50), kEnterKey = Char(13), kEscKey = Char(27);

// Row `y` from column `x` on, `n` cells, as text.
std::string Cells(const screen::ScreenBuffer& b, int x, int y, int n) { return screen::RowText(b, y).substr(x - 1, n); }

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.set_backend(&keys_);
    options_.kit_bin = dir_ + "/BIN";
  }
  void Put(const std::string& name, const std::string& bytes) { WriteText(name, bytes); }
  void Program(const std::string& name, const std::string& body) {
    const std::string path = dir_ + "/BIN/" + name;
    WriteText(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
  }
  void Type(const std::string& text) {
    for (char c : text) Keys({Char(static_cast<std::uint8_t>(c))});
  }
  void Keys(std::initializer_list<keys::Key> keys) {
    for (auto k : keys) {
      keys_.PushKey(k);
      ++pushed_;
    }
  }
  // Keys as a terminal sends them, through the screen layer's decoder.
  void Input(std::string_view bytes) {
    for (const auto& k : keys::Decoder::DecodeAll(bytes)) Keys({k});
  }
  // Takes a copy of the screen as it stands when the program reads the
  // next key of the script (the first one pushed after this call).
  void SnapHere(screen::ScreenBuffer* into) {
    snaps_.push_back({pushed_, into});
    keys_.on_read_key = [this](const crt::TextScreen& s) {
      const std::size_t consumed = pushed_ - keys_.pending_keys();
      for (auto& [at, where] : snaps_) {
        if (consumed == at) *where = s.buffer();
      }
    };
  }
  int Run(std::vector<std::string> args = {}) {
    env_ = std::make_unique<Environment>(screen_, options_);
    return env_->Run(args);
  }
  const screen::ScreenBuffer& Shown() const { return keys_.shown(); }

  const vexel_test::ScratchFolder folder_{{"BIN", "WORK"}};
  const vexel_test::CurrentFolder here_{folder_.path() / "WORK"};
  const std::string dir_ = folder_.path().string();
  crt::HeadlessBackend keys_;
  crt::TextScreen screen_;
  Options options_;
  std::unique_ptr<Environment> env_;
  std::size_t pushed_ = 0;
  std::vector<std::pair<std::size_t, screen::ScreenBuffer*>> snaps_;
};

TEST_F(EnvironmentTest, StartsOnTheTemplateWithTheLayout) {
  Put("PREDEF.PAS", "program 'x';\r\nbegin\r\nend.\r\n");
  options_.syntax_colours = false;  // the screen exactly as laid out, in the text's one colour
  Keys({kF10});
  EXPECT_EQ(Run(), 0);
  const auto& s = Shown();
  EXPECT_EQ(Cells(s, 1, 1, 39), " Vexel Pascal IDE 0.2  by ZOV Projects ");
  EXPECT_EQ(s.Attr(1, 1), 0x70);
  EXPECT_EQ(s.Attr(80, 1), 0x70);
  EXPECT_EQ(Cells(s, 2, 2, 25), " File: PREDEF.PAS        ");
  EXPECT_EQ(s.Attr(2, 2), 0xF1);
  EXPECT_EQ(s.Char(1, 2), 0xDB);  // the frame's solid bar
  EXPECT_EQ(s.Char(27, 2), 0xDB);
  EXPECT_EQ(Cells(s, 60, 2, 11), " Line: 1:1 ");
  EXPECT_EQ(s.Attr(60, 2), 0xF1);
  EXPECT_EQ(Cells(s, 2, 3, 14), "program 'x';  ");
  EXPECT_EQ(s.Attr(2, 3), 0x1F);
  EXPECT_EQ(s.Attr(79, 23), 0x1F);
  EXPECT_EQ(s.Char(1, 3), 0xC4);   // left edge
  EXPECT_EQ(s.Char(80, 3), 0xC2);  // right edge
  EXPECT_EQ(s.Char(1, 24), 0xC5);
  EXPECT_EQ(s.Attr(1, 25), 0x9F);
  EXPECT_EQ(s.Attr(80, 25), 0x9F);
  EXPECT_EQ(keys_.shown_cursor_x(), 2);
  EXPECT_EQ(keys_.shown_cursor_y(), 3);
  EXPECT_FALSE(screen_.Blink());
  EXPECT_TRUE(screen_.UserFontLoaded());
}

// Every row of the key table, typed as a terminal sends the keys: the view
// and the line label afterwards.
TEST_F(EnvironmentTest, KeyTableThroughTheTerminalDecoder) {
  const std::string kRight = "\x1b[C", kLeft = "\x1b[D", kUp = "\x1b[A", kDown = "\x1b[B", kHome = "\x1b[H",
                    kEnd = "\x1b[F", kPgUp = "\x1b[5~", kPgDn = "\x1b[6~", kDel = "\x1b[3~";
  auto times = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> rows;  // rows 3 on, trailing blanks removed
    std::string label;
  };
  const Case kCases[] = {
      {"characters", "ab", {"abbegin end", "x", "", "last", ""}, " Line: 1:3 "},
      {"Right", times(kRight, 4) + "Z", {"begiZn end", "x"}, " Line: 1:6 "},
      {"Right goes on past the view, which follows", times(kRight, 80), {""}, " Line: 1:81 "},
      {"Left", kRight + kRight + kLeft, {"begin end"}, " Line: 1:2 "},
      {"Left stops at 1", kLeft, {"begin end"}, " Line: 1:1 "},
      {"End", kEnd, {"begin end"}, " Line: 1:10 "},
      {"Home", kEnd + kHome, {"begin end"}, " Line: 1:1 "},
      {"Down", kDown + kDown, {"begin end", "x", "", "last"}, " Line: 3:1 "},
      {"Down stops on the last line", times(kDown, 9), {"begin end"}, " Line: 4:1 "},
      {"Up", kDown + kDown + kUp, {"begin end"}, " Line: 2:1 "},
      {"Enter splits at column 7", times(kRight, 6) + "\r", {"begin", "end", "x", "", "last", ""}, " Line: 2:1 "},
      {"Backspace", times(kRight, 3) + "\x7f", {"bein end"}, " Line: 1:3 "},
      {"Backspace at column 1", "\x7f", {"begin end"}, " Line: 1:1 "},
      {"Del", kDel, {"egin end"}, " Line: 1:1 "},
      {"Del on an empty middle line", kDown + kDown + kDel, {"begin end", "x", "last", ""}, " Line: 3:1 "},
      {"Del on the last line's end", kPgDn + kEnd + kDel, {"last", ""}, " Line: 4:5 "},
      {"PgDn near the end", kDown + kPgDn, {"last", "", ""}, " Line: 4:1 "},
      {"PgUp", kPgDn + kPgUp, {"begin end", "x"}, " Line: 1:1 "},
      {"braces, bar and tilde", "{|}~", {"{|}~begin end", "x"}, " Line: 1:5 "},
      {"a pasted comment arrives whole", "{ comment }", {"{ comment }begin end"}, " Line: 1:12 "},
      {"Tab", "\t", {"        begin end"}, " Line: 1:9 "},
      {"Backspace at column 1 joins", kDown + "\x7f", {"begin endx", "", "last", ""}, " Line: 1:10 "},
      {"Del at the end joins", kEnd + kDel, {"begin endx", "", "last", ""}, " Line: 1:10 "},
      {"Ctrl+Z takes back, Ctrl+Y gives again", "ab\x1a", {"begin end"}, " Line: 1:1 "},
      {"Ctrl+Y", "ab\x1a\x19", {"abbegin end"}, " Line: 1:3 "},
      {"Ctrl+End", "\x1b[1;5F", {"begin end"}, " Line: 4:5 "},
      {"Ctrl+Home", kDown + kEnd + "\x1b[1;5H", {"begin end"}, " Line: 1:1 "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("t.pas", "begin end\r\nx\r\n\r\nlast\r\n");
    Input(c.input);
    screen::ScreenBuffer after;
    SnapHere(&after);
    Input("\x1b[21~");  // F10
    Keys({Char('N')});  // in case the text changed
    Run({"t"});
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      std::string row = Cells(after, 2, 3 + static_cast<int>(i), 78);
      row.erase(row.find_last_not_of(' ') + 1);
      EXPECT_EQ(row, c.rows[i]) << "row " << i + 3;
    }
    EXPECT_EQ(Cells(after, 60, 2, static_cast<int>(c.label.size())), c.label);
    while (keys_.pending_keys() > 0) keys_.ReadKey();
  }
}

TEST_F(EnvironmentTest, ArgumentNamesAPascalSource) {
  Put("test.pas", "x\r\n");
  Keys({kF10});
  EXPECT_EQ(Run({"test"}), 0);
  EXPECT_EQ(env_->file_name(), "TEST.PAS");
  EXPECT_EQ(Cells(Shown(), 2, 2, 23), " File: TEST.PAS        ");
  EXPECT_EQ(Cells(Shown(), 2, 3, 1), "x");
}

// A name that does not exist yet opens a new text under that name; it is
// written only when saved.
TEST_F(EnvironmentTest, NewNameOpensANewText) {
  struct Case {
    const char* name;
    bool local_template, kit_template;
    std::string first_row, message;
  };
  const Case kCases[] = {
      {"from the template of the folder", true, false, "program 'local';",
       " New file NEWPROG.PAS, started from the template; F2 saves it"},
      {"from the kit's template", false, true, "program 'kit';",
       " New file NEWPROG.PAS, started from the template; F2 saves it"},
      {"empty without a template", false, false, "", " New file NEWPROG.PAS; F2 saves it"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ::unlink("PREDEF.PAS");
    if (c.local_template) Put("PREDEF.PAS", "program 'local';\r\n");
    options_.template_file.clear();
    if (c.kit_template) {
      WriteText(dir_ + "/BIN/PREDEF.PAS", "program 'kit';\r\n");
      options_.template_file = dir_ + "/BIN/PREDEF.PAS";
    }
    screen::ScreenBuffer start, question;
    SnapHere(&start);
    Keys({kF10});
    SnapHere(&question);
    Keys({Char('N')});
    EXPECT_EQ(Run({"newprog"}), 0);
    EXPECT_EQ(env_->file_name(), "NEWPROG.PAS");
    EXPECT_EQ(Cells(start, 2, 2, 26), " File: NEWPROG.PAS        ");
    EXPECT_EQ(Cells(start, 2, 3, static_cast<int>(c.first_row.size())), c.first_row);
    EXPECT_EQ(screen::RowText(start, 25).substr(0, c.message.size()), c.message);
    EXPECT_EQ(Cells(start, 50, 2, 9), " Changed ");
    EXPECT_EQ(Cells(question, 21, 5, 16), " Unsaved changes");  // it exists only here
    EXPECT_EQ(::access("NEWPROG.PAS", F_OK), -1);
    EXPECT_EQ(::access("newprog.pas", F_OK), -1);
    snaps_.clear();
  }
  // A folder that does not exist is no new name: the start ends, as before.
  EXPECT_EQ(Run({"no/such/x"}), 3);
  EXPECT_EQ(env_->farewell(), " Error 3: path not found: NO/SUCH/X.PAS");
}

TEST_F(EnvironmentTest, TypedProgramIsSavedWithF2) {
  Put("hello.pas", "");
  Type("program 'hello';");
  Keys({kEnterKey});
  Type("begin end.");
  Keys({kF2, kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(ReadText("hello.pas"), "program 'hello';\r\nbegin end.\r\n");
  EXPECT_EQ(Cells(Shown(), 60, 2, 11), " Line: 2:11");
}

TEST_F(EnvironmentTest, TemplateIsSavedUnderANewName) {
  const std::string predef = "program 'new';\r\n";
  Put("PREDEF.PAS", predef);
  screen::ScreenBuffer dialog;
  Type("x");
  Keys({kF2});
  Type("mine");
  SnapHere(&dialog);  // before the Enter of the answer
  Keys({kEnterKey, kF10});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadText("PREDEF.PAS"), predef);
  EXPECT_EQ(ReadText("mine.PAS"), "xprogram 'new';\r\n");
  EXPECT_EQ(env_->file_name(), "mine.PAS");
  // The file label is cleared to its full width before the new name.
  EXPECT_EQ(Cells(Shown(), 2, 2, 22), " File: mine.PAS       ");
  EXPECT_EQ(Shown().Char(25, 2), 0xDB);
  EXPECT_EQ(Cells(dialog, 21, 5, 11), " Save as...");
  EXPECT_EQ(dialog.Attr(21, 5), 0xF1);
  EXPECT_EQ(Cells(dialog, 21, 6, 10), " Filename?");
  EXPECT_EQ(Cells(dialog, 21, 8, 4), "mine");
  EXPECT_EQ(dialog.Attr(21, 8), 0x2F);
}

TEST_F(EnvironmentTest, SaveAsOverAnotherFileAsksFirst) {
  Put("PREDEF.PAS", "t\r\n");
  Put("other.pas", "keep me\r\n");
  Type("x");
  Keys({kF2});
  Type("other");
  Keys({kEnterKey, Char('n')});  // not over other.pas
  Keys({kF2});
  Type("other");
  Keys({kEnterKey, Char('y'), kF10});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(keys_.pending_keys(), 0u);
  EXPECT_EQ(ReadText("other.pas"), "xt\r\n");
  EXPECT_EQ(ReadText("PREDEF.PAS"), "t\r\n");
}

TEST_F(EnvironmentTest, TemplateSaveWithAnEmptyAnswerSavesNothing) {
  Put("PREDEF.PAS", "t\r\n");
  Type("y");
  Keys({kF2, kEnterKey, kF10, Char('N')});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadText("PREDEF.PAS"), "t\r\n");
  EXPECT_EQ(env_->file_name(), "PREDEF.PAS");
}

TEST_F(EnvironmentTest, UnsavedChangesAreOfferedBeforeLeaving) {
  struct Case {
    const char* name;
    std::vector<keys::Key> answer;
    int exit;
    std::string file;
  };
  const Case kCases[] = {
      {"N leaves without saving", {Char('n')}, 0, "a\r\n"},
      {"Y saves and leaves", {Char('Y')}, 0, "Za\r\n"},
      // Esc goes back to the editor; F10 and N then leave.
      {"Esc stays", {kEscKey, kF10, Char('N')}, 0, "a\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("t.pas", "a\r\n");
    Keys({Char('Z'), kF10});
    for (auto k : c.answer) Keys({k});
    EXPECT_EQ(Run({"t"}), c.exit);
    EXPECT_EQ(keys_.pending_keys(), 0u);
    EXPECT_EQ(ReadText("t.pas"), c.file);
  }
}

// Everything that would put other text in the editor, or leave it, asks
// first while there are unsaved changes; Esc then keeps all as it was.
TEST_F(EnvironmentTest, UnsavedChangesAreOfferedBeforeEveryReplacement) {
  const struct {
    const char* name;
    std::vector<keys::Key> keys;
    std::string first, second;  // the question's two rows in the box
  } kCases[] = {
      {"F3", {kF3}, " Save T.PAS before loading another", " file? (Y/N)"},
      {"F4", {kF4}, " Save T.PAS before starting from the", " template? (Y/N)"},
      {"F9", {kF9}, " Save T.PAS before the build? (Y/N)", ""},
      {"F10", {kF10}, " Save T.PAS before leaving? (Y/N)", ""},
      {"receive", {kF8, kEnterKey}, " Save T.PAS before receiving a text?", " (Y/N)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("t.pas", "a\r\n");
    Put("PREDEF.PAS", "template\r\n");
    Type("Z");
    for (auto k : c.keys) Keys({k});
    screen::ScreenBuffer question, after;
    SnapHere(&question);
    Keys({kEscKey});
    SnapHere(&after);
    Keys({kF10, Char('N')});
    Environment env(screen_, options_);
    bool received = false;
    env.receive = [&](crt::TextScreen&, std::vector<std::string>&, std::string&) { return received = true; };
    EXPECT_EQ(env.Run({"t"}), 0);
    EXPECT_EQ(Cells(question, 21, 6, 38), c.first + std::string(38 - c.first.size(), ' '));
    EXPECT_EQ(Cells(question, 21, 7, 38), c.second + std::string(38 - c.second.size(), ' '));
    EXPECT_EQ(Cells(after, 2, 3, 2), "Za");
    EXPECT_EQ(env.file_name(), "T.PAS");
    EXPECT_FALSE(received);
    EXPECT_EQ(::access("compile.bat", F_OK), -1);
    EXPECT_EQ(ReadText("t.pas"), "a\r\n");
  }
}

TEST_F(EnvironmentTest, QuestionWithALongNameKeepsItsAnswers) {
  Put("averyveryverylongfilenameforaprogram.pas", "a\r\n");
  screen::ScreenBuffer question;
  Type("Z");
  Keys({kF10});
  SnapHere(&question);
  Keys({Char('N')});
  EXPECT_EQ(Run({"averyveryverylongfilenameforaprogram"}), 0);
  EXPECT_EQ(Cells(question, 21, 6, 38), " Save" + std::string(33, ' '));
  EXPECT_EQ(Cells(question, 21, 7, 38), " AVERYVERYVERYLONGFILENAMEFORAPROGRAM.");
  EXPECT_EQ(Cells(question, 21, 8, 38), " PAS before leaving? (Y/N)            ");
}

TEST_F(EnvironmentTest, FailedLoadKeepsTextAndName) {
  Put("t.pas", "mine\r\n");
  screen::ScreenBuffer after_f3, after_f4;
  Keys({kF3});
  Type("nope");
  Keys({kEnterKey});
  SnapHere(&after_f3);
  Keys({kF4});  // no PREDEF.PAS here
  SnapHere(&after_f4);
  Keys({Extended(0x4D), kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(env_->file_name(), "T.PAS");
  EXPECT_EQ(Cells(after_f3, 2, 3, 4), "mine");
  EXPECT_EQ(screen::RowText(after_f3, 25).substr(0, 25), " File not found: nope.PAS");
  EXPECT_EQ(Cells(after_f3, 2, 2, 20), " File: T.PAS        ");
  EXPECT_EQ(screen::RowText(after_f4, 25).substr(0, 27), " File not found: PREDEF.PAS");
  EXPECT_EQ(Cells(after_f4, 2, 3, 4), "mine");
  // The message goes with the next key; the key hints come back.
  EXPECT_EQ(screen::RowText(Shown(), 25).substr(0, 17), " F1 Help F2 Save ");
}

TEST_F(EnvironmentTest, LoadAsksFirstOverUnsavedChanges) {
  Put("t.pas", "one\r\n");
  Put("u.pas", "two\r\n");
  Type("!");
  Keys({kF3, kEscKey});  // Esc: the text stays
  Keys({kF3, Char('n')});
  Type("u");
  Keys({kEnterKey, kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(env_->file_name(), "U.PAS");
  EXPECT_EQ(Cells(Shown(), 2, 3, 3), "two");
  EXPECT_EQ(Cells(Shown(), 2, 2, 20), " File: u.PAS        ");
  EXPECT_EQ(ReadText("t.pas"), "one\r\n");
}

TEST_F(EnvironmentTest, ShorterNameClearsTheLongerOne) {
  Put("averylongname.pas", "a\r\n");
  Put("b.pas", "b\r\n");
  Keys({kF3});
  Type("b");
  Keys({kEnterKey, kF10});
  EXPECT_EQ(Run({"averylongname"}), 0);
  EXPECT_EQ(Cells(Shown(), 2, 2, 20), " File: b.PAS        ");
  for (int x = 22; x < 60; ++x) EXPECT_EQ(Shown().Char(x, 2), 0xDB) << x;
}

TEST_F(EnvironmentTest, LineLabelIsClearedToItsWidth) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "l\r\n";
  Put("t.pas", text);
  screen::ScreenBuffer far;
  Keys({Extended(0x51), Extended(0x51), Extended(0x51), Extended(0x51), Extended(0x51)});
  SnapHere(&far);
  Keys({Extended(0x47), Extended(0x49), Extended(0x49), Extended(0x49), Extended(0x49), Extended(0x49), Extended(0x49),
        kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(Cells(far, 60, 2, 13), " Line: 101:1 ");
  EXPECT_EQ(Cells(Shown(), 60, 2, 11), " Line: 1:1 ");
  EXPECT_EQ(Shown().Char(71, 2), 0xDB);
  EXPECT_EQ(Shown().Attr(71, 2), 0x1F);
}

// Lines longer than the view are shown from where the cursor is, and kept
// whole: the frame's edge tells of more to the right.
TEST_F(EnvironmentTest, LongLinesAreShownWholeAndSavedWhole) {
  const std::string text = std::string(78, 'w') + "XY\r\n" + std::string(90, 'v') + "\r\n";
  Put("t.pas", text);
  screen::ScreenBuffer start, end;
  SnapHere(&start);
  Keys({Extended(0x4F)});  // End
  SnapHere(&end);
  Keys({kF2, kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(Cells(start, 2, 3, 78), std::string(78, 'w'));
  EXPECT_EQ(start.Char(80, 3), 0x10);  // more to the right
  EXPECT_EQ(start.Char(80, 4), 0x10);
  EXPECT_EQ(start.Char(1, 3), 0xC4);  // nothing to the left
  EXPECT_EQ(Cells(end, 60, 2, 12), " Line: 1:81 ");
  const std::string row = screen::RowText(end, 3);
  EXPECT_NE(row.find("wwXY"), std::string::npos);
  EXPECT_EQ(end.Char(1, 3), 0x11);  // more to the left
  EXPECT_EQ(keys_.shown_cursor_x(), static_cast<int>(row.find("XY")) + 3);
  EXPECT_EQ(ReadText("t.pas"), text);
}

TEST_F(EnvironmentTest, FileWithALineTooLongToHoldIsNotOpened) {
  Put("t.pas", "program 'x';\r\n");
  Put("long.pas", std::string(kLineLength + 1, 'v') + "\r\n");
  screen::ScreenBuffer after;
  Keys({kF3});
  Type("long");
  Keys({kEnterKey});
  SnapHere(&after);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_NE(screen::RowText(after, 25).find("long.PAS is not opened: its line 1 is longer than 4096 characters"),
            std::string::npos)
      << screen::RowText(after, 25);
  EXPECT_EQ(Cells(after, 2, 3, 12), "program 'x';");
  // Named at the start, it ends the editor with the reason.
  EXPECT_NE(Run({"long"}), 0);
  EXPECT_NE(env_->farewell().find("is longer than 4096 characters"), std::string::npos);
  EXPECT_EQ(ReadText("long.pas"), std::string(kLineLength + 1, 'v') + "\r\n");
}

TEST_F(EnvironmentTest, TooManyLinesAreToldOf) {
  std::string text;
  for (int i = 0; i <= kMaxLines; ++i) text += "l" + std::to_string(i) + "\r\n";
  Put("t.pas", text);
  screen::ScreenBuffer start;
  SnapHere(&start);
  Keys({kF2, Char('N'), kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(screen::RowText(start, 25).substr(0, 46), " T.PAS: only the first 4001 lines were loaded ");
  EXPECT_EQ(ReadText("t.pas"), text);  // F2 asked, and N kept the file whole
}

TEST_F(EnvironmentTest, FailedSaveKeepsTheTextAndSays) {
  Put("PREDEF.PAS", "t\r\n");
  screen::ScreenBuffer after;
  Type("q");
  Keys({kF2});
  Type("no/such/x");
  Keys({kEnterKey});
  screen::ScreenBuffer offer;
  SnapHere(&offer);
  Keys({Char('N')});
  SnapHere(&after);
  // Once more, taking the offer of another name.
  Keys({kF2});
  Type("no/such/y");
  Keys({kEnterKey, Char('Y')});
  Type("saved");
  Keys({kEnterKey});
  screen::ScreenBuffer done;
  SnapHere(&done);
  Keys({kF10});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Cells(offer, 21, 5, 12), " Save failed");
  EXPECT_EQ(screen::RowText(after, 25).substr(0, 70),
            " Error 3: path not found: no/such/x.PAS is not saved; the text is kept");
  EXPECT_EQ(Cells(after, 2, 3, 2), "qt");
  EXPECT_EQ(ReadText("PREDEF.PAS"), "t\r\n");
  EXPECT_EQ(ReadText("saved.PAS"), "qt\r\n");
  EXPECT_EQ(env_->file_name(), "saved.PAS");
  EXPECT_EQ(screen::RowText(done, 25).substr(0, 24), " Saved saved.PAS: 1 line");
}

TEST_F(EnvironmentTest, F1WithoutHelpFileSaysSoAndKeepsEditing) {
  Put("t.pas", "keep\r\n");
  screen::ScreenBuffer after;
  Keys({kF1});
  SnapHere(&after);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(screen::RowText(after, 25).substr(0, 42), " Help file not found: ..\\HELP\\VEXELIDE.HLP");
  EXPECT_EQ(Cells(after, 2, 3, 4), "keep");
}

TEST_F(EnvironmentTest, F7ShowsTheBuildScreenInStandardCharacters) {
  Put("t.pas", "x\r\n");
  std::string old(4000, '\0');
  for (int i = 0; i < 4000; i += 2) {
    old[i] = ' ';
    old[i + 1] = 0x07;
  }
  old[0] = static_cast<char>(0xC4);  // a compiler's box line, not a frame edge
  old[2] = 'A';
  old[3] = 0x4E;
  Put("oldscr.idf", old);
  screen::ScreenBuffer shown;
  bool font_during = true;
  Keys({kF7});
  const std::size_t at = pushed_;
  keys_.on_read_key = [&](const crt::TextScreen& s) {
    if (pushed_ - keys_.pending_keys() == at) {
      shown = s.buffer();
      font_during = s.UserFontLoaded();
    }
  };
  Keys({Char(' '), kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(std::string(shown.bytes().begin(), shown.bytes().end()), old);
  EXPECT_FALSE(font_during);
  EXPECT_TRUE(screen_.UserFontLoaded());  // back for the editor
  EXPECT_EQ(Cells(Shown(), 2, 3, 1), "x");
}

TEST_F(EnvironmentTest, F7WithoutBuildScreenSaysSo) {
  Put("t.pas", "x\r\n");
  screen::ScreenBuffer after;
  Keys({kF7});
  SnapHere(&after);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(keys_.pending_keys(), 0u);
  EXPECT_EQ(screen::RowText(after, 25).substr(0, 16), " No build screen");
  EXPECT_EQ(Cells(after, 2, 3, 1), "x");
}

TEST_F(EnvironmentTest, ToolsMenuAndPortMenu) {
  Put("t.pas", "x\r\n");
  screen::ScreenBuffer menu, ports;
  int selected = 0;
  Keys({kF8, kDown});
  SnapHere(&menu);
  Keys({kDown, kEnterKey, kDown});
  SnapHere(&ports);
  Keys({kEnterKey, kF8, kEscKey, kF10});
  options_.help_file = "none";
  env_ = nullptr;
  Environment env(screen_, options_);
  env.select_port = [&](int p) { selected = p; };
  EXPECT_EQ(env.Run({"t"}), 0);
  EXPECT_EQ(Cells(menu, 46, 5, 30), "Receive TEXT file             ");
  EXPECT_EQ(menu.Attr(46, 5), 0x0F);
  EXPECT_EQ(Cells(menu, 46, 6, 30), "Send a TEXT file              ");
  EXPECT_EQ(menu.Attr(46, 6), 0xF1);  // selected after one Down
  EXPECT_EQ(Cells(menu, 46, 9, 4), "Exit");
  EXPECT_EQ(menu.Char(45, 4), 0xDB);
  EXPECT_EQ(menu.Char(76, 10), 0xC7);  // 32 wide, 7 high
  EXPECT_EQ(screen::RowText(menu, 25).substr(0, 37), "Send source as a textfile to the TI92");
  EXPECT_EQ(Cells(ports, 31, 8, 5), "0x378");
  EXPECT_EQ(Cells(ports, 31, 9, 5), "0x3BC");
  EXPECT_EQ(ports.Attr(31, 9), 0xF1);
  EXPECT_EQ(selected, 0x3BC);
  EXPECT_EQ(env.port(), 0x3BC);
  EXPECT_EQ(env.cable(), "");
}

// The port menu also offers the cables most users own, by vexellink's
// names for them; a parallel port chosen later is the kit's cable again.
TEST_F(EnvironmentTest, PortMenuChoosesACable) {
  Put("t.pas", "x\r\n");
  screen::ScreenBuffer ports;
  Keys({kF8, kDown, kDown, kEnterKey});
  SnapHere(&ports);
  Keys({kDown, kDown, kEnterKey, kF8, kDown, kDown, kEnterKey, kDown, kDown, kDown, kDown, kEnterKey, kF10});
  options_.help_file = "none";
  env_ = nullptr;
  Environment env(screen_, options_);
  std::vector<std::string> chosen;
  env.select_cable = [&](const std::string& c) { chosen.push_back(c); };
  EXPECT_EQ(env.Run({"t"}), 0);
  EXPECT_EQ(Cells(ports, 31, 10, 10), "silverlink");
  EXPECT_EQ(Cells(ports, 31, 13, 21), "graylink:/dev/ttyUSB0");
  EXPECT_EQ((std::vector<std::string>{"silverlink", "graylink:/dev/ttyS0"}), chosen);
  EXPECT_EQ(env.cable(), "graylink:/dev/ttyS0");
}

TEST_F(EnvironmentTest, ReceivedTextReplacesOnlyOnSuccess) {
  Put("t.pas", "old\r\nsecond\r\n");
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    Keys({Extended(0x50), kF8, kEnterKey});
    screen::ScreenBuffer after;
    SnapHere(&after);
    Keys({kF10});
    if (ok) Keys({Char('N')});  // the received text is not saved yet
    Environment env(screen_, options_);
    env.receive = [&](crt::TextScreen&, std::vector<std::string>& lines, std::string& message) {
      lines = {"got", "it"};
      message = ok ? "" : " Transfer failed";
      return ok;
    };
    EXPECT_EQ(env.Run({"t"}), 0);
    EXPECT_EQ(keys_.pending_keys(), 0u);
    EXPECT_EQ(Cells(after, 2, 3, 3), ok ? "got" : "old");
    EXPECT_EQ(env.editor().cursor_row(), ok ? 0 : 1);
    EXPECT_EQ(env.file_name(), "T.PAS");
    if (!ok) {
      EXPECT_EQ(screen::RowText(after, 25).substr(0, 16), " Transfer failed");
    }
  }
}

// The whole way from the calculator: the tools menu, the receive window,
// the group file and the text in the editor.
TEST_F(EnvironmentTest, TextFromTheCalculatorBecomesTheEditedText) {
  Put("t.pas", "old\r\n");
  calclink::VirtualCable cable(
      calclink::SendScript({calclink::TextVariable("hello", {"program 'hi';", "begin", "end."})}));
  calclink::Link link(cable, cable.ms_counter());
  screen::ScreenBuffer window, after;
  Keys({kF8});
  SnapHere(&window);  // the menu; the receive window follows at Enter
  Keys({kEnterKey});
  SnapHere(&after);
  Keys({kF10, Char('N')});
  Environment env(screen_, options_);
  screen::ScreenBuffer box;
  env.receive = [&](crt::TextScreen& s, std::vector<std::string>& lines, std::string& message) {
    const bool ok = ReceiveText(
        s, [&](std::string*) { return &link; }, [] {}, lines, message);
    box = s.buffer();
    return ok;
  };
  EXPECT_EQ(env.Run({"t"}), 0);
  EXPECT_EQ(Cells(after, 2, 3, 13), "program 'hi';");
  // Each line's kind byte, a blank for plain text, is no character of it.
  EXPECT_EQ(Cells(after, 2, 4, 6), "begin ");
  EXPECT_EQ(Cells(after, 2, 5, 5), "end. ");
  EXPECT_EQ(screen::RowText(after, 25).substr(0, 35), " Text received; it is not saved yet");
  EXPECT_EQ(env.file_name(), "T.PAS");
  EXPECT_EQ(ReadText("t.pas"), "old\r\n");
  // The box and its messages: the name in quotes, the count, inside the frame.
  EXPECT_EQ(box.Char(20, 3), 0xDB);
  EXPECT_EQ(box.Char(74, 4), 0xC2);
  EXPECT_EQ(Cells(box, 21, 4, 15), "Receive \"hello\"");
  // The count overwrites the progress figure on its row.
  EXPECT_EQ(Cells(box, 21, 5, 20), "1 elements received ");
  EXPECT_EQ(box.Attr(21, 4), 0x2F);
}

TEST_F(EnvironmentTest, ReceiveWithoutACableShowsTheWholeReason) {
  Put("t.pas", "old\r\n");
  const std::string reason =
      "No parallel port /dev/parport0: load the ppdev module (modprobe ppdev) or set VEXEL_PARPORT_378";
  screen::ScreenBuffer box, after;
  Keys({kF8, kEnterKey});
  SnapHere(&box);
  Keys({Char(' ')});
  SnapHere(&after);
  Keys({kF10});
  Environment env(screen_, options_);
  env.receive = [&](crt::TextScreen& s, std::vector<std::string>& lines, std::string& message) {
    return ReceiveText(
        s,
        [&](std::string* why) {
          *why = reason;
          return nullptr;
        },
        [] {}, lines, message);
  };
  EXPECT_EQ(env.Run({"t"}), 0);
  // 53 columns a row inside the box.
  EXPECT_EQ(Cells(box, 21, 4, 53), reason.substr(0, 53));
  EXPECT_EQ(Cells(box, 21, 5, static_cast<int>(reason.size()) - 53), reason.substr(53));
  EXPECT_EQ(box.Char(74, 4), 0xC2);
  EXPECT_EQ(screen::RowText(box, 25).substr(0, 12), " Press a key");
  EXPECT_EQ(Cells(after, 2, 3, 3), "old");
  EXPECT_EQ(screen::RowText(after, 25).substr(0, 80), (" " + reason).substr(0, 80));
}

// The tools menu's send entry: the edited text as a text variable, or the
// program file F9 built, over the link to the calculator.
TEST_F(EnvironmentTest, SendsTheTextOrTheProgramToTheCalculator) {
  const calclink::CalcVariable program{"main\\hello", calclink::kProgramType, {0x00, 0x02, 0x4E, 0x75}};
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(calclink::TiFileBytes({program}, &file, &error));
  Put("hello.pas", "program 'hello';\r\nbegin\r\nend.\r\n");
  Put("HELLO.92p", std::string(file.begin(), file.end()));
  // Built after the source was saved.
  const auto later = std::filesystem::last_write_time("hello.pas") + std::chrono::seconds(2);
  std::filesystem::last_write_time("HELLO.92p", later);
  const calclink::CalcVariable text{"hello", calclink::kTextType,
                                    calclink::TextVariableBytes({"program 'hello';", "begin", "end."})};
  for (int choice : {1, 2}) {
    SCOPED_TRACE(choice);
    const calclink::CalcVariable& sent = choice == 1 ? program : text;
    calclink::VirtualCable cable(calclink::ReceiveScript({sent}));
    calclink::Link link(cable, cable.ms_counter());
    screen::ScreenBuffer after;
    Keys({kF8, Extended(0x50), kEnterKey});
    if (choice == 2) Keys({Extended(0x50)});
    Keys({kEnterKey});
    SnapHere(&after);
    Keys({kF10});
    Environment env(screen_, options_);
    env.send = [&](crt::TextScreen& s, const std::vector<calclink::CalcVariable>& vars, std::string& message) {
      return SendToCalculator(
          s, [&](std::string*) { return &link; }, [] {}, vars, message);
    };
    EXPECT_EQ(env.Run({"hello"}), 0);
    EXPECT_EQ(calclink::ExpectedSendBytes({sent}), cable.received());
    const std::string said =
        choice == 1 ? " Sent \"main\\hello\" to the calculator" : " Sent \"hello\" to the calculator";
    EXPECT_EQ(screen::RowText(after, 25).substr(0, said.size() + 1), said + " ");
  }
}

// A calculator text opens as a new source named after it, never to be
// saved over the calculator file.
// A program older than its source is sent only when the user says so.
TEST_F(EnvironmentTest, AsksBeforeSendingAProgramOlderThanItsSource) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(calclink::TiFileBytes({{"main\\hello", calclink::kProgramType, {0, 2, 0x4E, 0x75}}}, &file, &error));
  Put("HELLO.92p", std::string(file.begin(), file.end()));
  Put("hello.pas", "program 'hello';\r\n");
  const auto later = std::filesystem::last_write_time("HELLO.92p") + std::chrono::seconds(2);
  std::filesystem::last_write_time("hello.pas", later);
  screen::ScreenBuffer question;
  Keys({kF8, Extended(0x50), kEnterKey, kEnterKey});
  SnapHere(&question);
  Keys({Char('N'), kF10});
  Environment env(screen_, options_);
  int sends = 0;
  env.send = [&](crt::TextScreen&, const std::vector<calclink::CalcVariable>&, std::string&) { return ++sends > 0; };
  EXPECT_EQ(env.Run({"hello"}), 0);
  EXPECT_EQ(0, sends);
  std::string shown;
  for (int row = 1; row <= 25; ++row) shown += screen::RowText(question, row) + "\n";
  EXPECT_NE(std::string::npos, shown.find("HELLO.92p is older than the text")) << shown;
}

TEST_F(EnvironmentTest, OpensACalculatorText) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(calclink::TiFileBytes(
      {{"main\\notes", calclink::kTextType, calclink::TextVariableBytes({"program 'n';", "  begin", "end."})}}, &file,
      &error));
  Put("notes.92t", std::string(file.begin(), file.end()));
  screen::ScreenBuffer after;
  SnapHere(&after);
  Keys({kF10, Char('N')});
  Environment env(screen_, options_);
  EXPECT_EQ(env.Run({"notes.92t"}), 0);
  EXPECT_EQ(Cells(after, 2, 3, 12), "program 'n';");
  EXPECT_EQ(Cells(after, 2, 4, 7), "  begin");
  EXPECT_EQ(env.file_name(), "NOTES.PAS");
  EXPECT_EQ(ReadText("notes.92t"), std::string(file.begin(), file.end()));
  EXPECT_FALSE(dos::FileExists("NOTES.PAS"));
}

TEST_F(EnvironmentTest, F9RefusesNamesItCannotBuild) {
  const std::pair<const char*, const char*> kCases[] = {
      {"T.TXT", " Only a Pascal source"},
      {"MY PROG.PAS", " A name with blanks"},
  };
  for (const auto& [name, refusal] : kCases) {
    SCOPED_TRACE(name);
    Put(name, "x\r\n");
    screen::ScreenBuffer after;
    Keys({kF9});
    SnapHere(&after);
    Keys({kF10});
    EXPECT_EQ(Run({name}), 0);
    EXPECT_EQ(screen::RowText(after, 25).rfind(refusal, 0), 0u) << screen::RowText(after, 25);
    EXPECT_EQ(::access("compile.bat", F_OK), -1);
  }
}

TEST_F(EnvironmentTest, BuildOfAWrongProgramShowsItsErrorAndRestarts) {
  Put("hello.pas", "program 'hello';\r\n");
  Program("vexelpas", "echo \"Compiling $1\"\necho 'Line 1: Error 14'\nexit 14\n");
  screen::ScreenBuffer pause;
  Keys({kF9});
  SnapHere(&pause);
  Keys({Char(' ')});  // the pause
  Keys({kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(screen::RowText(pause, 1).substr(0, 38), "                Vexel Pascal IDE V0.01");
  EXPECT_EQ(pause.Attr(17, 1), 0x0E);
  EXPECT_EQ(screen::RowText(pause, 2).substr(0, 39), std::string(38, '-') + " ");
  EXPECT_EQ(screen::RowText(pause, 8).substr(0, 15), "Compiling HELLO");
  EXPECT_EQ(screen::RowText(pause, 9).substr(0, 17), "Line 1: Error 14 ");
  EXPECT_EQ(screen::RowText(pause, 10).substr(0, 42), "There was an error during Pascalcompiling ");
  EXPECT_EQ(screen::RowText(pause, 11).substr(0, 32), "Press any key to continue . . . ");
  EXPECT_EQ(pause.Attr(1, 8), 0x07);
  // The restarted environment saved that screen, as it stood after the key.
  const std::string saved = ReadText("oldscr.idf");
  ASSERT_EQ(saved.size(), 4000u);
  EXPECT_EQ(saved, std::string(pause.bytes().begin(), pause.bytes().end()));
  EXPECT_EQ(ReadText("compile.bat").substr(0, 27), "@echo off\r\nvexelpas HELLO\r\n");
  // And it edits the same file again.
  EXPECT_EQ(Cells(Shown(), 2, 2, 24), " File: HELLO.PAS        ");
  EXPECT_EQ(Cells(Shown(), 2, 3, 16), "program 'hello';");
}

TEST_F(EnvironmentTest, BuildOfACorrectProgramRunsTheToolChain) {
  Put("hello.pas", "program 'hello';\r\n");
  Program("vexelpas", "echo 'Compiled.'\n");
  ::mkdir((dir_ + "/chain").c_str(), 0755);
  ::mkdir((dir_ + "/chain/bin").c_str(), 0755);
  Program("../chain/bin/a68k", "echo \"a68k $*\"\ntouch HELLO.o\n");
  Program("../chain/bin/vlinker", "echo \"vlinker $*\"\n");
  options_.vexel = dir_ + "/chain";
  screen::ScreenBuffer pause;
  Keys({kF9});
  SnapHere(&pause);
  Keys({Char(' '), kF7});
  screen::ScreenBuffer f7;
  SnapHere(&f7);
  Keys({Char(' '), kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(screen::RowText(pause, 8).substr(0, 9), "Compiled.");
  EXPECT_EQ(screen::RowText(pause, 9).substr(0, 14), "a68k HELLO.asm");
  EXPECT_EQ(screen::RowText(pause, 10).substr(0, 29), "vlinker -vo HELLO.92p HELLO.o");
  EXPECT_EQ(screen::RowText(pause, 11).substr(0, 31), "Press any key to continue . . .");
  EXPECT_EQ(::access("HELLO.o", F_OK), -1);
  EXPECT_EQ(ReadText("oldscr.idf"), std::string(f7.bytes().begin(), f7.bytes().end()));
}

TEST_F(EnvironmentTest, RunOptionRunsTheCompiledProgram) {
  Put("hello.pas", "program 'hello';\r\n");
  Program("vexelpas", "echo compiled\n");
  Program("vexelrun", "echo \"running $*\"\necho 'count = 42'\n");
  options_.run = true;
  screen::ScreenBuffer pause;
  Keys({kF9});
  SnapHere(&pause);
  Keys({Char(' '), kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(screen::RowText(pause, 8).substr(0, 8), "compiled");
  // Without a tool chain the run on the simulated calculator is the run:
  // the program runs once.
  EXPECT_EQ(screen::RowText(pause, 9).substr(0, std::strlen(kNoToolChain)), kNoToolChain);
  EXPECT_EQ(screen::RowText(pause, 10).substr(0, 13), "running HELLO");
  EXPECT_EQ(screen::RowText(pause, 11).substr(0, 10), "count = 42");
  EXPECT_EQ(screen::RowText(pause, 12).substr(0, 7), "Press a");
}

// Keys typed while the build runs: Esc stops the program, any other key
// waits for the pause, and the keys after it reach the restarted editor.
TEST_F(EnvironmentTest, KeysTypedDuringTheBuild) {
  Put("hello.pas", "x\r\n");
  Program("vexelpas", "echo compiling\nsleep 60\n");
  // Esc, then the key for the pause, typed ahead, then keys for the editor.
  Keys({kF9, kEscKey, Char(' '), Char('a'), kF10, Char('N')});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(keys_.pending_keys(), 0u);
  const std::string saved = ReadText("oldscr.idf");
  ASSERT_EQ(saved.size(), 4000u);
  auto row = [&](int y) {
    std::string r;
    for (int x = 0; x < 80; ++x) r += saved[(y - 1) * 160 + x * 2];
    return r.substr(0, r.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(8), "compiling");
  EXPECT_EQ(row(9), "Stopped: " + dir_ + "/BIN/vexelpas");
  EXPECT_EQ(row(10), "There was an error during Pascalcompiling");
  EXPECT_EQ(row(11), "Press any key to continue . . .");
  EXPECT_EQ(Cells(Shown(), 2, 3, 2), "ax");  // typed after the restart
}

// F9 on a new program started from the template (F4) asks for its name,
// saves it under that name and builds that; Esc at the question builds
// nothing.
TEST_F(EnvironmentTest, F9OnANewProgramAsksForItsName) {
  Put("PREDEF.PAS", "program 'new';\r\n");
  Program("vexelpas", "echo \"compiling $1\"\nexit 1\n");
  screen::ScreenBuffer asked, pause;
  Keys({kF4, kF9});
  SnapHere(&asked);
  Type("first");
  Keys({kEnterKey});
  SnapHere(&pause);
  Keys({Char(' '), kF4, kF9, kEscKey, kF10});
  EXPECT_EQ(Run({}), 0);
  EXPECT_NE(screen::DumpText(asked).find("Save as"), std::string::npos) << screen::DumpText(asked);
  EXPECT_EQ(ReadText("first.PAS"), "program 'new';\r\n");
  EXPECT_EQ(ReadText("PREDEF.PAS"), "program 'new';\r\n");
  EXPECT_NE(screen::DumpText(pause).find("compiling first"), std::string::npos) << screen::DumpText(pause);
  EXPECT_EQ(screen::DumpText(pause).find("File not found"), std::string::npos);
}

TEST_F(EnvironmentTest, BuildOffersToSaveFirst) {
  Put("hello.pas", "old\r\n");
  Program("vexelpas", "cat hello.pas\nexit 1\n");
  screen::ScreenBuffer pause;
  Type("new ");
  Keys({kF9, Char('Y')});
  SnapHere(&pause);
  Keys({Char(' '), kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(ReadText("hello.pas"), "new old\r\n");
  EXPECT_EQ(screen::RowText(pause, 8).substr(0, 7), "new old");
}

// F9 with N to the question: the build compiles the file on disk, and
// the editor comes back with the unsaved text, its changed state, the
// cursor and the undo steps.
TEST_F(EnvironmentTest, BuildWithoutSavingKeepsTheText) {
  Put("hello.pas", "program 'hello';\r\nbegin\r\nend.\r\n");
  Program("vexelpas", "cat hello.pas\nexit 1\n");
  screen::ScreenBuffer pause, back, undone;
  Keys({kDown});
  Type("  { new }");
  Keys({kF9, Char('N')});
  SnapHere(&pause);
  Keys({Char(' ')});
  SnapHere(&back);
  Keys({Char(kCtrlZ), Char(kCtrlZ), Char(kCtrlZ)});  // "  {", " new", " }"
  SnapHere(&undone);
  Keys({kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(screen::RowText(pause, 9).substr(0, 6), "begin ");  // the file as saved
  EXPECT_EQ(Cells(back, 2, 4, 14), "  { new }begin");
  EXPECT_EQ(Cells(back, 60, 2, 11), " Line: 2:10");
  EXPECT_EQ(Cells(back, 50, 2, 9), " Changed ");
  EXPECT_EQ(Cells(undone, 2, 4, 6), "begin ");
  EXPECT_EQ(Cells(undone, 50, 2, 9), std::string(9, '\xDB'));  // back to the file's text
  EXPECT_EQ(ReadText("hello.pas"), "program 'hello';\r\nbegin\r\nend.\r\n");
}

// A failed build: the editor comes back on the error's line with the
// compiler's report on the status line; the build screen shows the error
// lines in colour, and so does F7 later.
TEST_F(EnvironmentTest, FailedBuildReturnsAtTheErrorLine) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  Put("hello.pas", text);
  Program("vexelpas",
          "echo 'Vexel Pascal compiler'\necho 'Warning [3] 2: Variable never used'\n"
          "echo 'Error [42] 4: Unknown variable'\nexit 4\n");
  screen::ScreenBuffer pause, back;
  Keys({kF9});
  SnapHere(&pause);
  Keys({Char(' ')});
  SnapHere(&back);
  Keys({kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(screen::RowText(pause, 8).substr(0, 21), "Vexel Pascal compiler");
  EXPECT_EQ(pause.Attr(1, 8), 0x07);
  EXPECT_EQ(pause.Attr(1, 9), 0x0E);   // the warning
  EXPECT_EQ(pause.Attr(1, 10), 0x0C);  // the error
  EXPECT_EQ(pause.Attr(1, 11), 0x0C);  // "There was an error during Pascalcompiling"
  EXPECT_EQ(Cells(back, 60, 2, 11), " Line: 42:1");
  EXPECT_EQ(Cells(back, 2, 10, 7), "line 42");  // with lines above it in view
  EXPECT_EQ(screen::RowText(back, 25).substr(0, 31), " Error [42] 4: Unknown variable");
  const std::string saved = ReadText("oldscr.idf");
  ASSERT_EQ(saved.size(), 4000u);
  EXPECT_EQ(static_cast<std::uint8_t>(saved[(10 - 1) * 160 + 1]), 0x0C);
}

// Another program saved the file after it was loaded: F2 asks before
// writing over that.
TEST_F(EnvironmentTest, ChangedOnDiskAsksBeforeSaving) {
  struct Case {
    const char* name;
    char answer;
    std::string file_after;
  };
  const Case kCases[] = {
      {"N keeps the other program's text", 'N', "theirs\r\n"},
      {"Y saves over it", 'Y', "mine\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("t.pas", "mine\r\n");
    screen::ScreenBuffer question;
    Keys({Extended(keys::kEnd)});
    Type("!");
    Keys({Char('\b')});  // back to the loaded text, but unsaved by undo's count
    Keys({kF2});
    SnapHere(&question);
    Keys({Char(c.answer), kF10, Char('N')});
    keys_.on_read_key = [&, inner = keys_.on_read_key, done = false](const crt::TextScreen& s) mutable {
      if (!done) {
        // While the first key is waited for, a second editor saves.
        WriteText(dir_ + "/WORK/t.pas", "theirs\r\n");
        done = true;
      }
      if (inner) inner(s);
    };
    Run({"t"});
    EXPECT_EQ(Cells(question, 21, 6, 26), " T.PAS was changed on disk");
    EXPECT_EQ(ReadText("t.pas"), c.file_after);
    while (keys_.pending_keys() > 0) keys_.ReadKey();
    snaps_.clear();
    keys_.on_read_key = nullptr;
  }
}

// What the file held comes back on a save: LF stays LF, a ^Z and what
// follows it stay; Tabs become blanks, and the user is told and asked.
TEST_F(EnvironmentTest, SavingKeepsTheFilesKindAndTellsOfTabs) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<keys::Key> keys;
    std::string saved;
    std::string message;  // on the status line after loading
  };
  const Case kCases[] = {
      {"LF line ends", "a\nb\n", {Char('x'), kF2}, "xa\nb\n", ""},
      {"CR LF line ends", "a\r\nb\r\n", {Char('x'), kF2}, "xa\r\nb\r\n", ""},
      {"a ^Z and the bytes after it",
       "a\r\n\x1a"
       "b\r\n",
       {Char('x'), kF2},
       "xa\r\n\x1a"
       "b\r\n",
       ""},
      {"Tabs: Y saves blanks",
       "\tbegin\n",
       {Char('x'), kF2, Char('Y')},
       "x        begin\n",
       " T.PAS: Tabs are shown as blanks and saved as blanks"},
      {"Tabs: N saves nothing",
       "\tbegin\n",
       {Char('x'), kF2, Char('N')},
       "\tbegin\n",
       " T.PAS: Tabs are shown as blanks and saved as blanks"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("t.pas", c.bytes);
    screen::ScreenBuffer start;
    SnapHere(&start);
    for (const auto& k : c.keys) Keys({k});
    Keys({kF10, Char('N')});
    Run({"t"});
    EXPECT_EQ(ReadText("t.pas"), c.saved);
    if (!c.message.empty()) {
      EXPECT_EQ(screen::RowText(start, 25).substr(0, c.message.size()), c.message);
    }
    while (keys_.pending_keys() > 0) keys_.ReadKey();
    snaps_.clear();
  }
}

// The recovery file of an ended session is offered at the next start on
// that file: Y opens it (unsaved), N leaves it, D deletes it; a save
// removes it.
TEST_F(EnvironmentTest, RecoveryFileIsWrittenAndOffered) {
  EXPECT_EQ(RecoveryName("HELLO.PAS"), "HELLO.RCV");
  EXPECT_EQ(RecoveryName("..\\A.B\\NOEXT"), "..\\A.B\\NOEXT.RCV");
  Put("hello.pas", "old\r\n");
  Type("new ");
  EXPECT_THROW(Run({"hello"}), crt::NoKeyboard);  // the session ends without F10
  EXPECT_EQ(env_->WriteRecovery(), "HELLO.RCV");
  EXPECT_EQ(ReadText("HELLO.RCV"), "new old\r\n");
  EXPECT_EQ(ReadText("hello.pas"), "old\r\n");

  struct Case {
    char answer;
    std::string row3;
    bool kept;
  };
  const Case kCases[] = {{'N', "old", true}, {'Y', "new old", true}, {'D', "old", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    screen::ScreenBuffer question, after;
    SnapHere(&question);
    Keys({Char(c.answer)});
    SnapHere(&after);
    Keys({kF10, Char('N')});
    Run({"hello"});
    EXPECT_EQ(Cells(question, 21, 5, 9), " Recovery");
    EXPECT_EQ(Cells(after, 2, 3, static_cast<int>(c.row3.size()) + 1), c.row3 + " ");
    EXPECT_EQ(::access("HELLO.RCV", F_OK) == 0, c.kept);
    while (keys_.pending_keys() > 0) keys_.ReadKey();
    snaps_.clear();
  }
  // Opened and saved: the file gets the text and the recovery file goes.
  WriteText(dir_ + "/WORK/HELLO.RCV", "new old\r\n");
  Keys({Char('Y'), kF2, kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(ReadText("hello.pas"), "new old\r\n");
  EXPECT_EQ(::access("HELLO.RCV", F_OK), -1);
  // An unchanged text leaves no recovery file.
  EXPECT_EQ(env_->WriteRecovery(), "");
}

// SIGTERM while a program of the build runs: that program is stopped,
// and the end reaches the caller, which puts the unsaved text aside.
TEST_F(EnvironmentTest, SignalDuringTheBuildStopsItsProgramFirst) {
  struct SignalledKeyboard : crt::HeadlessBackend {
    bool KeyPressed() override { throw crt::Terminated(SIGTERM); }
  } keyboard;
  screen_.set_backend(&keyboard);
  Put("hello.pas", "x\r\n");
  Program("vexelpas", "echo compiling\nsleep 60\necho still running >late.txt\n");
  keyboard.PushKey(Char('a'));
  keyboard.PushKey(kF9);
  keyboard.PushKey(Char('N'));
  env_ = std::make_unique<Environment>(screen_, options_);
  const auto start = std::chrono::steady_clock::now();
  try {
    env_->Run({"hello"});
    ADD_FAILURE() << "the build did not end the environment";
  } catch (const crt::Terminated& e) {
    EXPECT_EQ(e.signal, SIGTERM);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(env_->WriteRecovery(), "HELLO.RCV");
  EXPECT_EQ(ReadText("HELLO.RCV"), "ax\r\n");
  ::sleep(1);
  EXPECT_EQ(::access("late.txt", F_OK), -1);  // the compiler was stopped, not left running
}

// A folder that cannot take the recovery file (here a folder of that name
// stands in the way) has it kept in the recovery folder, and it is offered
// from there.
TEST_F(EnvironmentTest, RecoveryFileGoesElsewhereWhenTheFolderRefusesIt) {
  options_.recovery_folder = dir_ + "/rescue";
  Put("hello.pas", "old\r\n");
  ASSERT_EQ(::mkdir("HELLO.RCV", 0755), 0);
  Type("new ");
  EXPECT_THROW(Run({"hello"}), crt::NoKeyboard);
  const std::string place = env_->WriteRecovery();
  ASSERT_EQ(place.rfind(dir_ + "/rescue/", 0), 0u) << place;
  EXPECT_NE(place.find("hello.RCV"), std::string::npos);
  EXPECT_EQ(ReadText(place), "new old\r\n");
  screen::ScreenBuffer question;
  SnapHere(&question);
  Keys({Char('Y'), kF2, kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  EXPECT_EQ(Cells(question, 21, 6, 16), " A recovery file");
  EXPECT_EQ(ReadText("hello.pas"), "new old\r\n");
  EXPECT_EQ(::access(place.c_str(), F_OK), -1);
}

// A terminal of 24 rows: the same screen with one text row fewer and the
// status line on row 24.
TEST_F(EnvironmentTest, TwentyFourRows) {
  keys_.set_rows(24);
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  Put("t.pas", text);
  screen::ScreenBuffer start, down;
  SnapHere(&start);
  for (int i = 0; i < 20; ++i) Keys({kDown});
  SnapHere(&down);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(Cells(start, 2, 22, 7), "line 20");
  EXPECT_EQ(start.Char(1, 23), 0xC5);  // the frame's bottom
  EXPECT_EQ(screen::RowText(start, 24).substr(0, 8), " F1 Help");
  EXPECT_EQ(start.Attr(1, 24), 0x9F);
  EXPECT_EQ(Cells(down, 2, 22, 7), "line 21");  // scrolled by one
  EXPECT_EQ(Cells(down, 60, 2, 11), " Line: 21:1");
  EXPECT_EQ(screen_.first_shown_row(), 1);
}

TEST_F(EnvironmentTest, FindAndGoToLineDialogs) {
  Put("t.pas", "program 'p';\r\nvar n: integer;\r\nbegin\r\n  n := 1;\r\n  N := 2;\r\nend.\r\n");
  screen::ScreenBuffer dialog, first, next, wrapped, missing, line5, bad;
  Keys({Char(kCtrlF)});
  SnapHere(&dialog);
  Type("n :=");
  Keys({kEnterKey});
  SnapHere(&first);
  Keys({Extended(0x40)});  // F6
  SnapHere(&next);
  Keys({Extended(0x40)});
  SnapHere(&wrapped);
  Keys({Char(kCtrlF)});
  // The last search is offered again; replaced by another.
  for (int i = 0; i < 4; ++i) Keys({Char('\b')});
  Type("zzz");
  Keys({kEnterKey});
  SnapHere(&missing);
  Keys({Char(kCtrlG)});
  Type("5");
  Keys({kEnterKey});
  SnapHere(&line5);
  Keys({Char(kCtrlG)});
  Type("99");
  Keys({kEnterKey});
  SnapHere(&bad);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(Cells(dialog, 21, 5, 8), " Find...");
  EXPECT_EQ(Cells(first, 60, 2, 10), " Line: 4:3");
  EXPECT_EQ(screen::RowText(first, 25).substr(0, 12), " Found: n :=");
  EXPECT_EQ(Cells(next, 60, 2, 10), " Line: 5:3");
  EXPECT_EQ(Cells(wrapped, 60, 2, 10), " Line: 4:3");
  EXPECT_EQ(screen::RowText(wrapped, 25).substr(0, 20), " Found from the top:");
  EXPECT_EQ(screen::RowText(missing, 25).substr(0, 16), " Not found: zzz ");
  EXPECT_EQ(Cells(line5, 60, 2, 10), " Line: 5:1");
  EXPECT_EQ(screen::RowText(bad, 25).substr(0, 28), " The text has lines 1 to 6  ");
  EXPECT_EQ(Cells(bad, 60, 2, 10), " Line: 5:1");
}

// A search offered again is taken by Enter and replaced, not added to, by
// what is typed.
TEST_F(EnvironmentTest, FindOffersTheLastSearchWithoutAddingToIt) {
  Put("t.pas", "greet\r\nzzz\r\ngreet\r\n");
  screen::ScreenBuffer typed, again;
  Keys({Char(kCtrlF)});
  Type("greet");
  Keys({kEnterKey, Char(kCtrlF)});
  Type("zzz");
  Keys({kEnterKey});
  SnapHere(&typed);
  Keys({Char(kCtrlF), Char(kCtrlF)});  // none typed the second time: the same search
  Keys({kEnterKey});
  SnapHere(&again);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_NE(screen::RowText(typed, 25).find(": zzz (F6"), std::string::npos) << screen::RowText(typed, 25);
  EXPECT_EQ(Cells(typed, 60, 2, 10), " Line: 2:1");
  EXPECT_NE(screen::RowText(again, 25).find(": zzz (F6"), std::string::npos);
}

TEST_F(EnvironmentTest, ReplaceAsksAtEachPlace) {
  Put("t.pas", "x := x + 1;\r\nwriteln(x);\r\n");
  screen::ScreenBuffer asked, done;
  Keys({Char(kCtrlR)});
  Type("x");
  Keys({kEnterKey});
  Type("count");
  Keys({kEnterKey});
  SnapHere(&asked);
  Keys({Char('y'), Char('n'), Char('a')});
  SnapHere(&done);
  Keys({kF2, kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_NE(screen::RowText(asked, 25).find("Replace this one?"), std::string::npos);
  EXPECT_EQ(screen::RowText(done, 25).substr(0, 16), " Replaced 2 of 3");
  EXPECT_EQ(ReadText("t.pas"), "count := x + 1;\r\nwriteln(count);\r\n");
}

// A file the user may not write is shown so; F2 does not save over it but
// offers another name.
TEST_F(EnvironmentTest, ReadOnlyFileIsNotSavedOver) {
  Put("t.pas", "begin\r\n");
  ::chmod((dir_ + "/WORK/t.pas").c_str(), 0444);
  screen::ScreenBuffer start, asked, after;
  SnapHere(&start);
  Type("x");
  Keys({kF2});
  SnapHere(&asked);
  Keys({Char('N')});
  SnapHere(&after);
  Keys({kF2, Char('Y')});
  Type("copy");
  Keys({kEnterKey, kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_NE(Cells(start, 2, 2, 40).find("T.PAS (read-only)"), std::string::npos);
  EXPECT_NE(screen::RowText(start, 25).find("read-only"), std::string::npos);
  EXPECT_EQ(Cells(asked, 21, 5, 10), " Read-only");
  EXPECT_NE(screen::RowText(after, 25).find("Not saved: T.PAS is read-only"), std::string::npos);
  EXPECT_EQ(ReadText("t.pas"), "begin\r\n");
  EXPECT_EQ(ReadText("copy.PAS"), "xbegin\r\n");
  EXPECT_EQ(env_->file_name(), "copy.PAS");
}

// UTF-8 text shows a character a cell and is saved as it came; a code page
// 437 file likewise, in its own bytes.
TEST_F(EnvironmentTest, Utf8AndCodePage437TextsRoundTrip) {
  Put("u.pas", "{ caf\xc3\xa9 \xe2\x82\xac }\r\n");
  Put("c.pas", "{ caf\x82 }\r\n");
  screen::ScreenBuffer utf8, cp437;
  SnapHere(&utf8);
  Keys({Extended(0x4F), Char(0xC3), Char(0xA9), kF2, kF10});
  EXPECT_EQ(Run({"u"}), 0);
  EXPECT_EQ(Cells(utf8, 2, 3, 10), "{ caf\x82 ? }");  // the stand-ins of the cells
  EXPECT_EQ(utf8.Unicode(7, 3), U'\u00e9');
  EXPECT_EQ(utf8.Unicode(9, 3), U'\u20ac');
  EXPECT_EQ(utf8.Unicode(10, 3), 0);
  EXPECT_EQ(ReadText("u.pas"), "{ caf\xc3\xa9 \xe2\x82\xac }\xc3\xa9\r\n");
  SnapHere(&cp437);
  Keys({Extended(0x4F), Char(0xC3), Char(0xA9), kF2, kF10});
  EXPECT_EQ(Run({"c"}), 0);
  EXPECT_EQ(Cells(cp437, 2, 3, 8), "{ caf\x82 }");
  EXPECT_EQ(ReadText("c.pas"), "{ caf\x82 }\x82\r\n");
}

// Keywords, comments and strings in colours of their own, unless colours
// are switched off.
TEST_F(EnvironmentTest, SyntaxColours) {
  Put("t.pas", "begin { note\r\n  more } s := 'end';\r\n");
  screen::ScreenBuffer coloured, plain;
  SnapHere(&coloured);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(screen::RowAttrs(coloured, 3).substr(2, 28), "1E1E1E1E1E1F1717171717171F1F");
  EXPECT_EQ(coloured.Attr(8, 4), 0x17);   // the comment goes on
  EXPECT_EQ(coloured.Attr(16, 4), 0x1B);  // 'end' is a string
  EXPECT_EQ(coloured.Attr(11, 4), 0x1F);  // s
  options_.syntax_colours = false;
  SnapHere(&plain);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  std::string text_colour;
  for (int i = 0; i < 14; ++i) text_colour += "1F";
  EXPECT_EQ(screen::RowAttrs(plain, 3).substr(2, 28), text_colour);
}

// A paste into a field is text there; a paste while a question is asked
// answers nothing. Neither reaches the edited text.
TEST_F(EnvironmentTest, APasteInADialogStaysThere) {
  Put("t.pas", "alpha\r\nbeta\r\n");
  screen::ScreenBuffer found, asked;
  Keys({Char(kCtrlF)});
  Input("\x1b[200~beta\r\nyy\x1b[201~");
  Keys({kEnterKey});
  SnapHere(&found);
  Type("x");
  Keys({kF10});
  SnapHere(&asked);
  Input("\x1b[200~y\x1b[201~");
  Keys({Char('N')});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_NE(screen::RowText(found, 25).find("Not found: betayy"), std::string::npos) << screen::RowText(found, 25);
  EXPECT_EQ(Cells(found, 2, 3, 5), "alpha");
  EXPECT_NE(Cells(asked, 20, 6, 40).find("before leaving?"), std::string::npos);
  EXPECT_EQ(ReadText("t.pas"), "alpha\r\nbeta\r\n");
}

// A terminal larger than 80 x 25 is used whole: more rows and columns of
// text, the labels at its right edge.
TEST_F(EnvironmentTest, LargerTerminalGetsALargerView) {
  keys_.set_size(130, 40);
  std::string text;
  for (int i = 1; i <= 50; ++i) text += "line " + std::to_string(i) + " " + std::string(100, '-') + "|\r\n";
  Put("t.pas", text);
  screen::ScreenBuffer start;
  SnapHere(&start);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(start.columns(), 130);
  EXPECT_EQ(start.rows(), 40);
  EXPECT_EQ(Cells(start, 2, 3, 8), "line 1 -");
  EXPECT_EQ(start.Char(109, 3), '|');             // 108 characters, all in view
  EXPECT_EQ(Cells(start, 2, 38, 8), "line 36 ");  // rows 3 to 38
  EXPECT_EQ(Cells(start, 110, 2, 11), " Line: 1:1 ");
  EXPECT_EQ(start.Attr(1, 40), 0x9F);
  EXPECT_EQ(start.Attr(130, 40), 0x9F);
  EXPECT_EQ(start.Char(130, 3), 0xC2);  // the frame's right edge
}

// A terminal that grows or shrinks gets the layout of its new size at the
// next key, the cursor on the same line.
TEST_F(EnvironmentTest, ResizedTerminalIsLaidOutAnew) {
  Put("t.pas", "a\r\nb\r\n");
  std::vector<std::pair<int, int>> sizes;
  int reads = 0;
  keys_.on_read_key = [&](const crt::TextScreen& s) {
    sizes.emplace_back(s.Columns(), s.Rows());
    if (++reads == 1) keys_.set_size(120, 30);
    if (reads == 2) keys_.set_size(80, 24);
  };
  Keys({kDown, kDown, kF10});
  EXPECT_EQ(Run({"t"}), 0);
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0], std::make_pair(80, 25));
  EXPECT_EQ(sizes[1], std::make_pair(120, 30));
  EXPECT_EQ(sizes[2], std::make_pair(80, 25));  // 24 rows: the 80 x 25 layout, one text row fewer
  EXPECT_EQ(Cells(Shown(), 60, 2, 10), " Line: 2:1");
  EXPECT_EQ(Shown().Attr(1, 24), 0x9F);
}

// A bracketed paste from the terminal is taken as text: no key acts, and a
// long line stays one line.
TEST_F(EnvironmentTest, BracketedPasteIsTakenAsText) {
  Put("t.pas", "\r\n");
  Input("\x1b[200~" + std::string(102, 'p') + "\r\n\x06\x1b[21~end.\x1b[201~");
  Keys({kF2, kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(ReadText("t.pas"), std::string(102, 'p') + "\r\n[21~end.\r\n");
}

// F5 saves under another name at any time; the text then has that name.
// The template is refused as a name, and Esc saves nothing.
TEST_F(EnvironmentTest, F5SavesUnderAnotherName) {
  Put("t.pas", "a\r\n");
  screen::ScreenBuffer dialog, refused;
  Keys({Extended(0x3F)});
  SnapHere(&dialog);
  Type("predef");
  Keys({kEnterKey});
  SnapHere(&refused);
  Keys({Extended(0x3F), kEscKey, Char('b'), Extended(0x3F)});
  Type("u");
  Keys({kEnterKey, kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(Cells(dialog, 21, 5, 11), " Save as...");
  EXPECT_EQ(screen::RowText(refused, 25).substr(0, 30), " The template is not overwritt");
  EXPECT_EQ(::access("PREDEF.PAS", F_OK), -1);
  EXPECT_EQ(ReadText("u.PAS"), "ba\r\n");
  EXPECT_EQ(ReadText("t.pas"), "a\r\n");
  EXPECT_EQ(env_->file_name(), "u.PAS");
  EXPECT_EQ(Cells(Shown(), 2, 2, 20), " File: u.PAS        ");
}

TEST_F(EnvironmentTest, ChangedMarkerAndSaveConfirmation) {
  Put("t.pas", "a\r\n");
  screen::ScreenBuffer start, typed, saved;
  SnapHere(&start);
  Type("b");
  SnapHere(&typed);
  Keys({kF2});
  SnapHere(&saved);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(Cells(start, 50, 2, 9), std::string(9, '\xDB'));
  EXPECT_EQ(Cells(typed, 50, 2, 9), " Changed ");
  EXPECT_EQ(typed.Attr(50, 2), 0xF4);
  EXPECT_EQ(Cells(saved, 50, 2, 9), std::string(9, '\xDB'));
  EXPECT_EQ(screen::RowText(saved, 25).substr(0, 21), " Saved T.PAS: 1 line ");
  EXPECT_EQ(ReadText("t.pas"), "ba\r\n");
}

TEST(KitFiles, FoundThroughTheKitRoot) {
  EXPECT_EQ(KitRoot("/opt/vexel", "/somewhere/BIN"), "/opt/vexel");
  EXPECT_EQ(KitRoot("", "/home/u/kit/BIN"), "/home/u/kit");
  EXPECT_EQ(KitRoot("", "/home/u/kit/BIN/"), "/home/u/kit");
  const vexel_test::ScratchFolder kit_folder{{"BIN", "HELP", "WORK"}};
  const std::string kit = kit_folder.path().string();
  Options options;
  FindKitFiles(kit, options);
  EXPECT_EQ(options.help_file, "..\\HELP\\VEXELIDE.HLP");  // nothing there: the old place stays
  EXPECT_EQ(options.template_file, "");
  WriteText(kit + "/HELP/VEXELIDE.HLP", "x");
  WriteText(kit + "/WORK/PREDEF.PAS", "x");
  FindKitFiles(KitRoot("", kit + "/BIN"), options);
  EXPECT_EQ(options.help_file, kit + "/HELP/VEXELIDE.HLP");
  EXPECT_EQ(options.template_file, kit + "/WORK/PREDEF.PAS");
}

}  // namespace
}  // namespace ide

namespace ide {
namespace {

using vexel_test::ReadText;
using vexel_test::WriteText;

// Builds with the kit's own compiler: what a user sees at the pause, and
// what F7 shows later.
class RealBuildTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    // The kit CTest names, or the one beside the test program's build
    // folder when the test runs by hand.
    const char* from_env = std::getenv("VEXEL_KIT_DIR");
    const std::string kit = from_env != nullptr ? from_env : ProgramFolder() + "/../kit";
    if (::access((kit + "/BIN/vexelpas").c_str(), X_OK) != 0) GTEST_SKIP() << "vexelpas is not built";
    options_.kit_bin = kit + "/BIN";
    options_.vexel.clear();
  }
  // The screen rows from the first line after the closing lines up to the
  // pause, trailing blanks removed.
  std::vector<std::string> BuildRows(const screen::ScreenBuffer& s) {
    std::vector<std::string> rows;
    for (int y = 8; y <= 25; ++y) {
      std::string row = screen::RowText(s, y);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  // The screen after the key of the pause: the line break that follows
  // scrolls it when the pause stood on the bottom row.
  static std::string AfterPauseKey(const screen::ScreenBuffer& pause) {
    std::string bytes(pause.bytes().begin(), pause.bytes().end());
    if (screen::RowText(pause, 25).rfind("Press any key", 0) == 0) {
      bytes = bytes.substr(160);
      for (int i = 0; i < 80; ++i) bytes += " \x07";
    }
    return bytes;
  }
};

TEST_F(RealBuildTest, CorrectProgram) {
  // The variable comes from the simulated calculator's screen.
  Put("hello.pas",
      "program 'hello';\r\nuses tios;\r\nvar i: integer;\r\nbegin\r\n  tios::PixelOn(3, 3);\r\n"
      "  i := tios::PixelTest(3, 3);\r\nend.\r\n");
  screen::ScreenBuffer pause;
  Keys({kF9});
  SnapHere(&pause);
  Keys({Char(' '), kF10});
  EXPECT_EQ(Run({"hello"}), 0);
  const auto rows = BuildRows(pause);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Programm compiled without any errors"), rows.end());
  // Without a tool chain the program runs on the simulated calculator and
  // vexelrun's report of its variables follows.
  EXPECT_EQ(rows[rows.size() - 4], kNoToolChain);
  EXPECT_EQ(rows[rows.size() - 3], "--- vexelrun report of HELLO.asm: 1 variable ---");
  EXPECT_EQ(rows[rows.size() - 2], "i: integer = 1");
  EXPECT_EQ(rows.back(), "Press any key to continue . . .");
  EXPECT_TRUE(dos::FileExists("HELLO.asm"));
  EXPECT_EQ(ReadText("oldscr.idf"), AfterPauseKey(pause));
  // The compiler's banner box arrives in UTF-8 and stands in the screen as
  // code page 437 box characters.
  bool box = false;
  for (int y = 8; y <= 25; ++y) box = box || screen::RowText(pause, y).find('\xC4') != std::string::npos;
  EXPECT_TRUE(box);
}

// The source disappears after it was loaded: the compiler refuses with a
// non-zero exit code, so the build stops there; the editor still holds the
// text.
TEST_F(RealBuildTest, VanishedSourceStopsTheBuild) {
  Put("gone.pas", "program 'gone';\r\n");
  screen::ScreenBuffer pause;
  Keys({kF9});
  SnapHere(&pause);
  Keys({Char(' '), kF10});
  Environment env(screen_, options_);
  keys_.on_read_key = [&, inner = keys_.on_read_key](const crt::TextScreen& s) {
    if (::access("gone.pas", F_OK) == 0 && pushed_ - keys_.pending_keys() == 0) ::unlink("gone.pas");
    inner(s);
  };
  EXPECT_EQ(env.Run({"gone"}), 0);
  EXPECT_EQ(Cells(Shown(), 2, 3, 15), "program 'gone';");
  const auto rows = BuildRows(pause);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[rows.size() - 3], " File not found");
  EXPECT_EQ(rows[rows.size() - 2], "There was an error during Pascalcompiling");
}

TEST_F(RealBuildTest, HelpFromTheKit) {
  Put("t.pas", "keep\r\n");
  const std::string help = options_.kit_bin + "/../HELP/VEXELIDE.HLP";
  if (::access(help.c_str(), R_OK) != 0) GTEST_SKIP() << "the kit's help is not built";
  options_.help_file = help;
  screen::ScreenBuffer shown, after;
  Keys({kF1});
  SnapHere(&shown);
  Keys({kEscKey});
  SnapHere(&after);
  Keys({kF10});
  EXPECT_EQ(Run({"t"}), 0);
  EXPECT_EQ(Cells(shown, 37, 2, 4), "Help");
  EXPECT_EQ(Cells(after, 2, 3, 4), "keep");
  EXPECT_EQ(Cells(after, 2, 2, 20), " File: T.PAS        ");
}

TEST_F(RealBuildTest, WrongProgram) {
  Put("bad.pas", "begin\r\nend.\r\n");
  screen::ScreenBuffer pause;
  Keys({kF9});
  SnapHere(&pause);
  Keys({Char(' '), kF10});
  EXPECT_EQ(Run({"bad"}), 0);
  const auto rows = BuildRows(pause);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[rows.size() - 3], "Error [1] 13: 'program' not found");
  EXPECT_EQ(rows[rows.size() - 2], "There was an error during Pascalcompiling");
  EXPECT_EQ(rows.back(), "Press any key to continue . . .");
  EXPECT_EQ(ReadText("oldscr.idf"), AfterPauseKey(pause));
}

}  // namespace
}  // namespace ide
