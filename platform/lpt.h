// The PC parallel port's two link wires.
//
// The link cable uses two lines of the port. Writing the data register
// drives them (bit 0 cleared pulls wire A low, bit 1 cleared pulls wire B
// low, 3 releases both); the status register reads them back (20h: wire A
// high, 10h: wire B high). `LinePort` is that pair of registers, so the link
// runs on a real port or on a virtual cable in tests.
//
// A real port is a Linux ppdev device. The port menu's two addresses map to
// devices: 378h to /dev/parport0 and 3BCh to /dev/parport1. The environment
// variables VEXEL_PARPORT_378 and VEXEL_PARPORT_3BC name another device for
// either address.
#ifndef VEXEL_PLATFORM_LPT_H
#define VEXEL_PLATFORM_LPT_H

#include <cstdint>
#include <string>

namespace lpt {

constexpr uint16_t kPort378 = 0x378;
constexpr uint16_t kPort3BC = 0x3BC;

// Data register values.
constexpr uint8_t kReleaseBoth = 3;
constexpr uint8_t kPullA = 2;
constexpr uint8_t kPullB = 1;
// Status register bits.
constexpr uint8_t kWireA = 0x20;
constexpr uint8_t kWireB = 0x10;
constexpr uint8_t kBothWires = 0x30;

class LinePort {
 public:
  virtual ~LinePort() = default;
  // Writes the data register.
  virtual void PutLines(uint8_t value) = 0;
  // Reads the status register.
  virtual uint8_t GetLines() = 0;
  // Called between reads of a wait that may last minutes (the calculator
  // has not started sending), so a real port can give the processor away
  // for a moment instead of polling flat out.
  virtual void Pause() {}
};

// The device for a port address: the override variable when set, else the
// usual device. Empty for an address the menu does not offer.
std::string DevicePath(uint16_t base);

// The message for the user when opening (`claiming` false) or claiming a
// device failed with errno `err`: it names the device and the remedy.
std::string PortErrorMessage(const std::string& device, int err, bool claiming);

// A claimed ppdev port. Not copyable; released and closed on destruction.
class ParallelPort : public LinePort {
 public:
  ParallelPort() = default;
  ~ParallelPort() override;
  ParallelPort(const ParallelPort&) = delete;
  ParallelPort& operator=(const ParallelPort&) = delete;

  // Opens and claims `device` and releases both wires. False with a message
  // for the user in `error` (a missing device, missing permission, a port
  // held by the printer driver).
  bool Open(const std::string& device, std::string* error);
  // Releases both wires, then the port.
  void Close();
  bool is_open() const { return fd_ >= 0; }

  // A failed register access after opening (the device went away) reads as
  // both wires released and is remembered here.
  bool failed() const { return failed_; }

  void PutLines(uint8_t value) override;
  uint8_t GetLines() override;
  // Sleeps 200 us: the calculator holds its first bit far longer than that.
  void Pause() override;

 private:
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace lpt

#endif
