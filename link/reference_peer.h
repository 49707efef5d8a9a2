// Debian's reference PC-side library (libticalcs and its companions) as the
// other end of the kit's link, for the conformance tests.
//
// The library gets a cable of its own: one end of a socket pair, plugged
// into a handle of the library's null cable by replacing its table of cable
// functions. The kit's StreamLink runs on the other end. The library plays
// the PC that sends (as a calculator sends to the kit, its packets get the
// TI-92's machine id on the way) or the PC that receives (the kit plays the
// calculator that sends).
#ifndef VEXEL_LINK_REFERENCE_PEER_H
#define VEXEL_LINK_REFERENCE_PEER_H

#include <memory>
#include <string>
#include <vector>

#include "link/transfer.h"
#include "platform/byte_cable.h"

namespace reference {

// The library's version, checked by the tests.
std::string CablesVersion();

// A variable of a reference file or of the library's exchange.
struct Entry {
  std::string folder;
  std::string name;
  uint8_t type = 0;
  std::vector<uint8_t> data;
};

// A file as libtifiles reads it; ok false with the library's error code
// when it refuses it.
struct FileRead {
  bool ok = false;
  int error = 0;
  std::string default_folder;
  std::vector<Entry> entries;
  uint16_t checksum = 0;         // as the library computes it
  uint16_t stored_checksum = 0;  // as the file holds it
};
FileRead ReadFile(const std::string& path);

// Writes `entries` as a TI-92 file through libtifiles (a group when there
// are several); false when the library fails.
bool WriteFile(const std::string& path, const std::vector<Entry>& entries);

class Peer {
 public:
  // `to_calculator_ids`: the library's packets get machine id 89h, as a
  // calculator's would have.
  explicit Peer(bool to_calculator_ids);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // The kit's end.
  bytecable::ByteCable& kit_end() { return *kit_; }
  // The library's end, for scripted bytes without the library.
  bytecable::ByteCable& library_end() { return *library_; }

  // The library sends `entries` (a normal send, as from the PC to a
  // calculator); its error code, 0 when it succeeded.
  int LibrarySends(const std::vector<Entry>& entries);
  // The library receives what the kit sends; its error code. It waits for
  // the first byte first, since its receiver fails when the very first
  // packet is late.
  int LibraryReceives(std::vector<Entry>* entries, int wait_ms = 5000);

  // Receives one variable through the library's packet calls, which fail
  // cleanly where its whole receiver would crash (a transfer that stops).
  int LibraryReceivesOnePacketByPacket(Entry* entry);

  // Damages the checksum of the library's next data packet, once.
  void DamageNextData() { damage_data_ = true; }
  // The library's acknowledges lose their two length bytes on the way, as
  // some calculators send them.
  void ShortenAcknowledges() { short_acks_ = true; }

  // Called by the cable functions.
  int CableSend(const uint8_t* data, uint32_t len);
  int CableRecv(uint8_t* data, uint32_t len, int timeout_tenths);
  bool CableHasBytes();

 private:
  std::vector<uint8_t> Rewrite(const uint8_t* bytes, uint32_t len);

  std::unique_ptr<bytecable::ByteCable> kit_, library_;
  void* cable_ = nullptr;  // CableHandle
  void* calc_ = nullptr;   // CalcHandle
  bool to_calculator_ids_;
  bool damage_data_ = false;
  bool short_acks_ = false;
  // Where the library's outgoing bytes are within their packet.
  std::vector<uint8_t> header_;
  uint32_t data_left_ = 0;
  bool damaging_ = false;
};

}  // namespace reference

#endif
