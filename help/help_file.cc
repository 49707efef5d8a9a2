/*
 * Converts help pages to and from 950-byte records and keeps the file that holds them. EncodePage
 * and DecodePage work on one record in memory, while HelpFile adds opening, appending and seeking
 * by topic number. A file is opened either for writing, where WritePage counts the topics as they
 * are added, or for reading, where the count comes from the file's size. Reading or writing a page
 * with no file open throws.
 */
#include "help/help_file.h"

#include <sys/stat.h>

#include <algorithm>

#include "help/help_line.h"
#include "platform/dos.h"

namespace help {

namespace {

constexpr int kLinesOffset = 1;
// A length byte and 60 characters. Fifteen such lines from offset 1 end at 915, just before the
// reserved byte.
constexpr int kLineSize = 1 + kLineLength;
constexpr int kReservedOffset = 916;
constexpr int kKeyOffset = 917;
constexpr int kTitleOffset = 918;
constexpr int kTargetsOffset = 934;

// The length byte is stored unscrambled, so DecodePage can check it before it needs the key.
void PutText(Record& r, int offset, std::string_view text, int max, std::uint8_t key) {
  const int n = std::min<int>(static_cast<int>(text.size()), max);
  r[offset] = static_cast<std::uint8_t>(n);
  for (int i = 0; i < n; ++i) r[offset + 1 + i] = Scramble(static_cast<std::uint8_t>(text[i]), key);
}

// Trusts the length byte, so DecodePage must have checked it against the field's size first.
std::string GetText(const Record& r, int offset, std::uint8_t key) {
  std::string text;
  for (int i = 0; i < r[offset]; ++i) text += static_cast<char>(Unscramble(r[offset + 1 + i], key));
  return text;
}

}  // namespace

// The sum is formed as an int and cut to 8 bits: F8h with key 10h gives 108h, and the complement's
// low byte is F7h. Unscramble turns F7h into 08h and subtracts 10h, which wraps back to F8h.
std::uint8_t Scramble(std::uint8_t c, std::uint8_t key) { return static_cast<std::uint8_t>(~(c + key)); }

std::uint8_t Unscramble(std::uint8_t stored, std::uint8_t key) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(~stored) - key);
}

Record EncodePage(const HelpPage& page) {
  Record r{};  // every byte no field sets stays 0
  r[0] = page.link_count;
  for (int i = 0; i < kPageLines; ++i) PutText(r, kLinesOffset + i * kLineSize, page.lines[i], kLineLength, page.key);
  r[kReservedOffset] = page.reserved;
  r[kKeyOffset] = page.key;
  PutText(r, kTitleOffset, page.title, kTitleLength, page.key);
  std::copy(page.targets.begin(), page.targets.end(), r.begin() + kTargetsOffset);
  return r;
}

// Checks the link count and all lengths before it fills anything in, so *page is unchanged when it
// returns false.
bool DecodePage(const Record& r, HelpPage* page, std::string* why) {
  if (r[0] > kMaxLinks) {
    *why = "it claims " + std::to_string(r[0]) + " links";
    return false;
  }
  for (int i = 0; i < kPageLines; ++i) {
    if (r[kLinesOffset + i * kLineSize] > kLineLength) {
      *why = "line " + std::to_string(i + 1) + " is longer than " + std::to_string(kLineLength) + " characters";
      return false;
    }
  }
  if (r[kTitleOffset] > kTitleLength) {
    *why = "its title is longer than " + std::to_string(kTitleLength) + " characters";
    return false;
  }
  page->link_count = r[0];
  page->key = r[kKeyOffset];
  page->reserved = r[kReservedOffset];
  for (int i = 0; i < kPageLines; ++i) page->lines[i] = GetText(r, kLinesOffset + i * kLineSize, page->key);
  page->title = GetText(r, kTitleOffset, page->key);
  std::copy(r.begin() + kTargetsOffset, r.begin() + kTargetsOffset + kMaxLinks, page->targets.begin());
  return true;
}

HelpFile::~HelpFile() {
  if (file_) std::fclose(file_);
}

void HelpFile::OpenHelp(std::string_view name, bool create) {
  CloseHelp();
  path_ = std::string(name);
  file_ = dos::OpenFile(name, create ? "wb" : "rb");
  topics_ = 0;
  if (create) return;
  // The size gives the topic count, and a partial record at the end is not counted: 2000 bytes
  // hold 2 topics.
  struct stat st;
  if (::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
    // A folder opens for reading on the host; DOS refuses it.
    std::fclose(file_);
    // Cleared so that the destructor does not close the same stream again after the throw.
    file_ = nullptr;
    throw dos::IoError(dos::kFileAccessDenied, path_);
  }
  // Topic numbers are bytes: records past 255 can never be shown.
  topics_ = static_cast<int>(std::min<off_t>(st.st_size / kRecordSize, 255));
}

void HelpFile::CloseHelp() {
  if (!file_) return;
  std::FILE* f = file_;
  // Cleared before the close, so the object already counts as closed even if CloseFile throws.
  file_ = nullptr;
  dos::CloseFile(f, path_);
}

void HelpFile::WritePage(const HelpPage& page) {
  if (!file_) throw dos::IoError(dos::kFileNotOpen, path_);
  const Record r = EncodePage(page);
  dos::WriteAll(file_, r.data(), r.size(), path_);
  // Counted after the write, so a page whose write throws is not included.
  ++topics_;
}

bool HelpFile::ReadPage(int topic, HelpPage* page, std::string* why) {
  if (!file_) throw dos::IoError(dos::kFileNotOpen, path_);
  if (topic < 1 || topic > topics_) {
    *why = "the help file has no topic " + std::to_string(topic);
    return false;
  }
  Record r;
  if (std::fseek(file_, static_cast<long>(topic - 1) * kRecordSize, SEEK_SET) != 0 ||
      std::fread(r.data(), 1, r.size(), file_) != r.size()) {
    *why = "topic " + std::to_string(topic) + " cannot be read";
    return false;
  }
  if (!DecodePage(r, page, why)) {
    *why = "topic " + std::to_string(topic) + " is damaged: " + *why;
    return false;
  }
  // Lines already wider than the pane keep their full length.
  for (auto& line : page->lines)
    if (line.size() < kPaneWidth) line.resize(kPaneWidth, ' ');
  return true;
}

}  // namespace help
