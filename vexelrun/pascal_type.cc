/*
 * Works out how much memory a Pascal type takes and how its name reads in the report. Both public
 * functions look at the kind first and treat arrays apart, combining the element's kind with the
 * bounds of the dimensions. They share no state and depend only on the type passed in.
 */
#include "vexelrun/pascal_type.h"

namespace vexelrun {

namespace {

uint32_t ElementBytes(PascalKind kind) {
  switch (kind) {
    case PascalKind::kChar:
      return 1;
    case PascalKind::kLongint:
    case PascalKind::kPointer:
    case PascalKind::kReal:
    case PascalKind::kString:
      return 4;
    case PascalKind::kUnknown:
    case PascalKind::kExternal:
      // Zero means that the kind alone does not tell the size.
      return 0;
    default:
      // A byte, a boolean and an enumeration take a whole word, as word and integer do.
      return 2;
  }
}

const char* KindName(PascalKind kind) {
  switch (kind) {
    case PascalKind::kWord:
      return "word";
    case PascalKind::kInteger:
      return "integer";
    case PascalKind::kByte:
      return "byte";
    case PascalKind::kLongint:
      return "longint";
    case PascalKind::kPointer:
      return "pointer";
    case PascalKind::kString:
      return "string";
    case PascalKind::kChar:
      return "char";
    case PascalKind::kReal:
      return "real";
    case PascalKind::kBoolean:
      return "boolean";
    case PascalKind::kExternal:
      return "external";
    case PascalKind::kRecord:
      return "record";
    case PascalKind::kArray:
      return "array";
    case PascalKind::kEnumeration:
    case PascalKind::kUnknown:
      break;
  }
  return "?";
}

// A bound as its index type writes it.
std::string BoundText(const ArrayBound& bound, int value) {
  switch (bound.index) {
    case PascalKind::kChar:
      // As the report writes a char's value.
      if (value == '\'') return "''''";
      // Printable ASCII is quoted; other codes are written by number, so 10 gives #10.
      if (value >= 0x20 && value < 0x7f) return "'" + std::string(1, static_cast<char>(value)) + "'";
      return "#" + std::to_string(value);
    case PascalKind::kBoolean:
      if (value == 0 || value == 1) return value ? "true" : "false";
      break;
    case PascalKind::kEnumeration:
      // An ordinal without a name falls through to the plain number below.
      if (value >= 0 && static_cast<size_t>(value) < bound.names.size()) return bound.names[static_cast<size_t>(value)];
      break;
    default:
      break;
  }
  return std::to_string(value);
}

}  // namespace

uint32_t StorageBytes(const PascalType& type) {
  switch (type.kind) {
    case PascalKind::kRecord:
      return type.record_size;
    case PascalKind::kArray: {
      if (type.element == PascalKind::kRecord) {
        // Only the first dimension counts, from record 0: 1..3 with records of 10 bytes takes 4 *
        // 10 = 40 bytes.
        return type.bounds.empty() ? 0 : static_cast<uint32_t>(type.bounds[0].upper + 1) * type.record_size;
      }
      uint64_t bytes = ElementBytes(type.element);
      for (const ArrayBound& b : type.bounds) {
        // Widened first, as the span of two ints may not fit an int. For 1..3 of real this is 4 *
        // 3 = 12.
        bytes *= static_cast<uint64_t>(static_cast<int64_t>(b.upper) - b.lower + 1);
        // Checked after each dimension, so the 64-bit product cannot wrap; a larger size is held
        // at the 32-bit maximum.
        if (bytes > 0xffffffffu) return 0xffffffffu;
      }
      return static_cast<uint32_t>(bytes);
    }
    default:
      return ElementBytes(type.kind);
  }
}

std::string TypeName(const PascalType& type) {
  // A var declaration's own enumeration is named by its values.
  if (type.kind == PascalKind::kEnumeration && type.enumeration.rfind("_anon", 0) == 0) {
    std::string list;
    for (const std::string& name : type.names) list += (list.empty() ? "(" : ", ") + name;
    return list + ")";
  }
  if (type.kind == PascalKind::kEnumeration) return type.enumeration;
  if (type.kind != PascalKind::kArray) return KindName(type.kind);
  std::string name = "array[";
  for (size_t i = 0; i < type.bounds.size(); i++) {
    const ArrayBound& b = type.bounds[i];
    // Dimensions share one pair of brackets, as in array[1..3,'a'..'c'] of real.
    name += (i ? "," : "") + BoundText(b, b.lower) + ".." + BoundText(b, b.upper);
  }
  return name + "] of " + (type.element == PascalKind::kEnumeration ? type.enumeration : KindName(type.element));
}

}  // namespace vexelrun
