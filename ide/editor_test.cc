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
          kEnterKey = keys::Char(keys::kEnter), kBack = keys::Char(keys::kBackspace);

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
      {"characters above z, Tab, Esc, F5 and F6 are ignored", {"ab"}, {0, 0, 2},
       {keys::Char('{'), keys::Char('|'), keys::Char('}'), keys::Char('~'), keys::Char(9), keys::Char(keys::kEsc),
        keys::Extended(0x3F), keys::Extended(0x40)},
       {"ab"}, {0, 0, 2}},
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
      {"Backspace never joins lines", {"a", "b"}, {0, 1, 1}, {kBack}, {"a", "b"}, {0, 1, 1}},
      {"Del removes the character under the cursor", {"abc"}, {0, 0, 2}, {kDel}, {"ac"}, {0, 0, 2}},
      {"Del on the last character", {"abc"}, {0, 0, 3}, {kDel}, {"ab"}, {0, 0, 3}},
      {"Del past the end of a line does nothing", {"abc", "d"}, {0, 0, 4}, {kDel}, {"abc", "d"}, {0, 0, 4}},
      {"Del on an empty middle line removes it", {"a", "", "b"}, {0, 1, 1}, {kDel}, {"a", "b"}, {0, 1, 1}},
      {"Del on an empty last line does nothing", {"a", ""}, {0, 1, 1}, {kDel}, {"a", ""}, {0, 1, 1}},
      {"Home", {"abc"}, {0, 0, 9}, {kHome}, {"abc"}, {0, 0, 1}},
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
      {0x3B, Command::kHelp},  {0x3C, Command::kSave},      {0x3D, Command::kLoad},
      {0x3E, Command::kTemplate}, {0x41, Command::kOldScreen}, {0x42, Command::kTools},
      {0x43, Command::kBuild}, {0x44, Command::kQuit},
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

TEST(Editor, ModifiedOnlyByEdits) {
  Editor e;
  e.store().Assign({"abc", "", "d"});
  for (Key k : {kDown, kUp, kEnd, kHome, kRight, kLeft, kPgDn, kPgUp, keys::Char('{')}) e.HandleKey(k);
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
