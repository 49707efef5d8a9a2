// ppdev backend of the parallel port.
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/lpt.h"

namespace lpt {

// Takes the error number as an argument, so the wording can be tested without a device. The same
// number means different things at each stage: ENXIO from opening says there is no port behind the
// device, while from claiming it says another driver holds the port.
std::string PortErrorMessage(const std::string& device, int err, bool claiming) {
  if (claiming) {
    if (err == ENXIO || err == EBUSY)
      return device + " is busy: the lp printer module or a print service holds it (rmmod lp)";
    return "Cannot claim " + device + ": " + std::strerror(err);
  }
  switch (err) {
    case ENOENT:
      return "No parallel port " + device + ": load the ppdev module (modprobe ppdev) or set VEXEL_PARPORT_378/_3BC";
    case ENXIO:
    case ENODEV:
      return "No parallel port behind " + device + " (is it a real port and ppdev loaded?)";
    case EACCES:
    case EPERM:
      return "No permission for " + device + ": add your user to group lp and log in again";
    case EBUSY:
      return device + " is busy: another program holds the port";
    default:
      return "Cannot open " + device + ": " + std::strerror(err);
  }
}

std::string DevicePath(uint16_t base) {
  const char* variable = nullptr;
  const char* usual = nullptr;
  if (base == kPort378) {
    variable = "VEXEL_PARPORT_378";
    usual = "/dev/parport0";
  } else if (base == kPort3BC) {
    variable = "VEXEL_PARPORT_3BC";
    usual = "/dev/parport1";
  } else {
    return {};
  }
  // A variable set to the empty string counts as unset, so the usual device is used.
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : usual;
}

ParallelPort::~ParallelPort() { Close(); }

bool ParallelPort::Open(const std::string& device, std::string* error) {
  // Gives up a port opened earlier, so that opening again does not leak its descriptor.
  Close();
  failed_ = false;
  int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *error = PortErrorMessage(device, errno, false);
    return false;
  }
  // Exclusive access keeps other ppdev users off the wires while we time
  // handshakes; a driver that refuses it still lets us work.
  (void)::ioctl(fd, PPEXCL);
  // PPEXCL has to come before the claim, and register access needs the claim. The message is built
  // before the close because close may change errno.
  if (::ioctl(fd, PPCLAIM) != 0) {
    *error = PortErrorMessage(device, errno, true);
    ::close(fd);
    return false;
  }
  int mode = IEEE1284_MODE_COMPAT;
  (void)::ioctl(fd, PPSETMODE, &mode);
  // Stored only after the claim succeeded, so a failed Open leaves is_open() false. It must
  // precede PutLines, which does nothing while fd_ is negative.
  fd_ = fd;
  PutLines(kReleaseBoth);
  return true;
}

void ParallelPort::Close() {
  // Makes a second Close harmless, as when the destructor runs after an explicit one.
  if (fd_ < 0) return;
  // The wires go first, since the data register cannot be written once the port is released.
  PutLines(kReleaseBoth);
  ::ioctl(fd_, PPRELEASE);
  ::close(fd_);
  fd_ = -1;
}

void ParallelPort::PutLines(uint8_t value) {
  if (fd_ < 0) return;
  unsigned char data = value;
  if (::ioctl(fd_, PPWDATA, &data) != 0) failed_ = true;
}

// Reading a closed port sets failed_, whereas PutLines ignores a closed port without setting it.
// The flag stays set until the next Open.
uint8_t ParallelPort::GetLines() {
  unsigned char status = kBothWires;
  if (fd_ < 0 || ::ioctl(fd_, PPRSTATUS, &status) != 0) {
    failed_ = true;
    return kBothWires;
  }
  return status;
}

void ParallelPort::Pause() {
  timespec pause = {0, 200000};
  nanosleep(&pause, nullptr);
}

}  // namespace lpt
