/*
 * Tests the choice of device, the failure paths of Open and the wording of the error messages
 * without a parallel port. Environment variables, two paths that cannot be claimed and plain errno
 * values stand in for the hardware.
 */
#include "platform/lpt.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>

namespace lpt {
namespace {

TEST(Lpt, DevicePathForEachAddress) {
  // Both variables are cleared first, as the shell that runs the tests may have set them.
  unsetenv("VEXEL_PARPORT_378");
  unsetenv("VEXEL_PARPORT_3BC");
  EXPECT_EQ("/dev/parport0", DevicePath(kPort378));
  EXPECT_EQ("/dev/parport1", DevicePath(kPort3BC));
  EXPECT_EQ("", DevicePath(0x278));
  // Overriding one address must leave the other at its usual device.
  setenv("VEXEL_PARPORT_3BC", "/dev/parport2", 1);
  EXPECT_EQ("/dev/parport0", DevicePath(kPort378));
  EXPECT_EQ("/dev/parport2", DevicePath(kPort3BC));
  setenv("VEXEL_PARPORT_3BC", "", 1);  // empty counts as unset
  EXPECT_EQ("/dev/parport1", DevicePath(kPort3BC));
  // The environment belongs to the whole process, so a leftover value would reach later tests.
  unsetenv("VEXEL_PARPORT_3BC");
}

TEST(Lpt, OpenFailsWithAMessageTheUserCanActOn) {
  struct Case {
    const char* device;
    const char* words;  // part of the message
  };
  // The first path fails in open with ENOENT; the second opens but does not know the PPCLAIM
  // request, so the two rows cover both error exits of Open.
  const Case kCases[] = {
      {"/nonexistent/parport9", "load the ppdev module"},
      // Not a parallel port at all: the claim fails.
      {"/dev/null", "Cannot claim /dev/null"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.device);
    ParallelPort port;
    std::string error;
    EXPECT_FALSE(port.Open(c.device, &error));
    EXPECT_NE(std::string::npos, error.find(c.words)) << error;
    EXPECT_NE(std::string::npos, error.find(c.device)) << error;
    EXPECT_FALSE(port.is_open());
    // A closed port reads as both wires released and ignores writes.
    port.PutLines(0);
    // Only the two wire bits are compared, because the status register has other bits too.
    EXPECT_EQ(kBothWires, port.GetLines() & kBothWires);
  }
}

TEST(Lpt, MessagesNameTheRemedy) {
  struct Case {
    int err;
    bool claiming;
    const char* words;
  };
  // ENXIO and EBUSY appear with both values of claiming because their text depends on it.
  const Case kCases[] = {
      {ENOENT, false, "load the ppdev module"},
      {EACCES, false, "group lp"},
      {EPERM, false, "group lp"},
      {ENXIO, false, "is it a real port"},
      {EBUSY, false, "another program holds the port"},
      {ENXIO, true, "the lp printer module or a print service holds it"},
      {EBUSY, true, "the lp printer module or a print service holds it"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.words);
    std::string message = PortErrorMessage("/dev/parport7", c.err, c.claiming);
    EXPECT_NE(std::string::npos, message.find("/dev/parport7")) << message;
    EXPECT_NE(std::string::npos, message.find(c.words)) << message;
  }
}

}  // namespace
}  // namespace lpt
