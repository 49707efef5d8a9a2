// The host side of the kit services (vexelrun/runtime/services.h): one
// table, one entry a service, so that a device adds its service in one place.
#ifndef VEXEL_VEXELRUN_SERVICES_H
#define VEXEL_VEXELRUN_SERVICES_H

#include <cstdint>

namespace vexelrun {

class Machine;

struct Service {
  uint32_t number;
  const char* name;
  // Reads its arguments from d1..d3 and leaves its result in d0.
  void (*run)(Machine& machine);
};

// The entry for `number`, or nullptr: the program tried to use the PC's
// system.
const Service* FindService(uint32_t number);

}  // namespace vexelrun

#endif
