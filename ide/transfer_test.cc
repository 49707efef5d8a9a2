#include "ide/transfer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ide/virtual_cable.h"

namespace calclink {
namespace {

namespace fs = std::filesystem;

// The receive window as rows of text: a carriage return goes back to the
// start of the row, so later text overwrites earlier text as on screen.
class ScreenOutput : public ReceiveOutput {
 public:
  void Write(std::string_view text) override {
    for (char c : text) {
      std::string& row = rows[row_];
      if (column_ < row.size())
        row[column_] = c;
      else
        row += c;
      ++column_;
    }
    log += text;
  }
  void WriteLn(std::string_view text) override {
    Write(text);
    rows.emplace_back();
    ++row_;
    column_ = 0;
    log += '\n';
  }
  void CarriageReturn() override {
    column_ = 0;
    log += '\r';
  }
  std::vector<std::string> rows{std::string()};
  std::string log;

 private:
  std::size_t row_ = 0;
  std::size_t column_ = 0;
};

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vexel_transfer_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    dir_ = name;
    file_ = (dir_ / "VEXELIDE.TMP").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  ReceiveResult Receive(VirtualCable& cable, const CancelCheck& cancel = {}) {
    Link link(cable, cable.ms_counter());
    return ReceiveGroup(link, file_, out_, cancel);
  }

  fs::path dir_;
  std::string file_;
  ScreenOutput out_;
};

TEST_F(TransferTest, ReceivesOneVariable) {
  // A text "hi" / "x" as the calculator holds it: size word 10, cursor,
  // line type, the lines, 0, type tag.
  CalcVariable v{"main\\hello", kTextType,
                 {0x00, 0x0A, 0x00, 0x01, ' ', 'h', 'i', 13, ' ', 'x', 0x00, 0xE0}};
  VirtualCable cable(SendScript({v}));
  ReceiveResult r = Receive(cable);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(1, r.count);
  EXPECT_EQ(ExpectedPcBytes(1), cable.received());
  EXPECT_EQ(lpt::kReleaseBoth, cable.pc_lines());
  EXPECT_EQ((std::vector<std::string>{"Receive \"main\\hello\"", "1 elements received", ""}),
            out_.rows);

  std::vector<uint8_t> expected;
  auto add = [&expected](std::string_view s) { expected.insert(expected.end(), s.begin(), s.end()); };
  add("**TI92**");
  add("Group file (no standard!), ZOV Linker   ");
  expected.insert(expected.end(), {0x01, 0x00, 0xA5, 0x5A});
  // Record: size 12, type, name length 10, name and zeros to 18 bytes, the
  // header checksum 0436h with its first wire byte (36h) in the high half.
  expected.insert(expected.end(), {0x0C, 0x00, 0x00, 0x00, 0x0B, 0x0A});
  add("main\\hello");
  expected.insert(expected.end(), 8, 0x00);
  expected.insert(expected.end(), {0x04, 0x36});
  // The data packet (4 zero bytes and the 12 variable bytes) without its
  // last byte.
  expected.insert(expected.end(), {0, 0, 0, 0, 0x00, 0x0A, 0x00, 0x01, ' ', 'h', 'i', 13, ' ', 'x', 0x00});
  EXPECT_EQ(expected, ReadBytes(file_));
}

}  // namespace
}  // namespace calclink
