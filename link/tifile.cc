/*
 * Converts variables to calculator files and back, and text lines to a text variable's bytes and
 * back. TiFileBytes splits the names, lays out the header and the table of entries with offsets
 * worked out in advance, then appends the data in the same order. ReadTiFile with a path loads the
 * file and hands it to the version for bytes, which checks the layout and the sums before it
 * accepts a variable. One failed check gives up the whole file.
 */
#include "link/tifile.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"

namespace calclink {
namespace {

constexpr char kSignature[] = "**TI92**";
constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kNameField = 8;
constexpr std::size_t kMaxFileBytes = 1u << 24;

// Writes over bytes that are already there; like Put32 and PutName it does not make `out` longer.
void Put16(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Neither this nor Get32 checks the range: the caller makes sure that the bytes exist.
uint32_t Get16(const std::vector<uint8_t>& in, std::size_t at) { return in[at] | in[at + 1] << 8; }

uint32_t Get32(const std::vector<uint8_t>& in, std::size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
         static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

void PutName(std::vector<uint8_t>& out, std::size_t at, const std::string& name) {
  // Writes no end mark: a shorter name relies on the field being zero already, and a name of 8
  // characters fills it.
  std::memcpy(out.data() + at, name.data(), std::min(name.size(), kNameField));
}

std::string GetName(const std::vector<uint8_t>& in, std::size_t at) {
  std::string name;
  // A full field has no zero, so the length of the field ends the name as well.
  for (std::size_t i = 0; i < kNameField && in[at + i] != 0; ++i) name += static_cast<char>(in[at + i]);
  return name;
}

// `var` points into the caller's vector, which must stay unchanged while the entries are in use.
struct Entry {
  std::string folder, name;
  const CalcVariable* var;
};

// The entries in file order: in a group, a folder entry before each run
// of variables of one folder.
bool Entries(const std::vector<CalcVariable>& vars, std::vector<Entry>* entries, std::string* error) {
  for (const CalcVariable& v : vars) {
    Entry e{{}, {}, &v};
    SplitName(v.name, &e.folder, &e.name);
    // An empty folder is refused too, as in a name that begins with a backslash.
    if (e.name.empty() || e.name.size() > kNameField || e.folder.empty() || e.folder.size() > kNameField) {
      *error = "\"" + v.name + "\" does not fit a calculator file (at most 8 characters a name and a folder)";
      return false;
    }
    entries->push_back(e);
  }
  return true;
}

}  // namespace

std::string TiFileExtension(uint8_t type) {
  switch (type) {
    case 0x00:
      return ".92e";
    case 0x04:
      return ".92l";
    case 0x06:
      return ".92m";
    case 0x0A:
      return ".92c";
    case 0x0B:
      return ".92t";
    case 0x0C:
      return ".92s";
    case 0x0D:
      return ".92d";
    case 0x0E:
      return ".92a";
    case 0x10:
      return ".92i";
    case kProgramType:
      return ".92p";
    case 0x13:
      return ".92f";
    case 0x14:
      return ".92x";
  }
  return {};
}

void SplitName(const std::string& full, std::string* folder, std::string* name) {
  // Splits at the first backslash; later ones stay in the name. "prog" gives the default folder
  // and "prog".
  const std::size_t slash = full.find('\\');
  if (slash == std::string::npos) {
    *folder = kDefaultFolder;
    *name = full;
  } else {
    *folder = full.substr(0, slash);
    *name = full.substr(slash + 1);
  }
}

bool TiFileBytes(const std::vector<CalcVariable>& vars, std::vector<uint8_t>* bytes, std::string* error) {
  std::vector<Entry> entries;
  if (vars.empty() || !Entries(vars, &entries, error)) {
    if (vars.empty()) *error = "No variables for the file";
    return false;
  }
  const bool group = vars.size() > 1;
  // A group names each run of one folder with a folder entry.
  std::vector<std::size_t> runs;  // index of the first variable of each run
  // The variables are not sorted, so a folder that comes back later gets a second run: main, main,
  // games, main starts runs at 0, 2 and 3.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (group && (i == 0 || entries[i].folder != entries[i - 1].folder)) runs.push_back(i);
  const std::size_t count = entries.size() + runs.size();
  std::vector<uint8_t>& out = *bytes;
  // Header, table, file size and end mark are made at once and filled with zeros, which also pads
  // the names and the comment. One variable gives 60 + 16 + 6 = 82 bytes, and its data starts
  // there.
  out.assign(kHeaderSize + kEntrySize * count + 6, 0);
  std::memcpy(out.data(), kSignature, 8);
  out[8] = 0x01;
  // A group leaves this field zero, as its folder entries name the folders.
  PutName(out, 10, group ? "" : entries[0].folder);
  const char comment[] = "Written by the Vexel kit";
  std::memcpy(out.data() + 18, comment, sizeof comment - 1);
  Put16(out, 58, static_cast<uint32_t>(count));
  std::size_t entry_at = kHeaderSize, run = 0;
  uint32_t data_at = static_cast<uint32_t>(out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // A folder entry goes just before its run's first variable and carries the same data offset,
    // since it has no data of its own.
    if (run < runs.size() && runs[run] == i) {
      // A run ends where the next begins, the last one at the end of the list.
      const std::size_t end = run + 1 < runs.size() ? runs[run + 1] : entries.size();
      Put32(out, entry_at, data_at);
      PutName(out, entry_at + 4, entries[i].folder);
      out[entry_at + 12] = kFolderType;
      Put16(out, entry_at + 14, static_cast<uint32_t>(end - i));
      entry_at += kEntrySize;
      ++run;
    }
    Put32(out, entry_at, data_at);
    PutName(out, entry_at + 4, entries[i].name);
    out[entry_at + 12] = entries[i].var->type;
    entry_at += kEntrySize;
    // Four zeros, the bytes and the checksum: a variable of 600 bytes moves the next offset by
    // 606. This must agree with what the last loop appends.
    data_at += static_cast<uint32_t>(4 + entries[i].var->bytes.size() + 2);
  }
  // After the loop data_at is the size of the finished file, and entry_at is just past the table.
  Put32(out, entry_at, data_at);
  out[entry_at + 4] = 0xA5;
  out[entry_at + 5] = 0x5A;
  for (const Entry& e : entries) {
    const std::vector<uint8_t>& data = e.var->bytes;
    uint16_t sum = 0;
    // The sum wraps at 65536. 600 bytes of 4Eh give 46800 (B6D0h), stored as D0h B6h.
    for (uint8_t b : data) sum = static_cast<uint16_t>(sum + b);
    out.insert(out.end(), 4, 0);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(static_cast<uint8_t>(sum));
    out.push_back(static_cast<uint8_t>(sum >> 8));
  }
  return true;
}

TiFile ReadTiFile(const std::vector<uint8_t>& bytes, const std::string& name) {
  TiFile file;
  // A damaged file gives none of its variables.
  auto fail = [&file, &name](const std::string& why) {
    file.vars.clear();
    file.error = name + ": " + why;
    return file;
  };
  // The length is tested first, so that the signature and the count can be read.
  if (bytes.size() < kHeaderSize + 6 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return fail("not a TI-92 calculator file");
  const std::size_t count = Get16(bytes, 58);
  // With the count from the file, the table's end must lie inside the bytes before the end mark is
  // looked at.
  const std::size_t tail = kHeaderSize + kEntrySize * count;
  if (count == 0 || bytes.size() < tail + 6 || bytes[tail + 4] != 0xA5 || bytes[tail + 5] != 0x5A)
    return fail("damaged (its table of entries)");
  // Holds for variables that come before the first folder entry, which in a single file is the one
  // variable.
  std::string folder = GetName(bytes, 10);
  if (folder.empty()) folder = kDefaultFolder;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + kEntrySize * i;
    const uint8_t type = bytes[at + 12];
    if (type == kFolderType) {
      // The name applies to the entries that follow, until the next folder entry.
      folder = GetName(bytes, at + 4);
      continue;
    }
    const std::size_t offset = Get32(bytes, at);
    // Data cannot begin inside the table. The size word is at offset + 4 and offset + 5, hence the
    // 6.
    if (offset < tail + 6 || offset + 6 > bytes.size()) return fail("damaged (an entry points outside the file)");
    // The variable's bytes start with their own big-endian size word.
    const std::size_t size = 2 + (static_cast<std::size_t>(bytes[offset + 4]) << 8 | bytes[offset + 5]);
    if (offset + 4 + size + 2 > bytes.size()) return fail("damaged (a variable reaches beyond the end)");
    CalcVariable v{folder + "\\" + GetName(bytes, at + 4), type,
                   std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset + 4),
                                        bytes.begin() + static_cast<long>(offset + 4 + size))};
    uint16_t sum = 0;
    for (uint8_t b : v.bytes) sum = static_cast<uint16_t>(sum + b);
    if (sum != Get16(bytes, offset + 4 + size)) return fail("checksum error in \"" + v.name + "\"");
    file.vars.push_back(std::move(v));
  }
  // A table of folder entries alone comes this far without a variable.
  if (file.vars.empty()) return fail("holds no variables");
  file.ok = true;
  return file;
}

TiFile ReadTiFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    std::FILE* f = dos::OpenFile(path, "rb");
    uint8_t chunk[4096];
    std::size_t got;
    // Loading stops at 16777216 bytes, which bounds the memory a huge file can take.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < kMaxFileBytes)
      bytes.insert(bytes.end(), chunk, chunk + got);
    // Must be asked before the file is closed.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return {false, "Cannot read " + path, {}};
  } catch (const dos::IoError&) {
    return {false, "Cannot open " + path, {}};
  }
  return ReadTiFile(bytes, path);
}

std::vector<uint8_t> TextVariableBytes(const std::vector<std::string>& lines) {
  // The body is built first because the size word in front needs its length. The single line "hi"
  // gives a body of 7 bytes: 00h 01h, a space, "hi", 00h E0h; the variable then has 9.
  std::vector<uint8_t> body = {0x00, 0x01};  // the cursor
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The 13 stands between lines, so none follows the last.
    if (i > 0) body.push_back(13);
    body.push_back(' ');  // line type: plain text
    body.insert(body.end(), lines[i].begin(), lines[i].end());
  }
  body.push_back(0);
  body.push_back(0xE0);
  std::vector<uint8_t> bytes;
  bytes.reserve(body.size() + 2);
  bytes.push_back(static_cast<uint8_t>(body.size() >> 8));
  bytes.push_back(static_cast<uint8_t>(body.size()));
  for (uint8_t b : body) bytes.push_back(b);
  return bytes;
}

bool TextVariableLines(const std::vector<uint8_t>& bytes, std::size_t max_lines, std::size_t max_columns,
                       std::vector<std::string>* lines, std::string* error) {
  // There is at least one line from the start, so a text made from no lines reads back as one
  // empty line.
  lines->assign(1, std::string());
  bool line_start = true;
  // Starts after the size word and the cursor word. Bytes that run out before a zero, or are too
  // few to hold one, end in the error below the loop.
  for (std::size_t i = 4; i < bytes.size(); ++i) {
    const uint8_t c = bytes[i];
    // Tested before the line type, so the text may also end where a line would begin.
    if (c == 0) return true;
    if (line_start) {
      // Each line's first byte says what kind of line it is.
      line_start = false;
      continue;
    }
    if (c == 13) {
      // Tested before a line is added, so exactly `max_lines` lines still pass. After a failure
      // `lines` holds what was read up to there.
      if (lines->size() == max_lines) {
        *error = "The text has more than " + std::to_string(max_lines) + " lines";
        return false;
      }
      lines->emplace_back();
      line_start = true;
      continue;
    }
    if (lines->back().size() == max_columns) {
      *error =
          "Line " + std::to_string(lines->size()) + " is longer than " + std::to_string(max_columns) + " characters";
      return false;
    }
    lines->back() += static_cast<char>(c);
  }
  *error = "The text has no end";
  return false;
}

}  // namespace calclink
