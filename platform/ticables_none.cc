// A kit built without the cable library: only its own cables.
#include "platform/byte_cable.h"

namespace bytecable {

bool HaveCableLibrary() { return false; }

std::unique_ptr<ByteCable> OpenLibraryCable(Kind, const std::string&, std::string* error) {
  *error =
      "This vexellink was built without libticables (VEXEL_TICABLES=OFF): use --cable parallel or socket:PATH, or "
      "build the kit with libticables-dev installed";
  return nullptr;
}

}  // namespace bytecable
