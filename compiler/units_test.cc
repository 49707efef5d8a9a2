/*
 * Checks library calls by compiling statements against a small definition file and comparing the
 * assembly lines they add. LibraryTest writes that file to a temporary folder, declares a few
 * variables and keeps one compilation, t_, for the whole test. Statement and Written return the
 * lines a step produced and leave its error number in error_, so a test looks at error_ before it
 * compares lines. Cases in one table share t_, and with it the numbering of hidden constants.
 */
#include "compiler/units.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compiler/statement_test_util.h"
#include "compiler/test_util.h"

namespace vexelpas {
namespace {

using Lines = std::vector<std::string>;

// The entries differ in the path they take: SetX has blanks around its separators, Beep has
// neither arguments nor result, Print ends in a variable list, #Limit is a constant and Ticks a
// variable. Broken goes on after its variable line, which is an error. Open has no end line and
// must stay last, or the entries after it would be read as more of its arguments.
const char kDefinitions[] =
    "mylib: routines for the tests.\r\n"
    "Sum\r\n"
    "a: stack, word\r\n"
    "b: stack, word\r\n"
    "result: d0, word\r\n"
    "_END\r\n"
    "Beep\r\n"
    "_END\r\n"
    "SetX\r\n"
    "x : d1 , word\r\n"
    "_END\r\n"
    "Scale\r\n"
    "factor: stack, real\r\n"
    "value: d2, longint\r\n"
    "result: d0, longint\r\n"
    "_END\r\n"
    "Show\r\n"
    "text: stack, string\r\n"
    "_END\r\n"
    "Print\r\n"
    "count: stack, word\r\n"
    "items: stack, whitespaces\r\n"
    "_END\r\n"
    "#Limit\r\n"
    "value: limit, word\r\n"
    "_END\r\n"
    "Ticks\r\n"
    "variable: ticks, longint\r\n"
    "_END\r\n"
    "Broken\r\n"
    "variable: broken, word\r\n"
    "a: stack, word\r\n"
    "_END\r\n"
    "Open\r\n"
    "a: stack, word\r\n";

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("vexel_units_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "include");
    std::ofstream(root_ / "include" / "mylib.FPS", std::ios::binary) << kDefinitions;
    std::ofstream(root_ / "include" / "paslib.FPS", std::ios::binary) << "register_pascal_program\n_END\n";
    t_.c.root = root_.string() + "/";
    t_.c.libraries[0] = "mylib";
    // Listed as a used library but given no file, which leads to error 27 rather than 45.
    t_.c.libraries[1] = "other";
    t_.c.libraries[2] = "ffp68343";
    t_.c.libraries[3] = "paslib";
    t_.c.library_count = 3;
    t_.c.reader.Restart(std::make_unique<StringSource>(
        "var i: integer; l: longint; r: real; s: string = 'hey'; t: array[1..4] of char;"));
    CompileStatement(t_.c, t_.c.reader.ReadStatement());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Lines written by `run`.
  Lines Written(const std::function<void()>& run) {
    // Output from earlier steps, the declarations included, lies before this mark and is cut off.
    // After an error the lines written up to the failure are still returned.
    const std::size_t from = t_.Lines().size();
    error_ = ErrorNumberOf(run);
    const Lines all = t_.Lines();
    return Lines(all.begin() + static_cast<long>(from), all.end());
  }
  Lines Statement(const std::string& statement) {
    return Written([&] { CompileStatement(t_.c, statement); });
  }

  std::filesystem::path root_;
  TestCompilation t_;
  int error_ = 0;
};

TEST_F(LibraryTest, LooksUpSymbolsInAnyCase) {
  SymbolDescription d;
  EXPECT_EQ("Sum", LookUpLibrarySymbol(t_.c, "mylib", "SUM", d));
  // A slot names where the argument goes.
  EXPECT_EQ("stack", d.names[0].str());
  EXPECT_EQ("stack", d.names[1].str());
  EXPECT_EQ("w", d.types[1].str());
  // Two arguments fill slots 0 and 1, so the mark is in 2 and the result in 3. The "r" there marks
  // a result; its type is the "w" in result_types.
  EXPECT_EQ(kEndMark, d.names[2].str());
  EXPECT_EQ("r", d.types[3].str());
  EXPECT_EQ("d0", d.names[3].str());
  EXPECT_EQ("w", d.result_types[3].str());

  EXPECT_EQ("#Limit", LookUpLibrarySymbol(t_.c, "mylib", "limit", d));
  EXPECT_EQ("Ticks", LookUpLibrarySymbol(t_.c, "mylib", "ticks", d));
  EXPECT_EQ("v", d.types[0].str());
  EXPECT_EQ("l", d.result_types[0].str());
  EXPECT_EQ(kEndMark, d.names[1].str());
}

TEST_F(LibraryTest, LookUpErrors) {
  SymbolDescription d;
  struct Case {
    const char* library;
    const char* symbol;
    int error;
  } const kCases[] = {
      {"nolib", "sum", 45},      // not in the uses clause
      {"other", "sum", 27},      // no definition file
      {"mylib", "nothing", 15},  // not in the file
      {"mylib", "broken", 15},   // a variable entry goes on
      {"mylib", "open", 15},     // the file ends inside the entry
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.symbol);
    EXPECT_EQ(k.error, ErrorNumberOf([&] { LookUpLibrarySymbol(t_.c, k.library, k.symbol, d); }));
  }
}

struct CallCase {
  const char* statement;
  Lines lines;
};

const std::string kSave(kSaveAll);
const std::string kRestore(kRestoreAll);

// The pushes come in the reverse of the source order. For scale, l goes to d2 and takes no stack,
// so only the four bytes of 1.5 are removed. The long print pushes 4 + 4 + 4 + 2 + 2 = 16 bytes.
// Adding or moving a case with a quoted text shifts the _apv_ numbers.
TEST_F(LibraryTest, StatementCallsPushLastArgumentFirst) {
  const CallCase kCases[] = {
      {"mylib::sum(1,i);",
       {kSave, "  move.w i,-(a7)", "  move.w #1,-(a7)", "  jsr mylib::Sum", "  lea 4(a7),a7", kRestore}},
      {"mylib::beep();", {kSave, "  jsr mylib::Beep", kRestore}},
      {"mylib::setx(5);", {kSave, "  move.w #5,d1", "  jsr mylib::SetX", kRestore}},
      {"mylib::scale(1.5,l);",
       {kSave, "  move.l l,d2", "  move.l #$c0000041,-(a7)", "  jsr mylib::Scale", "  lea 4(a7),a7", kRestore}},
      {"mylib::show('hi');", {kSave, "  pea _apv_0(PC)", "  jsr mylib::Show", "  lea 4(a7),a7", kRestore}},
      {"mylib::show(s);", {kSave, "  pea s(PC)", "  jsr mylib::Show", "  lea 4(a7),a7", kRestore}},
      {"mylib::show(t);", {kSave, "  pea t", "  jsr mylib::Show", "  lea 4(a7),a7", kRestore}},
      // A variable list: every argument from the last slot on in its own
      // size. ('hi' above took the first hidden constant.)
      {"mylib::print(3, i, l, 'a, b', 70000);",
       {kSave, "  move.l #70000,-(a7)", "  pea _apv_1(PC)", "  move.l l,-(a7)", "  move.w i,-(a7)", "  move.w #3,-(a7)",
        "  jsr mylib::Print", "  lea 16(a7),a7", kRestore}},
      {"mylib::print(3);", {kSave, "  move.w #3,-(a7)", "  jsr mylib::Print", "  lea 2(a7),a7", kRestore}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    const Lines lines = Statement(k.statement);
    ASSERT_EQ(0, error_);
    EXPECT_EQ(k.lines, lines);
  }
}

// In the first case the 2 is pushed before i+1 is calculated between the inner save and restore.
// In the second, l*2 is already in d2 when i is converted to real, so the second inner pair keeps
// d2 alive.
TEST_F(LibraryTest, ComputedArgumentsAreWorkedOutWithRegistersSaved) {
  const CallCase kCases[] = {
      {"mylib::sum(i+1,2);",
       {kSave, "  move.w #2,-(a7)", kSave, kAny, kRestore, "  move.w (a4),-(a7)", "  jsr mylib::Sum"}},
      // Longint and real arguments in their own type.
      {"mylib::scale(i, l*2);",
       {kSave, kSave, kAny, kRestore, "  move.l _apv_long,d2", kSave, kAny, kRestore, "  move.l _apv_real,-(a7)",
        "  jsr mylib::Scale"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    const Lines lines = Statement(k.statement);
    ASSERT_EQ(0, error_);
    EXPECT_TRUE(HasLines(lines, k.lines));
  }
}

TEST_F(LibraryTest, AFunctionLeavesItsResultInTheOperand) {
  std::string result;
  // For the expression compiler, which moves it on from (a4).
  const Lines kept = Written([&] { result = CompileLibraryCall(t_.c, "mylib::sum(1,2)", true); });
  ASSERT_EQ(0, error_);
  EXPECT_EQ("w (a4)", result);
  EXPECT_EQ((Lines{kSave, "  move.w #2,-(a7)", "  move.w #1,-(a7)", "  jsr mylib::Sum", "  lea 4(a7),a7",
                   "  move.w d0,(a4)", kRestore}),
            kept);
  // d3 is missing from both movem lists, as it must keep the new value. The move from d0 comes
  // before the restore, which puts the old d0 back; the returned text still names d0.
  const Lines lines = Written([&] { result = CompileLibraryCall(t_.c, "mylib::sum(1,2)", true, "d3"); });
  ASSERT_EQ(0, error_);
  EXPECT_EQ("w d0", result);
  EXPECT_EQ((Lines{"  movem.l d0-d2/d4-d7/a0-a6,-(a7)", "  move.w #2,-(a7)", "  move.w #1,-(a7)", "  jsr mylib::Sum",
                   "  lea 4(a7),a7", "  move.w d0,d3", "  movem.l (a7)+,d0-d2/d4-d7/a0-a6"}),
            lines);
  // Already where it belongs.
  const Lines in_d0 = Written([&] { result = CompileLibraryCall(t_.c, "mylib::sum(1,2)", true, "d0"); });
  EXPECT_EQ((Lines{"  movem.l d1-d7/a0-a6,-(a7)", "  move.w #2,-(a7)", "  move.w #1,-(a7)", "  jsr mylib::Sum",
                   "  lea 4(a7),a7", "  movem.l (a7)+,d1-d7/a0-a6"}),
            in_d0);
}

struct ErrorCase {
  const char* statement;
  int error;
};

// Arguments load from the last, so sum(1,zz) fails at its first load and sum(70000,1) only after
// pushing the 1. A comma with nothing after it counts as an empty argument, hence 4 and not 25.
TEST_F(LibraryTest, CallErrors) {
  const ErrorCase kCases[] = {
      {"nolib::sum(1,2);", 45},  {"mylib::sum(1,2,3);", 24}, {"mylib::sum(1);", 25},  {"mylib::beep(1);", 24},
      {"mylib::print();", 25},   {"mylib::sum(1,zz);", 4},   {"mylib::show(i);", 17}, {"mylib::show(5);", 17},
      {"mylib::sum((1,2);", 30}, {"mylib::limit();", 31},    {"mylib::ticks();", 31}, {"mylib::sum(70000,1);", 27},
      {"mylib::sum(1,);", 4},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.statement);
    Statement(k.statement);
    EXPECT_EQ(k.error, error_);
  }
}

TEST_F(LibraryTest, ARestoreAndTheNextSaveCancelOut) {
  t_.c.writer.optimize = true;
  // Both calls run inside one Written, since the pair that has to vanish lies between them: the
  // restore of the first and the save of the second.
  const Lines lines = Written([&] {
    CompileStatement(t_.c, "mylib::beep();");
    CompileStatement(t_.c, "mylib::beep();");
  });
  ASSERT_EQ(0, error_);
  EXPECT_TRUE(HasLines(lines, {kSave, "  jsr mylib::Beep", kAny, "  jsr mylib::Beep", kRestore}));
  EXPECT_FALSE(HasLines(lines, {kAny, kRestore, kSave}));
}

}  // namespace
}  // namespace vexelpas
