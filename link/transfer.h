// Receiving variables from the calculator into a group file, and reading a
// text variable back out of it.
//
// The exchange for each variable: the calculator sends the variable header;
// the PC acknowledges (56h) and says ready (09h); the calculator acknowledges
// and sends the data packet; the PC acknowledges; the calculator sends the
// next variable header or the end of transmission (92h), which the PC
// acknowledges. A packet is machine id, command, data length (low byte
// first), then, when there is data, the data and its checksum: the low 16
// bits of the sum of the data bytes, low byte first. The PC sends only
// headers of length 0, with machine id 09h.
//
// A variable header's data is the size (4 bytes, least significant first,
// as every number in the packets), the type, the name length L and L name characters. The data packet holds 4
// bytes, then the variable's `size` bytes.
//
// The group file ("VEXELIDE.TMP"), numbers little-endian:
//   0   8  "**TI92**"
//   8  40  "Group file (no standard!), ZOV Linker   "
//  48   2  number of variables
//  50   2  5AA5h
//  52      per variable: the 26-byte variable record, then the data packet
//          without its last byte (size + 3 bytes)
// The variable record: size (32 bits), type, name length, the name and a
// 0 byte in an 18-byte field padded with zeros, and the header checksum as
// received (first byte on the wire in the word's high byte).
#ifndef VEXEL_LINK_TRANSFER_H
#define VEXEL_LINK_TRANSFER_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/link.h"

namespace calclink {

constexpr char kGroupFileName[] = "VEXELIDE.TMP";
constexpr std::size_t kReceiveBufferSize = 50000;
constexpr std::size_t kGroupHeaderSize = 52;
constexpr std::size_t kVarRecordSize = 26;
constexpr std::size_t kMaxNameLength = 17;
// Where a text variable's characters start within its data packet.
constexpr std::size_t kTextOffset = 9;
constexpr uint8_t kTextType = 0x0B;

constexpr uint8_t kPcMachineId = 0x09;
// The TI-92's machine id in every packet it sends; a packet with any other
// id is not the calculator's and fails the transfer.
constexpr uint8_t kCalcMachineId = 0x89;
constexpr uint8_t kCmdVarHeader = 0x06;
constexpr uint8_t kCmdContinue = 0x09;
constexpr uint8_t kCmdData = 0x15;
constexpr uint8_t kCmdSkip = 0x36;
constexpr uint8_t kCmdAcknowledge = 0x56;
constexpr uint8_t kCmdChecksumError = 0x5A;
constexpr uint8_t kCmdReady = 0x68;
constexpr uint8_t kCmdEndOfTransmission = 0x92;

// Where ReceiveGroup writes its messages: the environment's receive window,
// a string in tests.
class ReceiveOutput {
 public:
  virtual ~ReceiveOutput() = default;
  virtual void Write(std::string_view text) = 0;
  // Writes the text, then moves to the start of the next row.
  virtual void WriteLn(std::string_view text = {}) = 0;
  // Back to the start of the current row, so the next text overwrites it.
  virtual void CarriageReturn() = 0;
};

// The messages kept as one text, for tests and for showing them later.
class LogOutput : public ReceiveOutput {
 public:
  void Write(std::string_view text) override { log += text; }
  void WriteLn(std::string_view text = {}) override {
    log += text;
    log += '\n';
  }
  void CarriageReturn() override { log += '\r'; }
  std::string log;
};

// The messages dropped.
class NoOutput : public ReceiveOutput {
 public:
  void Write(std::string_view) override {}
  void WriteLn(std::string_view = {}) override {}
  void CarriageReturn() override {}
};

// A variable as the calculator holds it.
struct CalcVariable {
  // As the calculator names it, with its folder when it sends one
  // ("main\\hello").
  std::string name;
  uint8_t type = 0;
  // The variable's own bytes (the data packet holds 4 zero bytes first).
  std::vector<uint8_t> bytes;
};

// A received variable header; its bytes as written into the group file come
// from VarRecordBytes.
struct VarRecord {
  uint32_t size = 0;
  uint8_t type = 0;
  uint8_t name_length = 0;
  uint8_t name[18] = {};
  uint16_t checksum = 0;
};

// The 26 bytes of the record in the group file.
std::vector<uint8_t> VarRecordBytes(const VarRecord& record);

// The name up to, not including, the first 0 byte or space.
std::string NameText(const VarRecord& record);

struct ReceiveResult {
  bool ok = false;
  // Variables received whole.
  int count = 0;
  // Empty on success; else the reason, as also written to the output.
  std::string message;
  // What came, in order.
  std::vector<CalcVariable> variables;
  // The group file's bytes for them.
  std::vector<uint8_t> group;
};

// Keeps what a reception brought (writes its files); false with the
// reason, which fails the reception.
using SaveReceived = std::function<bool(const ReceiveResult& received, std::string* error)>;

// Receives variables until the end of transmission, showing progress on
// `out`, checked as ReceiveGroup below describes; `save` is called once the
// exchange ended whole.
ReceiveResult ReceiveVariables(ByteLink& link, ReceiveOutput& out, const CancelCheck& cancel, const SaveReceived& save);

// Receives variables until the end of transmission into the group file
// `file` (a DOS path), showing progress on `out`. Waits for the first packet
// until it comes or `cancel` returns true; after that every wait has the
// link's time limit. Every packet must carry the calculator's machine id
// and the command its place in the exchange asks for (a variable header,
// an acknowledge of length 0, a data packet, the end of transmission), every
// checksum must be right (a wrong one is answered with 5Ah, and the packet
// comes again, at most twice) and every text variable must hold its end byte;
// a transfer of no variables is refused too. The file is replaced only when
// all of that holds; on any failure it is left as it was and the result
// says why.
ReceiveResult ReceiveGroup(ByteLink& link, const std::string& file, ReceiveOutput& out, const CancelCheck& cancel);

struct GroupText {
  bool ok = false;
  // The text's lines (at least one when ok).
  std::vector<std::string> lines;
  // Why the text could not be read, when not ok.
  std::string error;
};

// The first text variable of a group file as lines: its characters from
// offset 9 of its data up to the first 0 byte, a new line at every 13. Fails
// with a message for a missing or damaged file, no text variable, more than
// `max_lines` lines or a line longer than `max_columns`.
GroupText GroupTextLines(const std::string& path, std::size_t max_lines, std::size_t max_columns);

// The same on the bytes of a group file; `name` names it in messages.
GroupText GroupTextFromBytes(const std::vector<uint8_t>& bytes, const std::string& name, std::size_t max_lines,
                             std::size_t max_columns);

// The "Receive TEXT file" action apart from its window: receives the group
// into `file` and reads its first text. Every failure (of the transfer or of
// the text) leaves ok false with the reason in `error`, also written to
// `out`; the caller replaces its text only when ok.
GroupText ReceiveTextLines(ByteLink& link, const std::string& file, ReceiveOutput& out, const CancelCheck& cancel,
                           std::size_t max_lines, std::size_t max_columns);

// The same on the environment's port: opens it (a port that cannot be
// opened is reported on `out` like any failure) and closes it afterwards.
GroupText ReceiveTextLines(CalculatorLink& cable, const std::string& file, ReceiveOutput& out,
                           const CancelCheck& cancel, std::size_t max_lines, std::size_t max_columns);

}  // namespace calclink

#endif
