// The kit's version, which every program names with --version and the
// compiler writes into its output.
#ifndef VEXEL_PLATFORM_VERSION_H
#define VEXEL_PLATFORM_VERSION_H

#include <string>
#include <string_view>

namespace kit {

inline constexpr std::string_view kVersion = "0.8.13";

// "vexelrun (Vexel kit) 0.8.13": what --version prints, with a line break.
inline std::string VersionText(std::string_view program) {
  return std::string(program) + " (Vexel kit) " + std::string(kVersion) + "\n";
}

}  // namespace kit

#endif
