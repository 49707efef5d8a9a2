#include "platform/dos.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    vexel_test::WriteText(root_ + "/Work/HELLO.PAS", "x");
    vexel_test::WriteText(root_ + "/Work/Sub/data.bin", "y");
  }
  vexel_test::ScratchFolder folder_{"Work/Sub"};
  const std::string root_ = folder_.path().string();
};

TEST_F(DosFiles, MapsBackslashesAndCase) {
  const struct {
    std::string dos;
    std::string host;
  } kCases[] = {
      {root_ + "\\work\\hello.pas", root_ + "/Work/HELLO.PAS"},
      {root_ + "/WORK/Hello.Pas", root_ + "/Work/HELLO.PAS"},
      {root_ + "\\WORK\\SUB\\DATA.BIN", root_ + "/Work/Sub/data.bin"},
      // A file about to be created keeps its spelling below the found folder.
      {root_ + "\\work\\NEW.ASM", root_ + "/Work/NEW.ASM"},
      {root_ + "\\missing\\x.pas", root_ + "/missing/x.pas"},
      {root_ + "\\work\\", root_ + "/Work/"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(c.host, dos::HostPath(c.dos));
  }
}

TEST_F(DosFiles, RelativePathsResolveInTheCurrentDirectory) {
  vexel_test::CurrentFolder here(root_);
  EXPECT_EQ("Work/HELLO.PAS", dos::HostPath("work\\hello.pas"));
  EXPECT_TRUE(dos::FileExists("WORK\\hello.PAS"));
}

TEST_F(DosFiles, FileExistsOnlyForReadableRegularFiles) {
  EXPECT_TRUE(dos::FileExists(root_ + "\\work\\hello.pas"));
  EXPECT_FALSE(dos::FileExists(root_ + "\\work"));
  EXPECT_FALSE(dos::FileExists(root_ + "\\work\\none.pas"));
  EXPECT_FALSE(dos::FileExists(""));
}

TEST(DosText, UpperCaseChangesOnlyTheLettersAToZ) {
  EXPECT_EQ("HELLO_1.PAS", dos::UpperCase("Hello_1.pas"));
  // Bytes of code page 437 and UTF-8 pass unchanged: a name keeps them.
  EXPECT_EQ("\x84\xC3\xA4@[`{Z", dos::UpperCase("\x84\xC3\xA4@[`{z"));
}

TEST(DosText, SplitLinesTakesLfAndCrLf) {
  EXPECT_EQ((std::vector<std::string>{"a", "", "b", "c"}), dos::SplitLines("a\r\n\nb\r\nc"));
  EXPECT_EQ((std::vector<std::string>{"a"}), dos::SplitLines("a\n"));
  EXPECT_EQ((std::vector<std::string>{}), dos::SplitLines(""));
}

TEST(DosIo, WriteToFullDeviceReportsDiskWriteError) {
  std::FILE* f = dos::OpenFile("/dev/full", "wb");
  const char text[] = "some assembly";
  try {
    dos::WriteAll(f, text, sizeof text, "/dev/full");
    dos::CloseFile(f, "/dev/full");
    FAIL() << "the write to a full device was reported as success";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(dos::kDiskWriteError, e.code);
  }
}

TEST(DosIo, OpenFailuresCarryTheirNumber) {
  try {
    dos::OpenFile("/nonexistent-folder/x.pas", "rb");
    FAIL();
  } catch (const dos::IoError& e) {
    EXPECT_EQ(dos::kFileNotFound, e.code);
  }
  try {
    dos::OpenFile("/proc/version/x", "wb");
    FAIL();
  } catch (const dos::IoError& e) {
    EXPECT_EQ(dos::kPathNotFound, e.code);
  }
}

}  // namespace
