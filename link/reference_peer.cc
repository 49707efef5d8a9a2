/*
 * Runs the reference library over one end of a socket pair, with the kit on the other end. The
 * library calls a table of plain cable functions, which reach the current Peer through g_peer and
 * so its CableSend, CableRecv and CableHasBytes. Outgoing bytes pass through Rewrite, which can
 * change ids, shorten acknowledges or damage a checksum; incoming bytes are untouched. Entries are
 * copied into and out of the library's own structures, which each function frees before it
 * returns.
 */
#include "link/reference_peer.h"

#include <cstring>
#include <mutex>

extern "C" {
#include <tilp2/ticables.h>
#include <tilp2/ticalcs.h>
#include <tilp2/ticonv.h>
#include <tilp2/tifiles.h>

// After ticalcs.h, which it needs.
#include <tilp2/cmd68k.h>
}

namespace reference {
namespace {

// The library's read time-out (its timeout.h).
constexpr int kReadTimeout = ERROR_READ_TIMEOUT;

// The cable functions find their Peer here, so only one Peer can be in use at a time: a second
// would take over the first one's traffic.
Peer* g_peer = nullptr;

// Reports success for the cable operations that a socket pair has no need of.
int NoOp(CableHandle*) { return 0; }
int Send(CableHandle*, uint8_t* data, uint32_t len) { return g_peer->CableSend(data, len); }
int Recv(CableHandle* h, uint8_t* data, uint32_t len) {
  return g_peer->CableRecv(data, len, static_cast<int>(h->timeout));
}
int Check(CableHandle*, int* status) {
  *status = g_peer->CableHasBytes() ? STATUS_RX : STATUS_NONE;
  return 0;
}

CableFncts g_socket_cable = {CABLE_NUL, "SOCK",  "socket pair", "the tests' socket pair",
                             0,         NoOp,    NoOp,          NoOp,
                             NoOp,      NoOp,    NoOp,          Send,
                             Recv,      Check,   nullptr,       nullptr,
                             nullptr,   nullptr, nullptr,       nullptr,
                             nullptr,   nullptr};

void NoUpdate() {}
// The library calls these hooks for progress and labels during a transfer, so they must point at
// something callable even though nothing is shown.
CalcUpdate g_update = {{0}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NoUpdate, NoUpdate, NoUpdate, NoUpdate, NoUpdate};

void Init() {
  static std::once_flag once;
  // Peers and the file functions all come through here, in any order and from any thread, yet the
  // libraries are set up once.
  std::call_once(once, [] {
    ticables_library_init();
    tifiles_library_init();
    ticalcs_library_init();
  });
}

void CopyName(char* to, std::size_t size, const std::string& from) {
  std::memset(to, 0, size);
  // At most size - 1 bytes are copied, so the last zero from memset stays as terminator; a longer
  // name is cut.
  std::memcpy(to, from.data(), std::min(size - 1, from.size()));
}

// The caller owns the result and must free it with tifiles_content_delete_regular, which frees the
// added entries too.
FileContent* ContentOf(const std::vector<Entry>& entries) {
  FileContent* content = tifiles_content_create_regular(CALC_TI92);
  CopyName(content->default_folder, sizeof content->default_folder, "main");
  for (const Entry& e : entries) {
    VarEntry* ve = tifiles_ve_create_alloc_data(static_cast<uint32_t>(e.data.size()));
    CopyName(ve->folder, sizeof ve->folder, e.folder);
    CopyName(ve->name, sizeof ve->name, e.name);
    ve->type = e.type;
    ve->size = static_cast<uint32_t>(e.data.size());
    if (!e.data.empty()) std::memcpy(ve->data, e.data.data(), e.data.size());
    tifiles_content_add_entry(content, ve);
  }
  return content;
}

// Copies everything, so the Entry stays valid after the library's content is deleted.
Entry EntryOf(const VarEntry* ve) {
  Entry e{ve->folder, ve->name, ve->type, {}};
  if (ve->data != nullptr) e.data.assign(ve->data, ve->data + ve->size);
  return e;
}

}  // namespace

std::string CablesVersion() { return ticables_version_get(); }

FileRead ReadFile(const std::string& path) {
  Init();
  FileRead read;
  FileContent* content = tifiles_content_create_regular(CALC_NONE);
  read.error = tifiles_file_read_regular(path.c_str(), content);
  read.ok = read.error == 0;
  if (read.ok) {
    read.default_folder = content->default_folder;
    for (unsigned i = 0; i < content->num_entries; ++i) read.entries.push_back(EntryOf(content->entries[i]));
    read.checksum = content->checksum;
    read.stored_checksum = content->stored_checksum;
  }
  // Needed after a failed read as well, since the content was created before the read.
  tifiles_content_delete_regular(content);
  return read;
}

bool WriteFile(const std::string& path, const std::vector<Entry>& entries) {
  Init();
  FileContent* content = ContentOf(entries);
  const bool ok = tifiles_file_write_regular(path.c_str(), content, nullptr) == 0;
  tifiles_content_delete_regular(content);
  return ok;
}

Peer::Peer(bool to_calculator_ids) : to_calculator_ids_(to_calculator_ids) {
  Init();
  bytecable::SocketPair(&kit_, &library_);
  CableHandle* cable = ticables_handle_new(CABLE_NUL, PORT_1);
  // From here on the handle's operations go to the functions above instead of the null cable's.
  cable->cable = &g_socket_cable;
  // Two seconds: longer than the kit waits for the length of a short
  // acknowledge; the failure tests wait for the library to give up.
  ticables_options_set_timeout(cable, 20);
  CalcHandle* calc = ticalcs_handle_new(CALC_TI92);
  ticalcs_update_set(calc, &g_update);
  ticalcs_cable_attach(calc, cable);
  cable_ = cable;
  calc_ = calc;
  g_peer = this;
}

Peer::~Peer() {
  // The cable is detached before either handle is deleted. The socket ends are members and go only
  // after this body, so they outlive both handles.
  CalcHandle* calc = static_cast<CalcHandle*>(calc_);
  ticalcs_cable_detach(calc);
  ticalcs_handle_del(calc);
  ticables_handle_del(static_cast<CableHandle*>(cable_));
  g_peer = nullptr;
}

// Follows the packets across calls, since the library may hand over a packet in pieces: header
// bytes are held back until all four are there, data bytes go out at once. With ids changed and
// acknowledges shortened, 09h 56h 00h 00h leaves as 89h 56h.
std::vector<uint8_t> Peer::Rewrite(const uint8_t* bytes, uint32_t len) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < len; ++i) {
    uint8_t b = bytes[i];
    if (data_left_ > 0) {
      // The last byte of a data packet is its checksum's high byte.
      if (--data_left_ == 0 && damaging_) {
        // Flipping one bit of the high byte moves the checksum by 256, so it cannot match the
        // data.
        b ^= 0x01;
        damaging_ = false;
      }
      out.push_back(b);
      continue;
    }
    // Only the first byte of a header is changed; a 09h in the length or the data stays as it is.
    if (header_.empty() && to_calculator_ids_ && b == 0x09) b = 0x89;
    header_.push_back(b);
    if (header_.size() < 4) continue;
    const uint8_t command = header_[1];
    const uint32_t length = header_[2] | header_[3] << 8;
    if (command == 0x56 && short_acks_) header_.resize(2);
    out.insert(out.end(), header_.begin(), header_.end());
    const bool has_data = command == 0x06 || command == 0x15 || command == 0x36;
    if (has_data && length > 0) {
      // The two checksum bytes are counted with the data: a length of 36 leaves 38 bytes to pass
      // before the next header.
      data_left_ = length + 2;
      if (command == 0x15 && damage_data_) {
        damaging_ = true;
        damage_data_ = false;
      }
    }
    header_.clear();
  }
  return out;
}

int Peer::CableSend(const uint8_t* data, uint32_t len) {
  const std::vector<uint8_t> bytes = Rewrite(data, len);
  // Bytes held back as an unfinished header count as sent, or the library would give up in the
  // middle of a packet.
  if (bytes.empty()) return 0;
  return library_->Send(bytes.data(), bytes.size(), 5000) == bytecable::Io::kOk ? 0 : kReadTimeout;
}

int Peer::CableRecv(uint8_t* data, uint32_t len, int timeout_tenths) {
  for (uint32_t i = 0; i < len; ++i) {
    // Tenths of a second become milliseconds, 20 giving 2000, and the limit starts anew for each
    // byte.
    if (library_->Receive(&data[i], timeout_tenths * 100) != bytecable::Io::kOk) return kReadTimeout;
  }
  return 0;
}

bool Peer::CableHasBytes() {
  // A wait of 0 only looks, so the library's status check does not block.
  return static_cast<bytecable::SocketCable&>(*library_).WaitForBytes(0) == bytecable::Io::kOk;
}

int Peer::LibrarySends(const std::vector<Entry>& entries) {
  FileContent* content = ContentOf(entries);
  // Blocks until the exchange ends, and the other end has to answer meanwhile, so the kit must run
  // on another thread.
  const int e = ticalcs_calc_send_var(static_cast<CalcHandle*>(calc_), MODE_NORMAL, content);
  tifiles_content_delete_regular(content);
  return e;
}

int Peer::LibraryReceives(std::vector<Entry>* entries, int wait_ms) {
  if (static_cast<bytecable::SocketCable&>(*library_).WaitForBytes(wait_ms) != bytecable::Io::kOk) return kReadTimeout;
  FileContent* content = tifiles_content_create_regular(CALC_TI92);
  VarEntry* first = nullptr;
  const int e = ticalcs_calc_recv_var_ns(static_cast<CalcHandle*>(calc_), MODE_NORMAL, content, &first);
  if (e == 0) {
    // Entries are added to the caller's vector only after a complete transfer, behind what it
    // already holds.
    for (unsigned i = 0; i < content->num_entries; ++i) entries->push_back(EntryOf(content->entries[i]));
  }
  tifiles_content_delete_regular(content);
  return e;
}

// Plays the receiver's side of one variable: header, acknowledge, clear to send, the kit's
// acknowledge, data, acknowledge. Each step runs only if those before it succeeded, so the first
// error code is the one returned. It stops after the data and does not read an end of
// transmission.
int Peer::LibraryReceivesOnePacketByPacket(Entry* entry) {
  CalcHandle* calc = static_cast<CalcHandle*>(calc_);
  uint32_t size = 0;
  char name[64] = {};
  int e = ti92_recv_VAR(calc, &size, &entry->type, name);
  if (e == 0) e = ti92_send_ACK(calc);
  if (e == 0) e = ti92_send_CTS(calc);
  uint16_t status = 0;
  if (e == 0) e = ti92_recv_ACK(calc, &status);
  // Room for the longest data a 16-bit length can announce.
  std::vector<uint8_t> data(65536 + 16);
  uint16_t length = 0;
  if (e == 0) e = ti92_recv_XDP(calc, &length, data.data());
  if (e == 0) e = ti92_send_ACK(calc);
  if (e == 0) {
    entry->name = name;
    // The packet's first four bytes are not part of the variable: a length of 40 gives 36 bytes.
    // Name and data are set only on success.
    entry->data.assign(data.begin() + 4, data.begin() + length);
  }
  return e;
}

}  // namespace reference
