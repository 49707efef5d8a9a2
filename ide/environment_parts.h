// What the files of the environment share beside its class: the
// template's name and the attributes of labels and dialogs.
#ifndef VEXEL_IDE_ENVIRONMENT_PARTS_H
#define VEXEL_IDE_ENVIRONMENT_PARTS_H

#include <cstdint>
#include <string>

namespace ide {

inline constexpr char kTemplate[] = "PREDEF.PAS";

// Labels on the frame's bar, and the boxes of questions and dialogs.
inline constexpr std::uint8_t kLabel = 0xF1;
inline constexpr std::uint8_t kDialog = 0x2F;

// A name with no "." gets ".PAS".
inline bool HasDot(const std::string& name) { return name.find('.') != std::string::npos; }

}  // namespace ide

#endif
