/*
 * Drives an Editor with sequences of keys and direct calls and checks the text, the cursor, the
 * view, the undo history and the messages that result. The tests fill the store directly through
 * store().Assign, which leaves the editor's history untouched, so a fresh editor starts at undo
 * position 0 and counts as unmodified. They then place the cursor with MoveTo, send keys through
 * HandleKey and read the outcome through the public accessors. The two largest tests run tables of
 * cases with a new Editor for each row; small helpers turn strings into key sequences, typed or
 * wrapped as a bracketed paste.
 */
#include "ide/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ide {
namespace {

using Lines = std::vector<std::string>;

// The loop includes last_line() because that is the index of the last line, not a count: an editor
// holding one empty line gives {""}, not an empty vector. Expected texts in the tables therefore
// have at least one element.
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

// GoogleTest uses this to print a Place when a comparison fails. It has to stand in the same
// namespace as Place to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << "{top " << p.top << ", row " << p.row << ", col " << p.col << "}";
}

// One row of the EditingKeys table: from text `before` with the cursor at `at`, pressing `keys` in
// order must give text `after` with the view and cursor at `then`. The name appears in the trace
// of a failure, as the loop has no other way to tell which row broke.
struct KeyCase {
  const char* name;
  Lines before;
  Place at;
  std::vector<Key> keys;
  Lines after;
  Place then;
};

// Keys built with Extended carry a scan code, those built with Char a character; the two are
// separate ranges, so a cursor key cannot be mistaken for a typed letter with the same number.
const Key kHome = keys::Extended(keys::kHome), kUp = keys::Extended(keys::kUp), kPgUp = keys::Extended(keys::kPgUp),
          kLeft = keys::Extended(keys::kLeft), kRight = keys::Extended(keys::kRight), kEnd = keys::Extended(keys::kEnd),
          kDown = keys::Extended(keys::kDown), kPgDn = keys::Extended(keys::kPgDn), kDel = keys::Extended(keys::kDel),
          kEnterKey = keys::Char(keys::kEnter), kBack = keys::Char(keys::kBackspace), kTab = keys::Char(keys::kTab),
          kCtrlHome = keys::Extended(keys::kCtrlHome), kCtrlEnd = keys::Extended(keys::kCtrlEnd),
          kUndo = keys::Char(kCtrlZ), kRedo = keys::Char(kCtrlY);
// The shifted cursor keys mark a block from where the cursor stood, while their plain counterparts
// end the marking. kPasteStart and kPasteEnd bracket a paste and carry no text themselves.
const Key kShiftRight = keys::Extended(keys::kShiftRight), kShiftDown = keys::Extended(keys::kShiftDown),
          kShiftEnd = keys::Extended(keys::kShiftEnd), kShiftLeft = keys::Extended(keys::kShiftLeft),
          kCopy = keys::Char(kCtrlC), kCut = keys::Char(kCtrlX), kPaste = keys::Char(kCtrlV),
          kDeleteLine = keys::Char(kCtrlD), kPasteStart = keys::Extended(keys::kPasteStart),
          kPasteEnd = keys::Extended(keys::kPasteEnd), kWordLeft = keys::Extended(keys::kCtrlLeft),
          kWordRight = keys::Extended(keys::kCtrlRight);

// Makes one key per byte, not per character, so a UTF-8 character of two bytes becomes two keys,
// as a terminal sends it. The cast matters where char is signed: byte 0xC3 would otherwise be a
// negative number before it is converted.
std::vector<Key> Type(const std::string& text) {
  std::vector<Key> k;
  for (char c : text) k.push_back(keys::Char(static_cast<std::uint8_t>(c)));
  return k;
}

// Takes `a` by value so that it can be extended and returned without changing the caller's
// sequence.
std::vector<Key> Join(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Between the two markers the bytes must act as text: a 0x1A here does not undo and a carriage
// return breaks a line without being an Enter key of its own.
std::vector<Key> Pasted(const std::string& text) { return Join(Join({kPasteStart}, Type(text)), {kPasteEnd}); }

// The three fixed lines mark the limits that matter: 78 characters just fill the default view, 80
// go past it, and kLineLength is the most a line can hold. Only the last may cause a refusal; the
// view's width limits nothing.
TEST(Editor, EditingKeys) {
  const std::string l78(78, 'm');
  const std::string l80(80, 'w');
  const std::string full(kLineLength, 'f');
  const Lines n30 = Numbered(30);
  Lines n30_del = n30;
  const KeyCase kCases[] = {
      {"typing at column 5 pads with blanks", {""}, {0, 0, 5}, {keys::Char('x')}, {"    x"}, {0, 0, 6}},
      {"typing inside a line moves the rest right", {"abc"}, {0, 0, 2}, {keys::Char('Z')}, {"aZbc"}, {0, 0, 3}},
      {"typing at column 78 goes on past the view", {""}, {0, 0, 78}, {keys::Char('q')},
       {std::string(77, ' ') + "q"}, {0, 0, 79}},
      {"a line of 78 takes more characters", {l78}, {0, 0, 10}, {keys::Char('a')},
       {l78.substr(0, 9) + "a" + l78.substr(9)}, {0, 0, 11}},
      {"78 characters, Enter and next give exactly those lines", {""}, {0, 0, 1},
       Join(Join(Type(std::string(78, 'a')), {kEnterKey}), Type("next")), {std::string(78, 'a'), "next"}, {0, 1, 5}},
      {"a full line takes no character", {full}, {0, 0, 10}, {keys::Char('a')}, {full}, {0, 0, 10}},
      {"Enter splits a long line where the cursor is", {l80 + "tail"}, {0, 0, 81}, {kEnterKey}, {l80, "tail"},
       {0, 1, 1}},
      {"space and z are typed", {""}, {0, 0, 1}, {keys::Char(' '), keys::Char('z')}, {" z"}, {0, 0, 3}},
      {"a blank typed right at the end is text", {"ab"}, {0, 0, 3}, {keys::Char(' ')}, {"ab "}, {0, 0, 4}},
      {"blanks typed past the end only move the cursor", {"ab"}, {0, 0, 5}, {keys::Char(' '), keys::Char(' ')},
       {"ab"}, {0, 0, 7}},
      {"a character after them brings its blanks", {"ab"}, {0, 0, 5}, {keys::Char(' '), keys::Char('c')},
       {"ab   c"}, {0, 0, 7}},
      {"braces, bar and tilde are typed: comments can be written", {"ab"}, {0, 0, 2},
       {keys::Char('{'), keys::Char('|'), keys::Char('}'), keys::Char('~')}, {"a{|}~b"}, {0, 0, 6}},
      {"Esc and control characters without a key are no text", {"ab"}, {0, 0, 2},
       {keys::Char(keys::kEsc), keys::Char(2), keys::Char(127), keys::Char(31)}, {"ab"}, {0, 0, 2}},
      {"Tab inserts blanks up to the next stop", {"ab"}, {0, 0, 2}, {kTab}, {"a       b"}, {0, 0, 9}},
      {"Tab on a stop goes to the next one", {"ab"}, {0, 0, 9}, {kTab}, {"ab"}, {0, 0, 17}},
      {"Tab inside a line from column 9", {"12345678abc"}, {0, 0, 9}, {kTab}, {"12345678        abc"}, {0, 0, 17}},
      {"Tab past the end moves the cursor only", {"ab"}, {0, 0, 4}, {kTab}, {"ab"}, {0, 0, 9}},
      {"Tab inside a long line", {std::string(75, 'k')}, {0, 0, 3}, {kTab}, {"kk      " + std::string(73, 'k')},
       {0, 0, 9}},
      {"Tab that would pass a full line is refused", {full}, {0, 0, 3}, {kTab}, {full}, {0, 0, 3}},
      {"Tab past the end goes on past the view", {""}, {0, 0, 75}, {kTab}, {""}, {0, 0, 81}},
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
      {"Backspace at column 1 beyond a full line is refused", {std::string(41, 'a'), full.substr(40)}, {0, 1, 1},
       {kBack}, {std::string(41, 'a'), full.substr(40)}, {0, 1, 1}},
      {"Backspace over typed padding leaves no blanks", {"ab"}, {0, 0, 6}, {keys::Char('x'), kBack}, {"ab"},
       {0, 0, 6}},
      {"Backspace drops the blanks it leaves at the end", {"ab  x"}, {0, 0, 6}, {kBack}, {"ab"}, {0, 0, 5}},
      {"Backspace joining on the top row scrolls up", n30, {5, 0, 1}, {kBack},
       [&] { Lines l = n30; l[4] += l[5]; l.erase(l.begin() + 5); return l; }(), {4, 0, 7}},
      {"Del removes the character under the cursor", {"abc"}, {0, 0, 2}, {kDel}, {"ac"}, {0, 0, 2}},
      {"Del on the last character", {"abc"}, {0, 0, 3}, {kDel}, {"ab"}, {0, 0, 3}},
      {"Del at the end of a line joins the next one", {"abc", "d"}, {0, 0, 4}, {kDel}, {"abcd"}, {0, 0, 4}},
      {"Del far past the end joins at the end", {"abc", "d"}, {0, 0, 9}, {kDel}, {"abcd"}, {0, 0, 4}},
      {"Del at the end beyond a full line is refused", {full.substr(3), "wxyz"}, {0, 0, kLineLength - 2}, {kDel},
       {full.substr(3), "wxyz"}, {0, 0, kLineLength - 2}},
      {"Del leaves the blanks a loaded line ended with", {"ab  "}, {0, 0, 2}, {kDel}, {"a  "}, {0, 0, 2}},
      {"Del at the end of the last line does nothing", {"a", "bc"}, {0, 1, 3}, {kDel}, {"a", "bc"}, {0, 1, 3}},
      {"Del on an empty middle line removes it", {"a", "", "b"}, {0, 1, 1}, {kDel}, {"a", "b"}, {0, 1, 1}},
      {"Del on an empty last line does nothing", {"a", ""}, {0, 1, 1}, {kDel}, {"a", ""}, {0, 1, 1}},
      {"Home", {"abc"}, {0, 0, 9}, {kHome}, {"abc"}, {0, 0, 1}},
      {"Ctrl+Right to the next word", {"x := a  + b"}, {0, 0, 1}, {kWordRight, kWordRight}, {"x := a  + b"},
       {0, 0, 6}},
      {"Ctrl+Right at the end goes to the next line", {"ab", "cd"}, {0, 0, 3}, {kWordRight}, {"ab", "cd"},
       {0, 1, 1}},
      {"Ctrl+Left to the start of the word", {"begin end"}, {0, 0, 8}, {kWordLeft}, {"begin end"}, {0, 0, 7}},
      {"Ctrl+Left over blanks to the word before", {"begin   end"}, {0, 0, 9}, {kWordLeft}, {"begin   end"},
       {0, 0, 1}},
      {"Ctrl+Left at column 1 goes to the end of the line above", {"ab", "cd"}, {0, 1, 1}, {kWordLeft},
       {"ab", "cd"}, {0, 0, 3}},
      {"Ctrl+Left far past the end", {"ab cd"}, {0, 0, 20}, {kWordLeft}, {"ab cd"}, {0, 0, 4}},
      {"Ctrl+Right counts UTF-8 characters", {"\xc3\xa9t\xc3\xa9 x"},
       {0, 0, 1}, {kWordRight}, {"\xc3\xa9t\xc3\xa9 x"}, {0, 0, 5}},
      {"Ctrl+Home goes to the top of the text", n30, {9, 20, 5}, {kCtrlHome}, n30, {0, 0, 1}},
      {"Ctrl+End goes past the end of the last line", n30, {0, 3, 1}, {kCtrlEnd}, n30, {22, 7, 8}},
      {"Ctrl+End in view moves the cursor only", {"a", "bc"}, {0, 0, 1}, {kCtrlEnd}, {"a", "bc"}, {0, 1, 3}},
      {"End goes past the line's end", {"abc"}, {0, 0, 1}, {kEnd}, {"abc"}, {0, 0, 4}},
      {"End on an 80-character line reaches past its end", {l80}, {0, 0, 1}, {kEnd}, {l80}, {0, 0, 81}},
      {"End on a 78-character line", {l78}, {0, 0, 1}, {kEnd}, {l78}, {0, 0, 79}},
      {"Left stops at column 1", {"ab"}, {0, 0, 2}, {kLeft, kLeft}, {"ab"}, {0, 0, 1}},
      {"Right goes on past the view", {"ab"}, {0, 0, 77}, {kRight, kRight}, {"ab"}, {0, 0, 79}},
      // UTF-8: a character of two or three bytes is one column.
      {"a typed e acute and Backspace leave nothing", {""}, {0, 0, 1}, {keys::Char(0xC3), keys::Char(0xA9), kBack},
       {""}, {0, 0, 1}},
      {"typing after a UTF-8 character", {"caf\xc3\xa9"}, {0, 0, 5}, {keys::Char('s')}, {"caf\xc3\xa9s"}, {0, 0, 6}},
      {"Del takes a whole UTF-8 character", {"a\xe2\x82\xac" "b"}, {0, 0, 2}, {kDel}, {"ab"}, {0, 0, 2}},
      {"End counts characters, not bytes", {"\xc3\xa9t\xc3\xa9"}, {0, 0, 1}, {kEnd}, {"\xc3\xa9t\xc3\xa9"},
       {0, 0, 4}},
      {"Enter never splits a character", {"\xc3\xa9\xc3\xa9"}, {0, 0, 2}, {kEnterKey}, {"\xc3\xa9", "\xc3\xa9"},
       {0, 1, 1}},
      {"a byte that starts no character is a code page 437 one", {""}, {0, 0, 1}, {keys::Char(0x82)},
       {"\xc3\xa9"}, {0, 0, 2}},
      // Blocks.
      {"Shift+Right marks, Ctrl+X cuts, Ctrl+V pastes", {"abcdef"}, {0, 0, 2},
       {kShiftRight, kShiftRight, kCut, kEnd, kPaste}, {"adefbc"}, {0, 0, 7}},
      {"a block over lines copied to the end", {"one", "two", "three"}, {0, 0, 2},
       {kShiftDown, kShiftRight, kCopy, kCtrlEnd, kPaste}, {"one", "two", "threene", "tw"}, {0, 3, 3}},
      {"marking backwards", {"abcdef"}, {0, 0, 5}, {kShiftLeft, kShiftLeft, kCut}, {"abef"}, {0, 0, 3}},
      {"typing takes the place of the block", {"abc", "d"}, {0, 0, 1}, {kShiftEnd, keys::Char('x')}, {"x", "d"},
       {0, 0, 2}},
      {"Backspace removes the block only", {"abc"}, {0, 0, 1}, {kShiftRight, kBack}, {"bc"}, {0, 0, 1}},
      {"a plain cursor key ends the marking", {"abc"}, {0, 0, 1}, {kShiftRight, kRight, kDel}, {"ab"}, {0, 0, 3}},
      {"Ctrl+A marks the whole text", {"ab", "cd"}, {0, 0, 2}, {keys::Char(kCtrlA), kCut}, {""}, {0, 0, 1}},
      {"Ctrl+V with nothing copied", {"abc"}, {0, 0, 1}, {kPaste}, {"abc"}, {0, 0, 1}},
      {"Ctrl+D removes the line", {"a", "b", "c"}, {0, 1, 1}, {kDeleteLine}, {"a", "c"}, {0, 1, 1}},
      {"Ctrl+D on the last line", {"a", "b"}, {0, 1, 1}, {kDeleteLine}, {"a"}, {0, 0, 1}},
      {"Ctrl+D on the only line empties it", {"abc"}, {0, 0, 2}, {kDeleteLine}, {""}, {0, 0, 2}},
      // A bracketed paste is text: line breaks of any kind, no key acts.
      {"a paste of lines", {"[]"}, {0, 0, 2}, Pasted("x := 1;\r\n  y\nz\rw"), {"[x := 1;", "  y", "z", "w]"},
       {0, 3, 2}},
      {"a pasted 102-character line stays one line", {""}, {0, 0, 1}, Pasted(std::string(102, 'p')),
       {std::string(102, 'p')}, {0, 0, 103}},
      {"control keys in a paste do nothing", {""}, {0, 0, 1}, Pasted("a\x1a\x06" "b\x1b[A"), {"ab[A"}, {0, 0, 5}},
      {"a pasted Tab is blanks", {""}, {0, 0, 1}, Pasted("a\tb"), {"a       b"}, {0, 0, 10}},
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
    // A new editor for each row keeps clipboard, marking, history and a half-typed character from
    // reaching the next one. "Ctrl+V with nothing copied" depends on this.
    Editor e;
    e.store().Assign(c.before);
    e.MoveTo(c.at.top, c.at.row, c.at.col);
    // MoveTo holds the position within the text and the view, so a row with an impossible start
    // would quietly test another one. The assertion catches that; being an ASSERT it also ends the
    // whole test, so later rows do not run.
    ASSERT_EQ((Place{e.top_line(), e.cursor_row(), e.cursor_col()}), c.at);
    // The keys in this table are handled inside the editor. Any other command than kNone would
    // mean that a key was passed on to the main loop instead of acting on the text.
    for (const Key& k : c.keys) EXPECT_EQ(e.HandleKey(k), Command::kNone);
    EXPECT_EQ(Text(e), c.after);
    EXPECT_EQ((Place{e.top_line(), e.cursor_row(), e.cursor_col()}), c.then);
  }
}

// The scan codes are written as numbers rather than taken from kF2 to kF9, so a slip in those
// constants shows up here. The text and the modified flag are checked too, because a command key
// must leave the work to the main loop and change nothing itself.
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

// These arrive as characters, not scan codes, so this covers the path that typed text takes as
// well. Ctrl+S must give the same command as F2, and none of the four may end up in the line as a
// character.
TEST(Editor, ControlKeysAreCommands) {
  Editor e;
  e.store().Assign({"keep"});
  EXPECT_EQ(e.HandleKey(keys::Char(kCtrlF)), Command::kFind);
  EXPECT_EQ(e.HandleKey(keys::Char(kCtrlG)), Command::kGoToLine);
  EXPECT_EQ(e.HandleKey(keys::Char(kCtrlR)), Command::kReplace);
  EXPECT_EQ(e.HandleKey(keys::Char(kCtrlS)), Command::kSave);
  EXPECT_EQ(e.store().Line(0), "keep");
  EXPECT_FALSE(e.modified());
}

// Each edit, undone step by step, gives back the text and the cursor it
// started from; redone, the text it made.
TEST(Editor, UndoAndRedoGiveBackEveryState) {
  const Lines n30 = Numbered(30);
  // `steps` counts edits, not keys: cursor movements make no step, and a run of typed characters
  // makes a single one. The cursor in `at` is also what undoing everything must restore.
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
    // Undo returns kNone whether or not it did anything, so the message " Nothing to undo" is what
    // ends the loop. The key press that brings it is not counted, and TakeMessage clears it, so
    // the redo loop below starts with no message waiting.
    std::size_t undone = 0;
    while (e.HandleKey(kUndo) == Command::kNone && e.TakeMessage().empty()) ++undone;
    EXPECT_EQ(undone, c.steps);
    EXPECT_EQ(Text(e), c.before);
    // After undo only the line and column are compared, not the top row: the same line may stand
    // elsewhere in the view. After redo the whole Place has to match.
    EXPECT_EQ(e.current_line(), c.at.top + c.at.row);
    EXPECT_EQ(e.cursor_col(), c.at.col);
    // Undoing everything leads back to position 0, which a fresh editor regards as saved, so the
    // text must count as unmodified again.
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
  // Marks the current position, 1, as the one the file holds. From here on modified() compares the
  // current position with it.
  e.set_modified(false);  // saved as "ab"
  // Must start a step of its own although it continues a typed run. If it grew the step that holds
  // "b", the position would stay at 1 and the text "abc" would pass for the saved one.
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
  // The new step again takes position 1, the number under which "ab" was saved. A remembered 1
  // would make "ax" look saved, so dropping the redo steps has to forget the saved position as
  // well.
  e.HandleKey(keys::Char('x'));
  EXPECT_EQ(e.store().Line(0), "ax");
  EXPECT_EQ(e.HandleKey(kRedo), Command::kNone);
  EXPECT_EQ(e.TakeMessage(), " Nothing to redo");
  e.HandleKey(kUndo);
  EXPECT_EQ(e.store().Line(0), "a");
  EXPECT_TRUE(e.modified());
  // A text from outside (received, recovered) is unsaved whatever undo does.
  e.NewText();
  // With no position marked as saved, the text counts as modified even at position 0 with an empty
  // history. That keeps received or recovered text from being taken for something a file already
  // holds.
  e.set_modified(true);
  EXPECT_EQ(e.HandleKey(kUndo), Command::kNone);
  EXPECT_EQ(e.TakeMessage(), " Nothing to undo");
  EXPECT_TRUE(e.modified());
}

// Each round makes two steps, so the loop makes 2 * (20000 + 10) = 40020 and the oldest 20020 must
// go. That number is even, so the oldest step kept is again a typed 'x' on an empty line, and
// undoing everything that is left ends at "".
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
  // The text equals the loaded one, but the editor compares positions, not contents: position 0
  // now stands for a later state than the one loaded.
  EXPECT_TRUE(e.modified());  // the loaded state has left the history
}

// Find passes a hit right at the cursor and reports in `wrapped` whether it had to start again
// from the top. In the first row the cursor stands on the "x :=" at column 7, so the next one, at
// column 15, is expected. In "abc abc" from column 5 nothing follows, so the hit is at column 1
// with `wrapped` true.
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
    // Starts as true so that the rows expecting false, including those where nothing is found,
    // prove that Find writes the value and does not just leave it alone.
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
  // The 100 lines have indexes 0 to 99, so a target beyond them is held at 99.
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
  // Ctrl+Home has to come last: it leaves the cursor at the first column of the first line, the
  // one place where the Backspace below has neither a character to remove nor a line to join.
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
  // Asks for a line past last_line(), where the store must answer with an empty string. "last" has
  // moved up to index 1, and its text must not still be readable at index 2.
  EXPECT_EQ(e.store().Line(2), "");  // the old slot of "last"
}

TEST(Editor, EnterOnFullStoreRefusesVisibly) {
  Editor e;
  e.store().Assign(Numbered(kMaxLines));
  ASSERT_TRUE(e.store().full());
  // The last line is put at the top of the view with row 0, since any row below it would lie past
  // the text.
  e.MoveTo(kMaxLines - 1, 0, 3);
  e.HandleKey(kEnterKey);
  EXPECT_EQ(e.store().last_line(), kMaxLines - 1);
  EXPECT_EQ(e.store().Line(kMaxLines - 1), "line 4000");
  EXPECT_EQ(e.cursor_col(), 3);
  EXPECT_NE(e.TakeMessage().find("full"), std::string::npos);
  // Taking a message clears it, so the main loop shows a refusal once and not again after the next
  // key.
  EXPECT_EQ(e.TakeMessage(), "");
  // Typing still works on the full store.
  e.HandleKey(keys::Char('#'));
  // Typing replaces one line by one line and so needs no free slot. Column 3 lies between "li" and
  // "ne".
  EXPECT_EQ(e.store().Line(kMaxLines - 1), "li#ne 4000");
}

// The start, 3990 + 10, is already the last line, 4000, so the 30 Downs must not move or scroll.
// PgDn then aims at top 4010 and is held at 4000; the row must drop from 10 to 0 with it, or top
// plus row would point past the end of the store.
TEST(Editor, MovesNearTheEndOfAFullStoreStayInside) {
  Editor e;
  e.store().Assign(Numbered(kMaxLines));
  e.MoveTo(3990, 10, 1);
  for (int i = 0; i < 30; ++i) e.HandleKey(kDown);
  e.HandleKey(kPgDn);
  EXPECT_EQ(e.current_line(), kMaxLines - 1);
  EXPECT_EQ(e.top_line(), kMaxLines - 1);
}

// A file that is not UTF-8 is code page 437: a typed character goes in as
// its byte there, and one that code page has not is refused, not dropped
// unseen.
TEST(Editor, CodePage437TextTakesItsOwnBytes) {
  Editor e;
  e.set_utf8(false);
  e.store().Assign({"caf\x82"});
  e.MoveTo(0, 0, 5);
  // The first byte of the pair changes nothing yet; only when 0xA9 completes the character is it
  // turned into its code page 437 byte, 0x82. Two keys therefore add one byte and move the cursor
  // one column, from 5 to 6.
  e.HandleKey(keys::Char(0xC3));
  e.HandleKey(keys::Char(0xA9));  // e acute
  EXPECT_EQ(e.store().Line(0), "caf\x82\x82");
  EXPECT_EQ(e.cursor_col(), 6);
  e.HandleKey(kBack);
  e.HandleKey(kBack);
  EXPECT_EQ(e.store().Line(0), "caf");
  // The middle byte, 0x82, would be an e acute in code page 437 if it came alone. Here it
  // continues a character already begun, so it must not reach the text; the three bytes are
  // refused together and the message names the character.
  for (std::uint8_t b : {0xE2, 0x82, 0xAC}) e.HandleKey(keys::Char(b));  // the euro sign
  EXPECT_EQ(e.store().Line(0), "caf");
  EXPECT_NE(e.TakeMessage().find("U+20AC cannot be written here"), std::string::npos);
}

// Seven pasted bytes with two line breaks make a single step. The "b" after the cursor moves to
// the end of the last pasted line, and one undo brings back both the original line and the cursor
// at column 2.
TEST(Editor, APasteIsOneUndoStep) {
  Editor e;
  e.store().Assign({"ab"});
  e.MoveTo(0, 0, 2);
  for (const Key& k : Pasted("1\r\n2\r\n3")) e.HandleKey(k);
  EXPECT_EQ(Text(e), (Lines{"a1", "2", "3b"}));
  EXPECT_EQ(e.undo_steps(), 1u);
  e.HandleKey(kUndo);
  EXPECT_EQ(Text(e), Lines{"ab"});
  EXPECT_EQ(e.cursor_col(), 2);
}

// Walks through a find and replace as the main loop would do it, with FindHere and ReplaceHere in
// turn. Both ignore case, so "GREET" counts among the three hits and is replaced as well.
TEST(Editor, ReplaceWhereFindStopped) {
  Editor e;
  e.store().Assign({"caf\xc3\xa9 greet", "GREET greet"});
  EXPECT_EQ(e.CountHits("greet"), 3);
  bool wrapped = false;
  ASSERT_TRUE(e.FindHere("greet", &wrapped));
  EXPECT_EQ(e.cursor_col(), 6);  // columns, not bytes: the e acute is one
  EXPECT_TRUE(e.ReplaceHere("greet", "hello"));
  EXPECT_EQ(e.store().Line(0), "caf\xc3\xa9 hello");
  // The cursor ends after the replacement, 6 + 5 = 11, so the next search starts behind the new
  // text.
  EXPECT_EQ(e.cursor_col(), 11);
  ASSERT_TRUE(e.FindHere("greet", &wrapped));
  EXPECT_EQ(e.current_line(), 1);
  EXPECT_EQ(e.cursor_col(), 1);
  EXPECT_FALSE(e.ReplaceHere("other", "x"));  // not what stands at the cursor
  // The replacement contains the text searched for. It is 11 characters long, so the cursor goes
  // to column 12 and the next hit is at 13, the old second word. Were the cursor left at column 1,
  // replacing in a loop would find its own insertions and never finish.
  EXPECT_TRUE(e.ReplaceHere("greet", "greet greet"));
  ASSERT_TRUE(e.FindHere("greet", &wrapped));  // not one of those put in
  EXPECT_EQ(e.cursor_col(), 13);               // the one that stood after it
  EXPECT_EQ(e.store().Line(1), "greet greet greet");
}

// With left_column() at 0 the view shows columns 1 to 78, so column 79 is the first that forces it
// to move; at 20 it shows 21 to 98. After End only the rule is checked, that the cursor lies
// within the columns shown, not an exact offset. Home must bring the offset back to 0, as column 1
// is visible only then.
TEST(Editor, TheViewFollowsTheCursorAcross) {
  Editor e;
  e.store().Assign({std::string(200, 'x')});
  e.set_view_columns(78);
  e.MoveTo(0, 0, 78);
  EXPECT_EQ(e.left_column(), 0);
  e.HandleKey(kRight);  // column 79: a quarter of the view further
  EXPECT_EQ(e.left_column(), 20);
  e.HandleKey(kEnd);
  EXPECT_EQ(e.cursor_col(), 201);
  EXPECT_GT(e.cursor_col(), e.left_column());
  EXPECT_LE(e.cursor_col(), e.left_column() + 78);
  e.HandleKey(kHome);
  EXPECT_EQ(e.left_column(), 0);
}

}  // namespace
}  // namespace ide
