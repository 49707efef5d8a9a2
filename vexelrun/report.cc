#include "vexelrun/report.h"

#include <cstdio>

#include "compiler/safe_names.h"
#include "vexelrun/realtext.h"

namespace vexelrun {

namespace {

uint32_t BigEndian(std::string_view bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; i++) {
    value = value << 8 | static_cast<unsigned char>(at + i < bytes.size() ? bytes[at + i] : 0);
  }
  return value;
}

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "$%0*x", digits, value);
  return text;
}

// A text as Pascal writes it: printable characters in quotes, every other
// byte as #n, as a char is shown ('ab'#10'c'), so that no byte of the
// program's reaches the terminal or starts a line of the report.
std::string Quoted(std::string_view text) {
  std::string out;
  bool open = false;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) break;
    if (c >= 0x20 && c < 0x7f) {
      if (!open) out += '\'';
      open = true;
      if (c == '\'') out += '\'';
      out += ch;
    } else {
      if (open) out += '\'';
      open = false;
      out += "#" + std::to_string(c);
    }
  }
  if (open) out += '\'';
  return out.empty() ? "''" : out;
}

size_t SizeOf(PascalKind kind) {
  switch (kind) {
    case PascalKind::kLongint:
    case PascalKind::kPointer:
    case PascalKind::kReal:
      return 4;
    case PascalKind::kChar:
      return 1;
    default:
      return 2;
  }
}

// One element of a plain type or an enumeration (whose names `type` has)
// at `at`.
std::string Scalar(const PascalType& type, PascalKind kind, std::string_view bytes, size_t at) {
  uint32_t v = BigEndian(bytes, at, SizeOf(kind));
  switch (kind) {
    case PascalKind::kWord:
      return std::to_string(v);
    case PascalKind::kLongint:
      return std::to_string(static_cast<int32_t>(v));
    case PascalKind::kPointer:
      return Hex(v, 8);
    case PascalKind::kReal: {
      char text[REAL_TEXT_SIZE];
      FormatReal(v, text);
      return std::string(text) + " (" + Hex(v, 8) + ")";
    }
    case PascalKind::kBoolean:
      // The compiler stores 1 and 0; anything else is shown as the number.
      return v == 1 ? "true" : v == 0 ? "false" : std::to_string(static_cast<int16_t>(v));
    case PascalKind::kEnumeration:
      // An ordinal beyond the names is shown as the number.
      return v < type.names.size() ? type.names[v] : std::to_string(static_cast<int16_t>(v));
    case PascalKind::kChar:
      if (v >= 0x20 && v < 0x7f) return v == '\'' ? "''''" : "'" + std::string(1, static_cast<char>(v)) + "'";
      return "#" + std::to_string(v);
    default:
      return std::to_string(static_cast<int16_t>(v));
  }
}

std::string Bytes(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i++) out += (i ? " " : "") + Hex(static_cast<unsigned char>(bytes[i]), 2);
  return out.empty() ? "(no bytes)" : out;
}

// "(f: 1, g: 2)": the fields of the record whose bytes begin at `at`.
std::string Record(const PascalType& type, std::string_view bytes, size_t at) {
  std::string out = "(";
  for (size_t i = 0; i < type.fields.size(); i++) {
    const RecordField& f = type.fields[i];
    size_t start = at + f.offset;
    std::string_view field = start < bytes.size() ? bytes.substr(start) : std::string_view();
    PascalType shown = f.type;
    if (shown.kind == PascalKind::kString) shown.kind = PascalKind::kPointer;  // a field holds the address
    out += (i ? ", " : "") + f.name + ": " + FormatValue(shown, DataLabel{}, field);
  }
  return out + ")";
}

// Elements of the dimensions from `dim` on, row by row, in parentheses.
size_t ElementBytes(const PascalType& type, size_t dim) {
  size_t size = type.element == PascalKind::kRecord ? type.record_size : SizeOf(type.element);
  for (size_t d = dim + 1; d < type.bounds.size(); d++)
    size *= static_cast<size_t>(type.bounds[d].upper - type.bounds[d].lower + 1);
  return size;
}

// A long dimension shows its first kFirstShown and last kLastShown
// elements and how many lie between, so that one large array does not fill
// the report; `whole` shows every element.
constexpr int kFirstShown = 8;
constexpr int kLastShown = 2;
constexpr int kMostShownWhole = 32;

std::string Elements(const PascalType& type, size_t dim, std::string_view bytes, size_t& at, bool whole) {
  std::string out = "(";
  int count = type.bounds[dim].upper - type.bounds[dim].lower + 1;
  const bool elide = !whole && count > kMostShownWhole;
  for (int i = 0; i < count; i++) {
    if (elide && i == kFirstShown) {
      const int skipped = count - kFirstShown - kLastShown;
      out += ", ... " + std::to_string(skipped) + " more of " + std::to_string(count) + " ...";
      at += static_cast<size_t>(skipped) * ElementBytes(type, dim);
      i += skipped - 1;
      continue;
    }
    if (i) out += ", ";
    if (dim + 1 < type.bounds.size()) {
      out += Elements(type, dim + 1, bytes, at, whole);
    } else if (type.element == PascalKind::kRecord) {
      out += Record(type, bytes, at);
      at += type.record_size;
    } else {
      out += Scalar(type, type.element, bytes, at);
      at += SizeOf(type.element);
    }
  }
  return out + ")";
}

}  // namespace

PascalType TypeOfStorage(const DataLabel& label) {
  PascalType type;
  if (label.directive == "dc.w")
    type.kind = PascalKind::kInteger;
  else if (label.directive == "dc.l")
    type.kind = PascalKind::kLongint;
  else if (label.directive == "dc.b")
    type.kind = PascalKind::kString;
  else if (label.directive == "incbin")
    type.kind = PascalKind::kExternal;
  return type;
}

std::string FormatValue(const PascalType& type, const DataLabel& label, std::string_view bytes, bool whole) {
  switch (type.kind) {
    case PascalKind::kString:
      return Quoted(bytes);
    case PascalKind::kExternal:
      return "(" + std::to_string(label.size) + " bytes from a file)";
    case PascalKind::kRecord:
      return type.fields.empty() ? Bytes(bytes) : Record(type, bytes, 0);
    case PascalKind::kUnknown:
      return Bytes(bytes);
    case PascalKind::kArray: {
      if (type.bounds.empty()) return Bytes(bytes);
      // An array of records counts from 0.
      size_t at =
          type.element == PascalKind::kRecord ? static_cast<size_t>(type.bounds[0].lower) * type.record_size : 0;
      return Elements(type, 0, bytes, at, whole);
    }
    default:
      return Scalar(type, type.kind, bytes, 0);
  }
}

PascalType FittingType(const PascalType& declared, const DataLabel& label) {
  const bool sized = declared.kind != PascalKind::kString && declared.kind != PascalKind::kExternal;
  return sized && StorageBytes(declared) != label.size ? PascalType{} : declared;
}

std::string VisibleControls(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != '\b') || c == 0x7f) {
      out += '^';
      out += c == 0x7f ? '?' : static_cast<char>(c + 0x40);
    } else {
      out += ch;
    }
  }
  return out;
}

std::string ReportHeading(std::string_view program, size_t count) {
  return "--- vexelrun report of " + VisibleControls(program) + ": " + std::to_string(count) +
         (count == 1 ? " variable" : " variables") + " ---";
}

std::string FormatVariable(const PascalType& type, const DataLabel& label, std::string_view bytes, bool whole) {
  std::string type_name = type.kind == PascalKind::kUnknown ? label.directive : TypeName(type);
  return vexelpas::PascalNameOfLabel(label.name) + ": " + type_name + " = " + FormatValue(type, label, bytes, whole);
}

}  // namespace vexelrun
