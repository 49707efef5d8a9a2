#include "ide/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ide {
namespace {

using Lines = std::vector<std::string>;

Lines Text(const Editor& e) {
  Lines lines;
  for (int i = 0; i <= e.store().last_line(); ++i) lines.push_back(e.store().Line(i));
  return lines;
}

Lines Numbered(int count) {
  Lines lines;
  for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

struct Place {
  int top, row, col;
  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << "{top " << p.top << ", row " << p.row << ", col " << p.col << "}";
}

struct KeyCase {
  const char* name;
  Lines before;
  Place at;
  std::vector<Key> keys;
  Lines after;
  Place then;
};

const Key kHome = keys::Extended(keys::kHome), kUp = keys::Extended(keys::kUp), kPgUp = keys::Extended(keys::kPgUp),
          kLeft = keys::Extended(keys::kLeft), kRight = keys::Extended(keys::kRight), kEnd = keys::Extended(keys::kEnd),
          kDown = keys::Extended(keys::kDown), kPgDn = keys::Extended(keys::kPgDn), kDel = keys::Extended(keys::kDel),
          kEnterKey = keys::Char(keys::kEnter), kBack = keys::Char(keys::kBackspace), kTab = keys::Char(keys::kTab),
          kCtrlHome = keys::Extended(keys::kCtrlHome), kCtrlEnd = keys::Extended(keys::kCtrlEnd),
          kUndo = keys::Char(kCtrlZ), kRedo = keys::Char(kCtrlY);

TEST(Editor, EditingKeys) {
  const std::string l78(78, 'm');
  const std::string l80(80, 'w');
  const Lines n30 = Numbered(30);
  Lines n30_del = n30;
  const KeyCase kCases[] = {
      {"typing at column 5 pads with blanks", {""}, {0, 0, 5}, {keys::Char('x')}, {"    x"}, {0, 0, 6}},
      {"typing inside a line moves the rest right", {"abc"}, {0, 0, 2}, {keys::Char('Z')}, {"aZbc"}, {0, 0, 3}},
      {"typing at column 78 keeps the cursor there", {""}, {0, 0, 78}, {keys::Char('q')},
       {std::string(77, ' ') + "q"}, {0, 0, 78}},
      {"a line of 78 takes no character", {l78}, {0, 0, 10}, {keys::Char('a')}, {l78}, {0, 0, 10}},
      {"a line of 78 takes none at its end either", {l78}, {0, 0, 78}, {keys::Char('a')}, {l78}, {0, 0, 78}},
      {"space and z are typed", {""}, {0, 0, 1}, {keys::Char(' '), keys::Char('z')}, {" z"}, {0, 0, 3}},
      {"braces, bar and tilde are typed: comments can be written", {"ab"}, {0, 0, 2},
       {keys::Char('{'), keys::Char('|'), keys::Char('}'), keys::Char('~')}, {"a{|}~b"}, {0, 0, 6}},
      {"Esc and control characters without a key are no text", {"ab"}, {0, 0, 2},
       {keys::Char(keys::kEsc), keys::Char(1), keys::Char(127), keys::Char(31)}, {"ab"}, {0, 0, 2}},
      {"Tab inserts blanks up to the next stop", {"ab"}, {0, 0, 2}, {kTab}, {"a       b"}, {0, 0, 9}},
      {"Tab on a stop goes to the next one", {"ab"}, {0, 0, 9}, {kTab}, {"ab"}, {0, 0, 17}},
      {"Tab inside a line from column 9", {"12345678abc"}, {0, 0, 9}, {kTab}, {"12345678        abc"}, {0, 0, 17}},
      {"Tab past the end moves the cursor only", {"ab"}, {0, 0, 4}, {kTab}, {"ab"}, {0, 0, 9}},
      {"Tab that would pass 78 characters is refused", {std::string(75, 'k')}, {0, 0, 3}, {kTab},
       {std::string(75, 'k')}, {0, 0, 3}},
      {"Tab near the right edge stops at column 78", {""}, {0, 0, 75}, {kTab}, {""}, {0, 0, 78}},
      {"Enter splits begin end at column 7", {"x", "begin end", "y"}, {0, 1, 7}, {kEnterKey},
       {"x", "begin ", "end", "y"}, {0, 2, 1}},
      {"Enter on the last line appends a line", {"a", "b"}, {0, 1, 2}, {kEnterKey}, {"a", "b", ""}, {0, 2, 1}},
      {"Enter past the end moves nothing", {"ab"}, {0, 0, 9}, {kEnterKey}, {"ab", ""}, {0, 1, 1}},
      {"Enter on the bottom row scrolls", n30, {0, 20, 1}, {kEnterKey},
       [&] { Lines l = n30; l.insert(l.begin() + 20, ""); return l; }(), {1, 20, 1}},
      {"Backspace at column 1 does nothing", {"abc"}, {0, 0, 1}, {kBack}, {"abc"}, {0, 0, 1}},
      {"Backspace just past the end removes the last character", {"abc"}, {0, 0, 4}, {kBack}, {"ab"}, {0, 0, 3}},
      {"Backspace inside a line", {"abc"}, {0, 0, 2}, {kBack}, {"bc"}, {0, 0, 1}},
      {"Backspace far past the end does nothing", {"abc"}, {0, 0, 6}, {kBack}, {"abc"}, {0, 0, 6}},
      {"Backspace at column 1 joins the line to the one above", {"x", "begin ", "end", "y"}, {0, 2, 1}, {kBack},
       {"x", "begin end", "y"}, {0, 1, 7}},
      {"Backspace at column 1 of the first line does nothing", {"a", "b"}, {0, 0, 1}, {kBack}, {"a", "b"}, {0, 0, 1}},
      {"Backspace at column 1 up to 80 characters joins", {std::string(40, 'a'), std::string(40, 'b')}, {0, 1, 1},
       {kBack}, {std::string(40, 'a') + std::string(40, 'b')}, {0, 0, 41}},
      {"Backspace at column 1 beyond 80 characters is refused", {std::string(41, 'a'), std::string(40, 'b')},
       {0, 1, 1}, {kBack}, {std::string(41, 'a'), std::string(40, 'b')}, {0, 1, 1}},
      {"Backspace joining on the top row scrolls up", n30, {5, 0, 1}, {kBack},
       [&] { Lines l = n30; l[4] += l[5]; l.erase(l.begin() + 5); return l; }(), {4, 0, 7}},
      {"Del removes the character under the cursor", {"abc"}, {0, 0, 2}, {kDel}, {"ac"}, {0, 0, 2}},
      {"Del on the last character", {"abc"}, {0, 0, 3}, {kDel}, {"ab"}, {0, 0, 3}},
      {"Del at the end of a line joins the next one", {"abc", "d"}, {0, 0, 4}, {kDel}, {"abcd"}, {0, 0, 4}},
      {"Del far past the end joins at the end", {"abc", "d"}, {0, 0, 9}, {kDel}, {"abcd"}, {0, 0, 4}},
      {"Del at the end beyond 80 characters is refused", {std::string(77, 'm'), "wxyz"}, {0, 0, 78}, {kDel},
       {std::string(77, 'm'), "wxyz"}, {0, 0, 78}},
      {"Del at the end of the last line does nothing", {"a", "bc"}, {0, 1, 3}, {kDel}, {"a", "bc"}, {0, 1, 3}},
      {"Del on an empty middle line removes it", {"a", "", "b"}, {0, 1, 1}, {kDel}, {"a", "b"}, {0, 1, 1}},
      {"Del on an empty last line does nothing", {"a", ""}, {0, 1, 1}, {kDel}, {"a", ""}, {0, 1, 1}},
      {"Home", {"abc"}, {0, 0, 9}, {kHome}, {"abc"}, {0, 0, 1}},
      {"Ctrl+Home goes to the top of the text", n30, {9, 20, 5}, {kCtrlHome}, n30, {0, 0, 1}},
      {"Ctrl+End goes past the end of the last line", n30, {0, 3, 1}, {kCtrlEnd}, n30, {22, 7, 8}},
      {"Ctrl+End in view moves the cursor only", {"a", "bc"}, {0, 0, 1}, {kCtrlEnd}, {"a", "bc"}, {0, 1, 3}},
      {"End goes past the line's end", {"abc"}, {0, 0, 1}, {kEnd}, {"abc"}, {0, 0, 4}},
      {"End on an 80-character line stays in the view", {l80}, {0, 0, 1}, {kEnd}, {l80}, {0, 0, 78}},
      {"End on a 78-character line", {l78}, {0, 0, 1}, {kEnd}, {l78}, {0, 0, 78}},
      {"Left stops at column 1", {"ab"}, {0, 0, 2}, {kLeft, kLeft}, {"ab"}, {0, 0, 1}},
      {"Right stops at column 78", {"ab"}, {0, 0, 77}, {kRight, kRight}, {"ab"}, {0, 0, 78}},
      {"Up moves the cursor", n30, {5, 3, 1}, {kUp}, n30, {5, 2, 1}},
      {"Up on the top row scrolls", n30, {5, 0, 1}, {kUp}, n30, {4, 0, 1}},
      {"Up at the top of the text stays", n30, {0, 0, 1}, {kUp}, n30, {0, 0, 1}},
      {"Down moves the cursor", n30, {0, 3, 1}, {kDown}, n30, {0, 4, 1}},
      {"Down on the bottom row scrolls", n30, {0, 20, 1}, {kDown}, n30, {1, 20, 1}},
      {"Down stops on the last line", n30, {9, 20, 1}, {kDown}, n30, {9, 20, 1}},
      {"Down in a short text stops on its last line", {"a", "b"}, {0, 1, 1}, {kDown}, {"a", "b"}, {0, 1, 1}},
      {"PgUp by 20", n30, {25, 4, 3}, {kPgUp}, n30, {5, 4, 3}},
      {"PgUp near the top goes to the top", n30, {10, 4, 3}, {kPgUp}, n30, {0, 4, 3}},
      {"PgDn by 20", n30, {0, 5, 2}, {kPgDn}, n30, {20, 5, 2}},
      // The last line comes to the top of the view; the cursor row is
      // brought onto it instead of staying below the text.
      {"PgDn near the end puts the last line on top", n30, {20, 5, 2}, {kPgDn}, n30, {29, 0, 2}},
      {"typing after PgDn near the end lands in the text", n30, {20, 5, 1}, {kPgDn, keys::Char('!')},
       [&] { Lines l = n30; l[29] = "!line 29"; return l; }(), {29, 0, 2}},
      {"Enter after PgDn splits the last line", n30, {20, 7, 1}, {kPgDn, kEnterKey},
       [&] { Lines l = n30; l[29] = ""; l.push_back("line 29"); return l; }(), {29, 1, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Editor e;
    e.store().Assign(c.before);
    e.MoveTo(c.at.top, c.at.row, c.at.col);
    ASSERT_EQ((Place{e.top_line(), e.cursor_row(), e.cursor_col()}), c.at);
    for (const Key& k : c.keys) EXPECT_EQ(e.HandleKey(k), Command::kNone);
    EXPECT_EQ(Text(e), c.after);
    EXPECT_EQ((Place{e.top_line(), e.cursor_row(), e.cursor_col()}), c.then);
  }
}

TEST(Editor, FunctionKeysAreCommands) {
  const std::pair<int, Command> kCases[] = {
      {0x3B, Command::kHelp},      {0x3C, Command::kSave},     {0x3D, Command::kLoad},  {0x3E, Command::kTemplate},
      {0x41, Command::kOldScreen}, {0x42, Command::kTools},    {0x43, Command::kBuild}, {0x44, Command::kQuit},
      {0x3F, Command::kSaveAs},    {0x40, Command::kFindNext},
  };
  for (const auto& [code, command] : kCases) {
    SCOPED_TRACE(code);
    Editor e;
    e.store().Assign({"keep"});
    EXPECT_EQ(e.HandleKey(keys::Extended(code)), command);
    EXPECT_EQ(e.store().Line(0), "keep");
    EXPECT_FALSE(e.modified());
  }
}

TEST(Editor, ControlKeysAreCommands) {
  Editor e;
  e.store().Assign({"keep"});
  EXPECT_EQ(e.HandleKey(keys::Char(kCtrlF)), Command::kFind);
  EXPECT_EQ(e.HandleKey(keys::Char(kCtrlG)), Command::kGoToLine);
  EXPECT_EQ(e.store().Line(0), "keep");
  EXPECT_FALSE(e.modified());
}

// Each edit, undone step by step, gives back the text and the cursor it
// started from; redone, the text it made.
TEST(Editor, UndoAndRedoGiveBackEveryState) {
  const Lines n30 = Numbered(30);
  struct Case {
    const char* name;
    Lines before;
    Place at;
    std::vector<Key> keys;
    std::size_t steps;  // undo steps the keys make
  };
  auto type = [](const std::string& text) {
    std::vector<Key> k;
    for (char c : text) k.push_back(keys::Char(static_cast<std::uint8_t>(c)));
    return k;
  };
  auto join = [](std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case kCases[] = {
      {"a word typed is one step", {"ab"}, {0, 0, 3}, type("cdef"), 1},
      {"a blank starts the next step", {""}, {0, 0, 1}, type("begin end"), 2},
      {"typing elsewhere is another step", {"ab", "cd"}, {0, 0, 1}, join(type("x"), join({kDown}, type("y"))), 2},
      {"typing padded past the end", {"ab"}, {0, 0, 6}, type("z"), 1},
      {"Enter and Backspace at column 1", {"begin end"}, {0, 0, 7}, {kEnterKey, kBack}, 2},
      {"Enter, then Del at the end", {"begin end"}, {0, 0, 7}, {kEnterKey, kUp, kEnd, kDel}, 2},
      {"Del of an empty line", {"a", "", "b"}, {0, 1, 1}, {kDel}, 1},
      {"Backspace and Del inside a line", {"abcdef"}, {0, 0, 3}, {kBack, kDel, kDel}, 3},
      {"Tab", {"ab"}, {0, 0, 2}, {kTab}, 1},
      {"Enter on the bottom row scrolls back on undo", n30, {0, 20, 3}, {kEnterKey}, 1},
      {"splits and joins far down the text", n30, {9, 20, 3}, join({kEnterKey, kEnterKey}, {kBack, kUp, kBack}), 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Editor e;
    e.store().Assign(c.before);
    e.MoveTo(c.at.top, c.at.row, c.at.col);
    for (const Key& k : c.keys) e.HandleKey(k);
    const Lines after = Text(e);
    const Place then{e.top_line(), e.cursor_row(), e.cursor_col()};
    EXPECT_EQ(e.undo_steps(), c.steps);
    EXPECT_TRUE(e.modified());
    std::size_t undone = 0;
    while (e.HandleKey(kUndo) == Command::kNone && e.TakeMessage().empty()) ++undone;
    EXPECT_EQ(undone, c.steps);
    EXPECT_EQ(Text(e), c.before);
    EXPECT_EQ(e.current_line(), c.at.top + c.at.row);
    EXPECT_EQ(e.cursor_col(), c.at.col);
    EXPECT_FALSE(e.modified());
    while (e.HandleKey(kRedo) == Command::kNone && e.TakeMessage().empty()) {
    }
    EXPECT_EQ(Text(e), after);
    EXPECT_EQ((Place{e.top_line(), e.cursor_row(), e.cursor_col()}), then);
    EXPECT_TRUE(e.modified());
  }
}

TEST(Editor, ModifiedFollowsTheSavedStateThroughUndo) {
  Editor e;
  e.store().Assign({"a"});
  e.MoveTo(0, 0, 2);
  e.HandleKey(keys::Char('b'));
  e.set_modified(false);  // saved as "ab"
  e.HandleKey(keys::Char('c'));
  EXPECT_TRUE(e.modified());
  e.HandleKey(kUndo);
  EXPECT_FALSE(e.modified());
  e.HandleKey(kUndo);
  EXPECT_TRUE(e.modified());  // "a" is not what the file holds
  e.HandleKey(kRedo);
  EXPECT_FALSE(e.modified());
  // A new edit after an undo drops the redo steps; the saved state is gone
  // from the history when it was among them.
  e.HandleKey(kRedo);
  e.HandleKey(kUndo);
  e.HandleKey(kUndo);
  e.HandleKey(keys::Char('x'));
  EXPECT_EQ(e.store().Line(0), "ax");
  EXPECT_EQ(e.HandleKey(kRedo), Command::kNone);
  EXPECT_EQ(e.TakeMessage(), " Nothing to redo");
  e.HandleKey(kUndo);
  EXPECT_EQ(e.store().Line(0), "a");
  EXPECT_TRUE(e.modified());
  // A text from outside (received, recovered) is unsaved whatever undo does.
  e.NewText();
  e.set_modified(true);
  EXPECT_EQ(e.HandleKey(kUndo), Command::kNone);
  EXPECT_EQ(e.TakeMessage(), " Nothing to undo");
  EXPECT_TRUE(e.modified());
}

TEST(Editor, UndoKeepsTheNewestStepsWithinItsLimit) {
  Editor e;
  e.store().Assign({""});
  // Typing and Backspace in turn: every key is a step of its own.
  for (std::size_t i = 0; i < kUndoSteps + 10; ++i) {
    e.HandleKey(keys::Char('x'));
    e.HandleKey(kBack);
  }
  EXPECT_EQ(e.undo_steps(), kUndoSteps);
  while (e.Undo()) {
  }
  EXPECT_EQ(e.store().Line(0), "");
  EXPECT_TRUE(e.modified());  // the loaded state has left the history
}

TEST(Editor, FindAndGoTo) {
  struct Case {
    const char* name;
    Lines text;
    Place at;
    const char* what;
    bool found, wrapped;
    int line, col;
  };
  const Case kCases[] = {
      {"after the cursor on its line", {"begin x := 1; x := 2 end"}, {0, 0, 7}, "x :=", true, false, 0, 15},
      {"letters in either case", {"a", "WriteLn(x)"}, {0, 0, 1}, "writeln", true, false, 1, 1},
      {"from the top when below the cursor there is none",
       {"uses tios;", "b", "c"},
       {0, 2, 1},
       "tios",
       true,
       true,
       0,
       6},
      {"the current line before the cursor comes last", {"abc abc"}, {0, 0, 5}, "abc", true, true, 0, 1},
      {"a hit at the cursor is passed: find-next goes on", {"ab ab"}, {0, 0, 1}, "ab", true, false, 0, 4},
      {"not found leaves the cursor", {"abc"}, {0, 0, 2}, "zz", false, false, 0, 2},
      {"an empty search finds nothing", {"abc"}, {0, 0, 2}, "", false, false, 0, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Editor e;
    e.store().Assign(c.text);
    e.MoveTo(c.at.top, c.at.row, c.at.col);
    bool wrapped = true;
    EXPECT_EQ(e.Find(c.what, &wrapped), c.found);
    EXPECT_EQ(wrapped, c.wrapped);
    EXPECT_EQ(e.current_line(), c.line);
    EXPECT_EQ(e.cursor_col(), c.col);
  }
  Editor e;
  e.store().Assign(Numbered(100));
  e.GoTo(59, 1);  // far away: shown with lines above it
  EXPECT_EQ(e.current_line(), 59);
  EXPECT_EQ(e.top_line(), 52);
  e.GoTo(65, 1);  // in view: no scrolling
  EXPECT_EQ(e.top_line(), 52);
  e.GoTo(5000, 1);
  EXPECT_EQ(e.current_line(), 99);
}

TEST(Editor, ViewOfTwentyRows) {
  Editor e;
  e.store().Assign(Numbered(60));
  e.MoveTo(0, 20, 1);
  e.set_view_rows(20);  // the cursor stays on the same line, now on the last row
  EXPECT_EQ(e.current_line(), 20);
  EXPECT_EQ(e.cursor_row(), 19);
  e.HandleKey(kDown);
  EXPECT_EQ(e.top_line(), 2);
  EXPECT_EQ(e.cursor_row(), 19);
  e.HandleKey(kPgDn);
  EXPECT_EQ(e.top_line(), 21);
  e.HandleKey(kPgUp);
  EXPECT_EQ(e.top_line(), 2);
  e.MoveTo(0, 19, 1);
  e.HandleKey(kEnterKey);
  EXPECT_EQ(e.top_line(), 1);
  EXPECT_EQ(e.cursor_row(), 19);
}

TEST(Editor, ModifiedOnlyByEdits) {
  Editor e;
  e.store().Assign({"abc", "", "d"});
  for (Key k : {kDown, kUp, kEnd, kHome, kRight, kLeft, kPgDn, kPgUp, kCtrlEnd, kCtrlHome}) e.HandleKey(k);
  EXPECT_FALSE(e.modified());
  e.HandleKey(kBack);  // at column 1: nothing removed
  EXPECT_FALSE(e.modified());
  e.HandleKey(keys::Char('x'));
  EXPECT_TRUE(e.modified());
}

TEST(Editor, DeletedLineLeavesNoCopyBehind) {
  Editor e;
  e.store().Assign({"a", "", "last"});
  e.MoveTo(0, 1, 1);
  e.HandleKey(kDel);
  EXPECT_EQ(e.store().last_line(), 1);
  EXPECT_EQ(e.store().Line(2), "");  // the old slot of "last"
}

TEST(Editor, EnterOnFullStoreRefusesVisibly) {
  Editor e;
  e.store().Assign(Numbered(kMaxLines));
  ASSERT_TRUE(e.store().full());
  e.MoveTo(kMaxLines - 1, 0, 3);
  e.HandleKey(kEnterKey);
  EXPECT_EQ(e.store().last_line(), kMaxLines - 1);
  EXPECT_EQ(e.store().Line(kMaxLines - 1), "line 4000");
  EXPECT_EQ(e.cursor_col(), 3);
  EXPECT_NE(e.TakeMessage().find("full"), std::string::npos);
  EXPECT_EQ(e.TakeMessage(), "");
  // Typing still works on the full store.
  e.HandleKey(keys::Char('#'));
  EXPECT_EQ(e.store().Line(kMaxLines - 1), "li#ne 4000");
}

TEST(Editor, MovesNearTheEndOfAFullStoreStayInside) {
  Editor e;
  e.store().Assign(Numbered(kMaxLines));
  e.MoveTo(3990, 10, 1);
  for (int i = 0; i < 30; ++i) e.HandleKey(kDown);
  e.HandleKey(kPgDn);
  EXPECT_EQ(e.current_line(), kMaxLines - 1);
  EXPECT_EQ(e.top_line(), kMaxLines - 1);
}

}  // namespace
}  // namespace ide
