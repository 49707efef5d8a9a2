// DOS path mapping on arbitrary names: it walks the real file system, so it
// must cope with any byte sequence a source or list file can hold.
#include <cstdint>
#include <string>

#include "platform/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  if (path.find('\0') != std::string::npos) return 0;
  // Keep the walk inside a folder that always exists and is small.
  (void)dos::HostPath("/tmp/" + path);
  (void)dos::FileExists("/tmp/" + path);
  return 0;
}
