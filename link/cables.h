// The cables a user names (`--cable` of vexellink, VEXEL_CABLE for the
// environment), and opening one as a byte link.
//
//   parallel[:N]       the kit's own two-wire cable on /dev/parportN (0)
//   silverlink         the USB cable
//   blacklink:DEVICE   the serial cable on the modem lines (/dev/ttyS0)
//   graylink:DEVICE    the serial cable on the port's UART (/dev/ttyS0)
//   socket:PATH        a local stream socket at PATH that another program
//                      (an emulator, a test) listens on
#ifndef VEXEL_LINK_CABLES_H
#define VEXEL_LINK_CABLES_H

#include <memory>
#include <string>

#include "link/link.h"
#include "link/stream_link.h"
#include "platform/byte_cable.h"
#include "platform/timer.h"

namespace calclink {

struct CableSpec {
  enum Kind { kParallel, kSilverLink, kBlackLink, kGrayLink, kSocket } kind = kParallel;
  // The device, or the socket's path.
  std::string device = "/dev/parport0";
};

// Reads a cable's name; false with a message naming the choices.
bool ParseCable(const std::string& text, CableSpec* spec, std::string* error);

// An open cable, closed when the object ends.
class OpenedCable {
 public:
  // Opens `spec`; null with a message that says what to do. The parallel
  // cable needs `timer` running for its waits; it must outlive the cable.
  static std::unique_ptr<OpenedCable> Open(const CableSpec& spec, timer::MsTimer& timer, std::string* error);
  ~OpenedCable();

  ByteLink& link();

 private:
  OpenedCable() = default;
  std::unique_ptr<CalculatorLink> parallel_;
  std::unique_ptr<bytecable::ByteCable> bytes_;
  std::unique_ptr<StreamLink> stream_;
};

}  // namespace calclink

#endif
