/*
 * Checks the line store through its public methods: single edits around the ends of the text, a
 * store filled to its last slot, and replacement of the whole text. Each test starts from a fresh
 * store loaded with Assign, so a fault there shows up in all of them. Besides the text itself, the
 * tests read slots past its end, where leftovers of earlier lines would show.
 */
#include "ide/line_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ide {
namespace {

using Lines = std::vector<std::string>;

// Reads up to last_line(), so comparing the result with a list checks the number of lines as well
// as their content.
Lines Text(const LineStore& store) {
  Lines lines;
  for (int i = 0; i <= store.last_line(); ++i) lines.push_back(store.Line(i));
  return lines;
}

Lines Numbered(int count) {
  Lines lines;
  for (int i = 0; i < count; ++i) lines.push_back(std::to_string(i));
  return lines;
}

// Five bytes over the limit; kCut is the part that must remain after a cut.
const std::string kLong(kLineLength + 5, 'x');
const std::string kCut(kLineLength, 'x');

// `accepted` is the result the edit must return. For a refused edit `after` equals `before`, which
// checks that nothing was changed.
struct EditCase {
  const char* name;
  Lines before;
  std::function<bool(LineStore&)> edit;
  bool accepted;
  Lines after;
};

// Every edit at and just past the ends of the text. After each one the lines
// past the text must read empty: insertion moves the slot past the text down
// into place, so a stale line there would come back into the text.
TEST(LineStoreTest, EditsAtTheBoundaries) {
  // Assign and Clear return nothing, so their cases use the comma operator to report true.
  const EditCase kCases[] = {
      {"set the first line", {"a", "b"}, [](LineStore& s) { return s.SetLine(0, "z"); }, true, {"z", "b"}},
      {"set the last line", {"a", "b"}, [](LineStore& s) { return s.SetLine(1, "z"); }, true, {"a", "z"}},
      {"set past the text", {"a", "b"}, [](LineStore& s) { return s.SetLine(2, "z"); }, false, {"a", "b"}},
      {"set before the text", {"a", "b"}, [](LineStore& s) { return s.SetLine(-1, "z"); }, false, {"a", "b"}},
      {"set cuts a long line", {"a"}, [](LineStore& s) { return s.SetLine(0, kLong); }, true, {kCut}},
      {"insert at the top", {"a", "b"}, [](LineStore& s) { return s.InsertLine(0, "z"); }, true, {"z", "a", "b"}},
      {"insert appends", {"a", "b"}, [](LineStore& s) { return s.InsertLine(2, "z"); }, true, {"a", "b", "z"}},
      {"insert past the end", {"a", "b"}, [](LineStore& s) { return s.InsertLine(3, "z"); }, false, {"a", "b"}},
      {"insert before the text", {"a"}, [](LineStore& s) { return s.InsertLine(-1, "z"); }, false, {"a"}},
      {"insert cuts a long line", {"a"}, [](LineStore& s) { return s.InsertLine(1, kLong); }, true, {"a", kCut}},
      {"delete the first line", {"a", "b", "c"}, [](LineStore& s) { return s.DeleteLine(0); }, true, {"b", "c"}},
      {"delete the last line", {"a", "b", "c"}, [](LineStore& s) { return s.DeleteLine(2); }, true, {"a", "b"}},
      {"delete past the text", {"a", "b"}, [](LineStore& s) { return s.DeleteLine(2); }, false, {"a", "b"}},
      {"delete before the text", {"a", "b"}, [](LineStore& s) { return s.DeleteLine(-1); }, false, {"a", "b"}},
      {"delete the only line empties it", {"a"}, [](LineStore& s) { return s.DeleteLine(0); }, true, {""}},
      {"delete a middle line", {"a", "b", "c"}, [](LineStore& s) { return s.DeleteLine(1); }, true, {"a", "c"}},
      {"assign nothing", {"a", "b"}, [](LineStore& s) { return s.Assign({}), true; }, true, {""}},
      {"clear", {"a", "b"}, [](LineStore& s) { return s.Clear(), true; }, true, {""}},
  };
  for (const EditCase& k : kCases) {
    SCOPED_TRACE(k.name);
    LineStore store;
    store.Assign(k.before);
    EXPECT_EQ(k.edit(store), k.accepted);
    EXPECT_EQ(Text(store), k.after);
    for (int i = store.last_line() + 1; i <= store.last_line() + 3; ++i) EXPECT_EQ(store.Line(i), "") << "line " << i;
  }
}

TEST(LineStoreTest, AFullStoreRefusesInsertionsAndKeepsItsLastLine) {
  LineStore store;
  // One line short of the limit: 4000 lines make last_line() 3999, and full() needs 4000. The
  // insertion at index 4000 is therefore an append into the last free slot.
  store.Assign(Numbered(kMaxLines - 1));
  EXPECT_FALSE(store.full());
  EXPECT_TRUE(store.InsertLine(kMaxLines - 1, "last"));
  EXPECT_TRUE(store.full());
  // All three indexes lie within 0 to last_line() + 1, so only the full store can be the reason
  // for the refusal.
  for (int index : {0, kMaxLines - 1, kMaxLines}) {
    EXPECT_FALSE(store.InsertLine(index, "more")) << index;
  }
  EXPECT_EQ(store.last_line(), kMaxLines - 1);
  EXPECT_EQ(store.Line(kMaxLines - 1), "last");
  EXPECT_EQ(store.Line(kMaxLines), "");
  EXPECT_FALSE(store.SetLine(kMaxLines, "beyond"));

  // Deleting frees a slot again.
  EXPECT_TRUE(store.DeleteLine(0));
  // The deletion moved "last" up to slot 3999; inserting at the top pushes it back down to 4000.
  EXPECT_FALSE(store.full());
  EXPECT_TRUE(store.InsertLine(0, "0"));
  EXPECT_EQ(store.Line(kMaxLines - 1), "last");
}

TEST(LineStoreTest, AssignTakesAtMostTheStoreAndCutsLongLines) {
  LineStore store;
  // Lines "0" to "4002", two more than fit: the last one kept is "4000" in slot 4000.
  Lines lines = Numbered(kMaxLines + 2);
  lines[0] = kLong;
  store.Assign(lines);
  EXPECT_EQ(store.last_line(), kMaxLines - 1);
  EXPECT_EQ(store.Line(0), kCut);
  EXPECT_EQ(store.Line(kMaxLines - 1), std::to_string(kMaxLines - 1));
  EXPECT_EQ(store.Line(kMaxLines), "");

  // A shorter text afterwards leaves nothing of the longer one behind.
  store.Assign({"a"});
  // The last slot is read too, since Assign must empty the whole store and not just the lines next
  // to the new text.
  EXPECT_EQ(store.last_line(), 0);
  EXPECT_EQ(store.Line(1), "");
  EXPECT_EQ(store.Line(kMaxLines - 1), "");
}

}  // namespace
}  // namespace ide
