/*
 * Feeds short line sequences through an AsmWriter into a VectorSink and compares the lines that
 * come out, and their count, with a table. The writer always keeps the latest line pending, so
 * each input ends with an empty line that pushes the one before it out and is itself never
 * written.
 */
#include "compiler/asm_writer.h"

#include <gtest/gtest.h>

namespace vexelpas {
namespace {

struct WriterCase {
  const char* name;
  std::vector<std::string> in;
  bool optimize;
  bool comments;
  std::vector<std::string> out;
};

TEST(AsmWriter, HoldsOneLineBackAndDropsRestoreBeforeSave) {
  const std::string kRestore(kRestoreAll);
  const std::string kSave(kSaveAll);
  const WriterCase kCases[] = {
      // The pending line starts empty, so output begins with "".
      {"pair", {kRestore, kSave, ""}, true, true, {"", "; Removed push construction", ""}},
      {"pair, comments off", {kRestore, kSave, ""}, true, false, {"", ""}},
      {"pair without optimizing", {kRestore, kSave, ""}, false, true, {"", "; Removed push construction", ""}},
      {"save then restore is kept", {kSave, kRestore, ""}, false, true, {"", kSave, kRestore}},
      {"other spacing is kept",
       {"  movem.l  (a7)+,d0-d7/a0-a6", kSave, ""},
       false,
       true,
       {"", "  movem.l  (a7)+,d0-d7/a0-a6", kSave}},
      {"no output line", {"a", std::string(kNoOutput), "b", ""}, false, true, {"", "a", "b"}},
      {"comment in column 1 dropped", {"; x", "  ; y", ""}, false, false, {"", "  ; y"}},
      {"optimizer sees the line",
       {"  move.w #0,d1", ""},
       true,
       true,
       {"", "  clr.w d1                    ; Optimized"}},
      {"optimizer comment dropped", {"  move.l d0,d0", "x:", ""}, true, false, {"", "x:"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    VectorSink sink;
    AsmWriter writer(sink);
    writer.optimize = c.optimize;
    writer.comments = c.comments;
    // Each call writes the line before it, so the switches must be set before the first one.
    for (const auto& line : c.in) writer.EmitLine(line);
    EXPECT_EQ(c.out, sink.lines);
    // Dropped lines are not counted: the restore and save pair with comments off hands in three
    // lines and counts two.
    EXPECT_EQ(c.out.size(), writer.line_count);
  }
}

}  // namespace
}  // namespace vexelpas
