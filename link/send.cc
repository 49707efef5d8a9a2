/*
 * Sends a list of variables to the calculator as one exchange and reports progress and failures to
 * the user. SendExchange checks each size and name before a byte goes out, runs CheckReady if
 * asked, passes the variables to SendVariable one by one, then ends the transmission. A single
 * Sending object carries the exchange after the ready check. Its methods return false when a step
 * fails, and SendExchange then shows the text of error() and stops, while a refusal only skips
 * that variable.
 */
#include "link/send.h"

#include <cstdio>

#include "link/packet.h"

namespace calclink {
namespace {

constexpr const char* kNotThere =
    "The calculator does not answer: is it on, at its home screen, and the cable plugged in at both ends?";
// Bytes of a data packet sent between two looks at the user's Esc.
constexpr std::size_t kChunk = 256;

class Sending : public PacketIo {
 public:
  using PacketIo::PacketIo;

  // The calculator's acknowledge of the PC's last packet; a checksum
  // error there sets `resend`.
  bool ExpectAck(const std::string& of, bool* resend = nullptr) {
    // `of` names the packet in the messages for the user. `resend` is only ever set to true here,
    // so the caller clears it before each call.
    PacketHeader h;
    if (!ExpectHeader(&h, {kCmdAcknowledge, kCmdChecksumError}, ("an acknowledge (56h) of " + of).c_str()))
      return false;
    // With `resend` given, a checksum error still returns true: the answer itself arrived well,
    // and the caller must look at the flag. Without it, the error ends the exchange.
    if (h.command == kCmdChecksumError) {
      if (resend == nullptr) return Fail("Damaged transfer: the calculator found a checksum error in " + of);
      *resend = true;
    }
    return true;
  }

  // A packet, and again while the calculator finds its checksum wrong.
  bool SendChecked(const std::vector<uint8_t>& packet, const std::string& of, ReceiveOutput* out) {
    // `tries` counts the repeats, not the sends, so the packet goes out at most kMaxResends + 1
    // times, the number the message gives.
    for (int tries = 0;; ++tries) {
      if (!SendWithProgress(packet, out)) return false;
      bool resend = false;
      if (!ExpectAck(of, &resend)) return false;
      if (!resend) return true;
      if (tries == kMaxResends)
        return Fail("Checksum error in " + of + " (sent " + std::to_string(kMaxResends + 1) + " times)");
    }
  }

 private:
  bool SendWithProgress(const std::vector<uint8_t>& packet, ReceiveOutput* out) {
    // Without an output the packet goes in one piece, with no percentage and no look at Esc
    // between chunks.
    if (out == nullptr) return SendPacket(packet);
    int shown = -1;
    for (std::size_t at = 0; at < packet.size(); at += kChunk) {
      const std::size_t n = std::min(kChunk, packet.size() - at);
      if (!SendPacket(
              std::vector<uint8_t>(packet.begin() + static_cast<long>(at), packet.begin() + static_cast<long>(at + n))))
        return false;
      // Whole percent, rounded down. A packet of 610 bytes goes as 256, 256 and 98, which shows
      // 41, 83 and 100.
      const int percent = static_cast<int>(100 * (at + n) / packet.size());
      if (percent != shown) {
        char text[16];
        std::snprintf(text, sizeof text, "%3d%%", percent);
        out->CarriageReturn();
        out->Write(text);
        shown = percent;
      }
      // Esc is not looked at after the last chunk: the packet is then complete and its acknowledge
      // comes next.
      if (at + n < packet.size() && Cancelled()) return false;
    }
    return true;
  }
};

std::vector<uint8_t> VarHeaderPacket(const CalcVariable& v) {
  const uint32_t size = static_cast<uint32_t>(v.bytes.size());
  std::vector<uint8_t> d;
  d.reserve(6 + v.name.size());
  // Least significant byte first: a size of 600 (258h) becomes 58h 02h 00h 00h.
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(size >> (8 * i)));
  d.push_back(v.type);
  d.push_back(static_cast<uint8_t>(v.name.size()));
  for (char c : v.name) d.push_back(static_cast<uint8_t>(c));
  return PcPacket(kCmdVarHeader, d);
}

std::string Shown(const std::string& name) {
  std::string shown = name;
  // Control characters would move the cursor or break the line. The cast keeps characters from 128
  // up out of the test where char is signed.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return shown;
}

// One variable, from its header to the calculator's acknowledge of its
// data; `refused` is set when the calculator would not take it.
bool SendVariable(Sending& tx, const CalcVariable& v, ReceiveOutput& out, bool* refused) {
  // Returns true for a refusal as well as for a complete send; only `refused` tells them apart.
  // False means the exchange itself broke down.
  const std::string of = "the header of \"" + Shown(v.name) + "\"";
  if (!tx.SendChecked(VarHeaderPacket(v), of, nullptr)) return false;
  // The calculator may ask its user first.
  tx.WaitOpenEnded();
  PacketHeader h;
  if (!tx.ExpectHeader(&h, {kCmdContinue, kCmdSkip}, "a clear to send (09h) or a refusal (36h)")) return false;
  if (h.command == kCmdSkip) {
    // The rest of the refusal packet is read before the acknowledge, so that its bytes are not
    // taken for the next packet's header.
    if (!tx.SkipData(h.length)) return false;
    *refused = true;
    return tx.SendHeader(kCmdAcknowledge);
  }
  if (!tx.SendHeader(kCmdAcknowledge)) return false;
  std::vector<uint8_t> data;
  data.reserve(4 + v.bytes.size());
  // The data packet opens with four zero bytes; with them the largest variable, 65531 bytes, just
  // fills the 16-bit length of 65535.
  data.resize(4, 0);
  for (uint8_t b : v.bytes) data.push_back(b);
  return tx.SendChecked(PcPacket(kCmdData, data), "the data of \"" + Shown(v.name) + "\"", &out);
}

}  // namespace

bool CheckReady(ByteLink& link, std::string* error) {
  const CancelCheck none;
  // Nobody may be at the other end: the answer has the usual time limit.
  Sending tx(link, none);
  // The time-out texts here and below are compared word for word with those of the packet layer.
  // If the wording changes there, the user gets the bare time-out instead of the advice in
  // kNotThere.
  if (!tx.SendHeader(kCmdReady)) {
    *error = tx.error() == "Time-out: the calculator does not answer" ? kNotThere : tx.error();
    return false;
  }
  PacketHeader h;
  if (!tx.ExpectHeader(&h, {kCmdAcknowledge}, "an acknowledge (56h) of the ready check")) {
    *error = tx.error() == "Time-out: the calculator stopped sending" ? kNotThere : tx.error();
    return false;
  }
  return true;
}

SendResult SendVariables(ByteLink& link, const std::vector<CalcVariable>& vars, ReceiveOutput& out,
                         const CancelCheck& cancel) {
  return SendExchange(link, vars, out, cancel, true);
}

SendResult SendExchange(ByteLink& link, const std::vector<CalcVariable>& vars, ReceiveOutput& out,
                        const CancelCheck& cancel, bool ready_check) {
  SendResult result;
  // Returns a copy of `result` with ok still false, keeping the count and the refused names
  // gathered so far. The empty WriteLn leaves a line that may hold "Checking" or a percentage.
  auto fail = [&](const std::string& message) {
    result.message = message;
    out.WriteLn();
    out.WriteLn(message);
    return result;
  };
  // All variables are checked before anything is sent, so one bad name or size keeps the whole
  // list back.
  for (const CalcVariable& v : vars) {
    if (v.bytes.size() > kMaxSendSize)
      return fail("\"" + Shown(v.name) + "\" is too large: " + std::to_string(v.bytes.size()) + " bytes (at most " +
                  std::to_string(kMaxSendSize) + ")");
    if (v.name.empty() || v.name.size() > kMaxNameLength)
      return fail("\"" + Shown(v.name) + "\": a calculator name has 1 to " + std::to_string(kMaxNameLength) +
                  " characters");
  }
  std::string error;
  if (ready_check) {
    out.Write("Checking");
    if (!CheckReady(link, &error)) return fail(error);
  }
  Sending tx(link, cancel);
  for (const CalcVariable& v : vars) {
    // Goes back over "Checking" or the last percentage. Even the shortest line, Send "x", has 8
    // characters and so covers the 8 of "Checking".
    out.CarriageReturn();
    out.WriteLn("Send \"" + Shown(v.name) + "\"");
    bool refused = false;
    if (!SendVariable(tx, v, out, &refused)) return fail(tx.error());
    if (refused) {
      result.refused.push_back(v.name);
      out.CarriageReturn();
      out.WriteLn("The calculator refused \"" + Shown(v.name) + "\"");
    } else {
      ++result.sent;
    }
  }
  // This acknowledge is asked for without `resend`, so a checksum error in the end of transmission
  // is a failure, not a repeat.
  if (!tx.SendHeader(kCmdEndOfTransmission) || !tx.ExpectAck("the end of transmission")) return fail(tx.error());
  out.CarriageReturn();
  // One refusal is enough to make the result not ok, though the exchange was completed and the
  // other variables are on the calculator.
  if (!result.refused.empty())
    return fail(std::to_string(result.sent) + " of " + std::to_string(vars.size()) + " sent; the calculator refused " +
                std::to_string(result.refused.size()));
  out.WriteLn(std::to_string(result.sent) + (result.sent == 1 ? " element sent" : " elements sent"));
  result.ok = true;
  return result;
}

}  // namespace calclink
