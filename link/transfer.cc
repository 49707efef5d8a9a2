#include "link/transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "link/packet.h"
#include "link/tifile.h"
#include "platform/dos.h"

namespace calclink {
namespace {

constexpr char kGroupSignature[] = "**TI92**";
constexpr char kGroupTitle[] = "Group file (no standard!), ZOV Linker   ";
constexpr std::size_t kCountOffset = 48;
// Bytes in a variable header packet besides the name.
constexpr std::size_t kVarHeaderFixed = 6;
// Received bytes between two looks at the user's Esc.
constexpr std::size_t kCancelEvery = 256;
// Bytes in a data packet before the variable's own bytes.
constexpr std::size_t kDataPrefix = 4;

void PutWord(std::vector<uint8_t>& out, std::size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetWord(const std::vector<uint8_t>& in, std::size_t at) {
  return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

uint32_t GetLong(const std::vector<uint8_t>& in, std::size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
         static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

std::vector<uint8_t> GroupHeader() {
  std::vector<uint8_t> header(kGroupHeaderSize, 0);
  std::memcpy(header.data(), kGroupSignature, 8);
  std::memcpy(header.data() + 8, kGroupTitle, 40);
  PutWord(header, 50, 0x5AA5);
  return header;
}

// One reception: the packet layer with the receiver's own reads.
class Reception : public PacketIo {
 public:
  using PacketIo::PacketIo;

  // The header packet's data after its machine id, command and length.
  // A wrong checksum is answered with 5Ah and the calculator sends the
  // packet again; `resend` is then set.
  bool ReadVarHeader(uint16_t packet_length, VarRecord* r, bool* resend) {
    *r = VarRecord{};
    StartData();
    uint8_t b[4];
    for (uint8_t& x : b)
      if (!DataByte(&x)) return false;
    // Least significant byte first, as every number in the packets.
    r->size =
        static_cast<uint32_t>(b[3]) << 24 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[0];
    if (!DataByte(&r->type) || !DataByte(&r->name_length)) return false;
    if (r->name_length > kMaxNameLength)
      return Fail("Variable name longer than " + std::to_string(kMaxNameLength) + " characters");
    if (packet_length != kVarHeaderFixed + r->name_length)
      return Fail("Variable header length " + std::to_string(packet_length) + " does not match its name");
    for (int i = 0; i < r->name_length; ++i)
      if (!DataByte(&r->name[i])) return false;
    return CheckedOrResend("variable header", &r->checksum, resend);
  }

  // The data packet's bytes into `buffer`, showing progress.
  bool ReadData(std::size_t n, std::vector<uint8_t>& buffer, ReceiveOutput& out, bool* resend) {
    StartData();
    int shown = -1;
    for (std::size_t i = 0; i < n; ++i) {
      if (!DataByte(&buffer[i])) return false;
      // A long variable can be stopped on the way, not only while waiting.
      if (i % kCancelEvery == kCancelEvery - 1 && Cancelled()) return false;
      int percent = n == 1 ? 100 : static_cast<int>((200 * i + (n - 1)) / (2 * (n - 1)));
      if (percent != shown) {
        char text[16];
        std::snprintf(text, sizeof text, "%3d%%", percent);
        out.CarriageReturn();
        out.Write(text);
        shown = percent;
      }
    }
    return CheckedOrResend("data", nullptr, resend);
  }

 private:
  bool CheckedOrResend(const char* what, uint16_t* received, bool* resend) {
    bool right = false;
    if (!ReadChecksum(&right, received)) return false;
    *resend = !right;
    if (right) {
      resends_ = 0;
      return true;
    }
    if (resends_ == kMaxResends)
      return Fail(std::string("Checksum error in the ") + what + " (sent " + std::to_string(kMaxResends + 1) +
                  " times)");
    ++resends_;
    return SendHeader(kCmdChecksumError);
  }

  int resends_ = 0;
};

// The variable header's data, asked for again while its checksum is wrong.
bool ReadWholeVarHeader(Reception& rx, PacketHeader header, VarRecord* record) {
  for (;;) {
    bool resend = false;
    if (!rx.ReadVarHeader(header.length, record, &resend)) return false;
    if (!resend) return true;
    if (!rx.ExpectHeader(&header, {kCmdVarHeader}, "the variable header (06h) again")) return false;
  }
}

// The data packet after the calculator's acknowledge, asked for again
// while its checksum is wrong; `n` is its length.
bool ReadWholeData(Reception& rx, const VarRecord& record, std::vector<uint8_t>& buffer, ReceiveOutput& out,
                   std::size_t* n) {
  for (;;) {
    PacketHeader data;
    if (!rx.ExpectHeader(&data, {kCmdData}, "a data packet (15h)")) return false;
    *n = data.length;
    if (*n != record.size + kDataPrefix)
      return rx.Fail("Data length " + std::to_string(*n) + " does not match the size " + std::to_string(record.size));
    bool resend = false;
    if (!rx.ReadData(*n, buffer, out, &resend)) return false;
    if (!resend) return true;
  }
}

// One variable from its header packet on; appends record and data to
// `group`.
bool ReceiveVariable(Reception& rx, const PacketHeader& header, std::vector<uint8_t>& buffer, ReceiveResult& result,
                     ReceiveOutput& out) {
  out.CarriageReturn();
  out.Write("Receive \"");
  VarRecord record;
  if (!ReadWholeVarHeader(rx, header, &record)) return false;
  // A control character in a name would move the window's cursor.
  std::string shown = NameText(record);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  out.Write(shown);
  out.WriteLn("\"");
  if (record.size > kReceiveBufferSize - kDataPrefix)
    return rx.Fail("Variable too large: " + std::to_string(record.size) + " bytes (at most " +
                   std::to_string(kReceiveBufferSize - kDataPrefix) + ")");
  if (!rx.SendHeader(kCmdAcknowledge, 0) || !rx.SendHeader(kCmdContinue, 0)) return false;
  PacketHeader ack;
  if (!rx.ExpectHeader(&ack, {kCmdAcknowledge}, "an acknowledge (56h)")) return false;
  std::size_t n = 0;
  if (!ReadWholeData(rx, record, buffer, out, &n)) return false;
  // The group file keeps the data without its last byte; a text's
  // characters end with a 0 byte before that, or the editor could not tell
  // where the text ends.
  if (record.type == kTextType) {
    const auto text_begin = buffer.begin() + static_cast<long>(std::min(n - 1, kTextOffset));
    const auto text_end = buffer.begin() + static_cast<long>(n - 1);
    if (n - 1 <= kTextOffset || std::find(text_begin, text_end, 0) == text_end)
      return rx.Fail("Damaged transfer: the text \"" + shown + "\" has no end byte");
  }
  std::vector<uint8_t> bytes = VarRecordBytes(record);
  result.group.insert(result.group.end(), bytes.begin(), bytes.end());
  // The size check above makes n at least 4.
  result.group.insert(result.group.end(), buffer.begin(), buffer.begin() + static_cast<long>(n - 1));
  result.variables.push_back(
      {std::string(record.name, record.name + record.name_length), record.type,
       std::vector<uint8_t>(buffer.begin() + kDataPrefix, buffer.begin() + static_cast<long>(n))});
  return true;
}

// Writes the group beside its final place and moves it there only when
// complete, so a failed write keeps the previous file; a link is written
// through, and a device or FIFO is no group file.
bool WriteGroupFile(const std::string& file, const std::vector<uint8_t>& group, std::string* error) {
  try {
    dos::ReplacingFile out(dos::HostPath(file));
    out.Write(group.data(), group.size());
    out.Commit();
  } catch (const dos::IoError& e) {
    *error = "I/O error " + std::to_string(e.code) + ": " + dos::IoErrorMessage(e.code);
    return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> VarRecordBytes(const VarRecord& record) {
  std::vector<uint8_t> bytes(kVarRecordSize, 0);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(record.size >> (8 * i));
  bytes[4] = record.type;
  bytes[5] = record.name_length;
  std::size_t length = record.name_length > kMaxNameLength ? kMaxNameLength : record.name_length;
  std::memcpy(bytes.data() + 6, record.name, length);
  PutWord(bytes, 24, record.checksum);
  return bytes;
}

std::string NameText(const VarRecord& record) {
  std::string name;
  for (std::size_t i = 0; i < record.name_length && i < kMaxNameLength; ++i) {
    char c = static_cast<char>(record.name[i]);
    if (c == '\0' || c == ' ') break;
    name += c;
  }
  return name;
}

ReceiveResult ReceiveVariables(ByteLink& link, ReceiveOutput& out, const CancelCheck& cancel,
                               const SaveReceived& save) {
  ReceiveResult result;
  std::vector<uint8_t> buffer(kReceiveBufferSize);
  result.group = GroupHeader();
  Reception rx(link, cancel);
  // The user sends from the calculator when ready.
  rx.WaitOpenEnded();
  out.Write("Waiting");
  PacketHeader header;
  const char* const kNext = "a variable header (06h) or the end of transmission (92h)";
  bool ok = rx.ExpectHeader(&header, {kCmdVarHeader, kCmdEndOfTransmission}, kNext);
  while (ok && header.command != kCmdEndOfTransmission) {
    ok = ReceiveVariable(rx, header, buffer, result, out);
    if (ok) ++result.count;
    ok = ok && rx.SendHeader(kCmdAcknowledge, 0) &&
         rx.ExpectHeader(&header, {kCmdVarHeader, kCmdEndOfTransmission}, kNext);
  }
  ok = ok && rx.SendHeader(kCmdAcknowledge, 0);
  // The exchange ended as it should, but a group without a variable holds
  // nothing for the editor and must not replace an earlier one.
  if (ok && result.count == 0) ok = rx.Fail("The calculator sent no variables");
  if (ok) {
    PutWord(result.group, kCountOffset, static_cast<uint16_t>(result.count));
    std::string error;
    if (save && !save(result, &error)) rx.Fail(error);
    ok = rx.error().empty();
  }
  if (!ok) {
    result.message = rx.error();
    out.WriteLn();
    out.WriteLn(result.message);
    return result;
  }
  result.ok = true;
  out.CarriageReturn();
  out.WriteLn(std::to_string(result.count) + " elements received");
  return result;
}

ReceiveResult ReceiveGroup(ByteLink& link, const std::string& file, ReceiveOutput& out, const CancelCheck& cancel) {
  return ReceiveVariables(link, out, cancel, [&file](const ReceiveResult& received, std::string* error) {
    return WriteGroupFile(file, received.group, error);
  });
}

namespace {

GroupText TextError(std::string message) {
  GroupText text;
  text.error = std::move(message);
  return text;
}

}  // namespace

GroupText GroupTextLines(const std::string& path, std::size_t max_lines, std::size_t max_columns) {
  std::vector<uint8_t> bytes;
  try {
    std::FILE* f = dos::OpenFile(path, "rb");
    uint8_t chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return TextError("Cannot read " + path);
  } catch (const dos::IoError&) {
    return TextError("Cannot open " + path);
  }
  return GroupTextFromBytes(bytes, path, max_lines, max_columns);
}

GroupText GroupTextFromBytes(const std::vector<uint8_t>& bytes, const std::string& path, std::size_t max_lines,
                             std::size_t max_columns) {
  if (bytes.size() < kGroupHeaderSize) return TextError(path + " is truncated (no group header)");
  if (std::memcmp(bytes.data(), kGroupSignature, 8) != 0 || GetWord(bytes, 50) != 0x5AA5)
    return TextError(path + " is not a group file");
  std::size_t count = GetWord(bytes, kCountOffset);
  std::size_t at = kGroupHeaderSize;
  for (std::size_t v = 1; v <= count; ++v) {
    std::string which = "variable " + std::to_string(v);
    if (bytes.size() - at < kVarRecordSize) return TextError(path + " is truncated at " + which);
    uint64_t size = GetLong(bytes, at);
    uint8_t type = bytes[at + 4];
    std::size_t data = at + kVarRecordSize;
    // The data packet without its last byte.
    uint64_t block = size + kDataPrefix - 1;
    if (block > bytes.size() - data) return TextError(path + ": " + which + " reaches beyond the end");
    std::size_t end = data + static_cast<std::size_t>(block);
    at = end;
    if (type != kTextType) continue;
    if (block < kTextOffset) return TextError(path + ": " + which + " is too short for a text");
    // Each line begins with a byte that says what kind of line it is (a
    // blank for plain text); it is no character of the line.
    GroupText text;
    const std::vector<uint8_t> variable(bytes.begin() + static_cast<std::ptrdiff_t>(data + kDataPrefix),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(end));
    if (!TextVariableLines(variable, max_lines, max_columns, &text.lines, &text.error)) return TextError(text.error);
    text.ok = true;
    return text;
  }
  return TextError("No text variable in " + path);
}

GroupText ReceiveTextLines(ByteLink& link, const std::string& file, ReceiveOutput& out, const CancelCheck& cancel,
                           std::size_t max_lines, std::size_t max_columns) {
  ReceiveResult received = ReceiveGroup(link, file, out, cancel);
  if (!received.ok) {
    GroupText failed;
    failed.error = received.message;
    return failed;
  }
  GroupText text = GroupTextLines(file, max_lines, max_columns);
  if (!text.ok) out.WriteLn(text.error);
  return text;
}

GroupText ReceiveTextLines(CalculatorLink& cable, const std::string& file, ReceiveOutput& out,
                           const CancelCheck& cancel, std::size_t max_lines, std::size_t max_columns) {
  GroupText text;
  if (!cable.Open(&text.error)) {
    out.WriteLn(text.error);
    return text;
  }
  text = ReceiveTextLines(cable.link(), file, out, cancel, max_lines, max_columns);
  cable.Close();
  return text;
}

}  // namespace calclink
