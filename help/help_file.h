// Compiled help files: one 950-byte record per topic, topic n in record
// n - 1.
//
// Record layout (offsets in bytes):
//     0  link count
//     1  15 lines of 61 bytes: a length (0..60) and 60 characters
//   916  reserved, 0
//   917  key
//   918  title: a length (0..15) and 15 characters
//   934  16 link targets: byte k is the topic of link k + 1, 0 for none
// The characters of the lines and the title are scrambled with the key: c
// is stored as the complement of (c + key) modulo 256. Bytes past a length
// and past the last link are written as 0.
#ifndef VEXEL_HELP_HELP_FILE_H
#define VEXEL_HELP_HELP_FILE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace help {

constexpr int kRecordSize = 950;
constexpr int kPageLines = 15;
constexpr int kLineLength = 60;
constexpr int kTitleLength = 15;
constexpr int kMaxLinks = 16;
constexpr int kMaxTopics = 201;

using Record = std::array<std::uint8_t, kRecordSize>;

// One topic, unscrambled. Lines hold at most kLineLength characters when
// written; ReadPage pads them with spaces to the pane's width.
struct HelpPage {
  std::uint8_t link_count = 0;
  std::array<std::string, kPageLines> lines;
  std::uint8_t reserved = 0;
  std::uint8_t key = 0;
  std::string title;
  std::array<std::uint8_t, kMaxLinks> targets{};
};

std::uint8_t Scramble(std::uint8_t c, std::uint8_t key);
std::uint8_t Unscramble(std::uint8_t stored, std::uint8_t key);

// The record of a page; texts longer than their fields are cut.
Record EncodePage(const HelpPage& page);

// The page of a record. False, with the reason in *why, when a length or
// the link count is beyond its field: such a record is not shown.
bool DecodePage(const Record& record, HelpPage* page, std::string* why);

// An open compiled help file, for reading or for writing.
class HelpFile {
 public:
  HelpFile() = default;
  ~HelpFile();
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;

  // Opens a DOS path: created empty when `create`, else for reading.
  // Throws dos::IoError when that fails.
  void OpenHelp(std::string_view name, bool create);
  void CloseHelp();
  bool is_open() const { return file_ != nullptr; }

  // Appends a page as the next record.
  void WritePage(const HelpPage& page);

  // Number of whole records in the file.
  int topic_count() const { return topics_; }

  // Reads topic `topic` (from 1), unscrambled and with its lines padded
  // to kPaneWidth. False, with the reason in *why, when the file has no
  // such record or the record is damaged.
  bool ReadPage(int topic, HelpPage* page, std::string* why);

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  int topics_ = 0;
};

}  // namespace help

#endif
