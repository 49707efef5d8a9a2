/*
 * Links one object file into a program or library file for the calculator. Link lets a Linker copy
 * the code into result.kernel, patch each relocation there and note the places that need adjusting
 * when the program is loaded. For the kernel it also gathers imports, exports and the name or
 * comment, and WriteKernelVariable lays out the variable; for a stand-alone target WriteStandAlone
 * appends the BSS and the relocation list itself. Errors are collected in result.errors rather
 * than thrown, and the file is only written while that list is empty. The helpers at the end turn
 * paths and target options into names.
 */
#include "toolchain/linker.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "toolchain/libraries.h"
#include "vexelrun/translate.h"

namespace toolchain {

namespace {

constexpr size_t kMaxName = 8;
constexpr size_t kMaxComment = 30;

// The longest text, "$ffffffff", takes 10 bytes with its end, so the buffer is large enough.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "$%x", value);
  return text;
}

// Writes the high byte first, the order the 68000 reads: the shifts are 24, 16, 8 and 0. The place
// is not checked here, so the caller must have made sure that four bytes exist at `at`.
void PutLong(std::string& code, uint32_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) code[at + i] = static_cast<char>(value >> (24 - 8 * i) & 0xff);
}

// Keeps only the low 16 bits, which is the right form for negative values too: -2 becomes ff fe.
// The caller checks both place and range.
void PutWord(std::string& code, uint32_t at, uint32_t value) {
  code[at] = static_cast<char>(value >> 8 & 0xff);
  code[at + 1] = static_cast<char>(value & 0xff);
}

// Serves one link: Run is called once, and the tables in k_ and imports_ grow as the relocations
// are worked through. It holds references to the object, options and result, which must outlive
// it.
class Linker {
 public:
  Linker(const ObjectFile& object, const LinkOptions& options, LinkResult& result)
      : object_(object),
        options_(options),
        result_(result),
        k_(result.kernel),
        standalone_(IsStandAlone(options.target)),
        code_base_(standalone_ ? 0 : kCodeOffset),
        bss_base_(static_cast<uint32_t>(object.code.size() + 3) & ~3u) {}

  // The code is copied before any relocation is handled, because Relocate patches the copy and
  // leaves the object as it was. The imports are moved to k_ last, when every reference to them
  // has been collected.
  void Run() {
    k_.library = options_.library;
    k_.code = object_.code;
    k_.bss_size = object_.bss_size;
    if (standalone_) {
      RunStandAlone();
      return;
    }
    // A stand-alone program has returned by now; its BSS lies in the file and counts towards the
    // size checked in WriteStandAlone.
    if (object_.bss_size > 0xffff) {
      Error("the uninitialised storage (BSS) takes " + std::to_string(object_.bss_size) +
            " bytes; the kernel allocates at most 65535");
    }
    for (const ObjectRelocation& r : object_.relocations) Relocate(r);
    if (options_.library) {
      Exports();
    } else {
      EntryAndComment();
    }
    // The maps yield the libraries by name and their routines by rising number, each once, however
    // the references were ordered in the object.
    for (auto& [name, routines] : imports_) {
      ImportedLibrary library{name, {}};
      for (auto& [number, references] : routines) library.imports.push_back({number, references});
      k_.libraries.push_back(library);
    }
  }

  // The program and the run time in one object, the start first: the
  // code, then (on a longword) the BSS, both in the file.
  void RunStandAlone() {
    const char* calculator = CalculatorName(options_.target);
    if (options_.library) Error(std::string("library files are the TI-92 kernel's; the ") + calculator + " has none");
    // The name is tried with a `$` at its end first and then plain; SymbolOffset looks up the
    // other run-time symbols the same way.
    const ObjectSymbol* start = object_.Find(std::string(kStandAloneStart) + "$");
    if (start == nullptr) start = object_.Find(kStandAloneStart);
    if (start == nullptr || start->place != Place::kCode || start->value != 0) {
      Error(std::string("the run time's start (") + kStandAloneStart + ") is not at the beginning of the code");
    }
    // Only checks that _main exists. Its address is not recorded on this path, unlike in
    // EntryAndComment.
    const ObjectSymbol* main = object_.Find("_main$");
    if (main == nullptr || main->place != Place::kCode) Error("the program has no _main in its code");
    for (const ObjectRelocation& r : object_.relocations) Relocate(r);
  }

 private:
  // Records the message and returns, so one run can report several errors. Callers must leave
  // their own step themselves.
  void Error(const std::string& message) { result_.errors.push_back(message); }

  // The program's own spelling of a symbol; for a section's symbol (through
  // which the assembler reaches local labels) the label at that place.
  std::string NameOf(const ObjectSymbol& s, int32_t addend) const {
    if (!s.section) return vexelrun::ProgramName(s.name);
    const uint32_t value = s.value + static_cast<uint32_t>(addend);
    // A section's symbol says only where the section starts, so the place is value plus addend.
    // The first ordinary label exactly there gives the name, leaving out those that begin with
    // __vexel_. With no label at offset 42 the message says "code+$2a".
    for (const ObjectSymbol& other : object_.symbols) {
      if (!other.section && other.place == s.place && other.value == value && other.name.rfind("__vexel_", 0) != 0) {
        return vexelrun::ProgramName(other.name);
      }
    }
    return (s.place == Place::kBss ? "BSS+" : "code+") + Hex(value);
  }

  // Finds the symbol, its printable name and the field's width, then hands over by type. The name
  // is more than message text: for an undefined symbol the library and routine are looked up from
  // it.
  void Relocate(const ObjectRelocation& r) {
    const ObjectSymbol& s = object_.symbols[r.symbol];
    const std::string name = NameOf(s, r.addend);
    const uint32_t width = r.type == kReloc32 || r.type == kRelocPc32 ? 4
                           : r.type == kReloc8 || r.type == kRelocPc8 ? 1
                                                                      : 2;
    // Must come before the handlers, which write without a check of their own. In 100 bytes of
    // code a longword at offset 98 would end at 102 and is refused.
    if (r.offset + width > k_.code.size()) {
      Error("a reference to " + name + " lies outside the code");
      return;
    }
    switch (r.type) {
      case kReloc32:
        Absolute32(r, s, name);
        return;
      case kReloc16:
      case kReloc8:
        Absolute16(r, s, name, width);
        return;
      case kRelocPc32:
      case kRelocPc16:
      case kRelocPc8:
        PcRelative(r, s, name, width);
        return;
      default:
        Error("a reference to " + name + " of a kind the program file cannot hold (relocation type " +
              std::to_string(r.type) + ")");
    }
  }

  // Two positions are in use: r.offset counts within the code and says where to patch, `at` counts
  // within the variable and goes into the tables. They differ by code_base_, which is 0 for a
  // stand-alone program.
  void Absolute32(const ObjectRelocation& r, const ObjectSymbol& s, const std::string& name) {
    const uint32_t at = code_base_ + r.offset;
    const uint32_t addend = static_cast<uint32_t>(r.addend);
    switch (s.place) {
      case Place::kCode:
        // The longword holds the target's offset in the variable, and its place is listed so that
        // the load address can be added to it.
        PutLong(k_.code, r.offset, code_base_ + s.value + addend);
        k_.relocations.push_back(at);
        return;
      case Place::kBss:
        // Here the BSS follows the code in the same file, so its references move with the code and
        // share its list.
        if (standalone_) {
          PutLong(k_.code, r.offset, bss_base_ + s.value + addend);
          k_.relocations.push_back(at);
          return;
        }
        // The kernel allocates the BSS apart from the program: the longword counts from the start
        // of the BSS, and its place goes into a list of its own.
        PutLong(k_.code, r.offset, s.value + addend);
        k_.bss_references.push_back(at);
        return;
      case Place::kAbsolute:
        // An absolute value does not depend on the load address, so its place goes into no table.
        PutLong(k_.code, r.offset, s.value + addend);
        return;
      case Place::kUndefined:
        break;
    }
    std::optional<Resolved> resolved = Import(name);
    if (!resolved) return;
    if (resolved->kind == Resolved::kConstant) {
      PutLong(k_.code, r.offset, resolved->number + addend);
      return;
    }
    // The longword keeps just the addend, and the import table says what belongs there. For
    // tios::globals+4 it holds 4, and the place is listed under number 28 of tios.
    PutLong(k_.code, r.offset, addend);
    imports_[resolved->library][resolved->number].push_back(at);
  }

  // Handles fields of one or two bytes, which can only take values known now, since no table can
  // adjust them at load time. That leaves absolute symbols and the constants of `tios`.
  void Absolute16(const ObjectRelocation& r, const ObjectSymbol& s, const std::string& name, uint32_t width) {
    uint32_t value = 0;
    // The second branch is empty on purpose: the call to Constant in its condition has already set
    // the value.
    if (s.place == Place::kAbsolute) {
      value = s.value;
    } else if (s.place == Place::kUndefined && Constant(name, value)) {
    } else {
      Error("a " + std::to_string(width * 8) + "-bit absolute reference to " + name +
            ": the kernel relocates only 32-bit references (write the operand as " + name + ".l or " + name + "(PC))");
      return;
    }
    // The sum wraps in 32 bits, so 0 with an addend of -1 reads as -1 when taken as signed.
    value += static_cast<uint32_t>(r.addend);
    const int32_t as_signed = static_cast<int32_t>(value);
    // The range covers signed and unsigned readings of the field, -128 to 255 for a byte. KeyEsc,
    // 264, fits a word but not a byte.
    const int32_t low = width == 2 ? -32768 : -128, high = width == 2 ? 65535 : 255;
    if (as_signed < low || as_signed > high) {
      Error("the value " + std::to_string(as_signed) + " of " + name + " does not fit in " + std::to_string(width * 8) +
            " bits");
      return;
    }
    if (width == 2) {
      PutWord(k_.code, r.offset, value);
    } else {
      k_.code[r.offset] = static_cast<char>(value & 0xff);
    }
  }

  // Stores a distance within the file, which stays the same wherever the program is loaded and so
  // needs no table entry.
  void PcRelative(const ObjectRelocation& r, const ObjectSymbol& s, const std::string& name, uint32_t width) {
    // The kernel's BSS is excluded because its distance from the code is not known until it has
    // been allocated.
    const bool in_file = s.place == Place::kCode || (standalone_ && s.place == Place::kBss);
    if (!in_file) {
      Error(name + "(PC): a PC-relative reference reaches only the program's own code and data, not " +
            (s.place == Place::kBss         ? "its BSS"
             : s.place == Place::kUndefined ? "a library"
                                            : "an absolute value"));
      return;
    }
    const uint32_t target = s.place == Place::kBss ? bss_base_ + s.value : s.value;
    // Counted from the field itself: a target at 300 and a field at 100 give 200 plus the addend.
    // Both ends are offsets in the code, so code_base_ would cancel out. 64 bits keep the result
    // from wrapping before the range check.
    const int64_t distance = static_cast<int64_t>(target) + r.addend - r.offset;
    const int64_t reach = width == 4 ? INT32_MAX : width == 2 ? 32767 : 127;
    // Backwards reaches one further than forwards: a byte takes -128 but not 128.
    if (distance > reach || distance < -reach - 1) {
      Error(name + "(PC) is " + std::to_string(distance < 0 ? -distance : distance) + " bytes away; (PC) reaches " +
            std::to_string(reach));
      return;
    }
    if (width == 4) {
      PutLong(k_.code, r.offset, static_cast<uint32_t>(distance));
    } else if (width == 2) {
      PutWord(k_.code, r.offset, static_cast<uint32_t>(distance));
    } else {
      k_.code[r.offset] = static_cast<char>(distance & 0xff);
    }
  }

  // Tells whether the name is a constant, and sets `value` only then. A name without "::" is a
  // plain label and never one.
  bool Constant(const std::string& name, uint32_t& value) {
    const size_t sep = name.find("::");
    if (sep == std::string::npos) return false;
    // "tios::KeyEsc" splits into "tios" and "KeyEsc". The two pieces are temporaries that live
    // until this statement ends, which is enough because Resolved holds its own string.
    std::optional<Resolved> r = ResolveLibrarySymbol(name.substr(0, sep), name.substr(sep + 2));
    if (!r || r->kind != Resolved::kConstant) return false;
    value = r->number;
    return true;
  }

  // Looks up an undefined symbol in the libraries. An empty result means that the error has
  // already been recorded, so the caller just returns.
  std::optional<Resolved> Import(const std::string& name) {
    const size_t sep = name.find("::");
    if (sep == std::string::npos) {
      Unresolved("label " + name + " is used but not defined");
      return std::nullopt;
    }
    if (standalone_) {
      // The run time defines every routine of the kit: what is left is the kernel's.
      Unresolved(name + " is not offered on the " + CalculatorName(options_.target) +
                 ": stand-alone programs have the kit's own routines, and the kernel's are not there");
      return std::nullopt;
    }
    std::optional<Resolved> r = ResolveLibrarySymbol(name.substr(0, sep), name.substr(sep + 2));
    if (!r) Unresolved("unresolved import " + name + ": no library of the kit or the kernel offers it");
    return r;
  }

  // Records a message once only: a missing label used in fifty places gives one error instead of
  // fifty.
  void Unresolved(const std::string& message) {
    for (const std::string& e : result_.errors) {
      if (e == message) return;
    }
    Error(message);
  }

  void EntryAndComment() {
    const ObjectSymbol* main = object_.Find("_main$");
    if (main == nullptr || main->place != Place::kCode) {
      Error("the program has no _main in its code");
    } else {
      // The only export of a program is its entry, given as an offset in the variable.
      k_.exports.push_back(kCodeOffset + main->value);
    }
    const ObjectSymbol* comment = object_.Find("_comment$");
    // The comment is optional, so its absence is no error.
    if (comment == nullptr) return;
    if (comment->place != Place::kCode) {
      Error("_comment is not a text in the program's code");
      return;
    }
    // Searches from the comment's start for the 0 byte that ends it. Without one the length runs
    // to the end of the code and a different error is given. A text of 30 characters passes, 31 do
    // not.
    const size_t end = k_.code.find('\0', comment->value);
    const size_t length = (end == std::string::npos ? k_.code.size() : end) - comment->value;
    if (end == std::string::npos) {
      Error("_comment has no 0 byte at its end");
    } else if (length > kMaxComment) {
      Error("_comment is " + std::to_string(length) + " characters long; the kernel shows at most " +
            std::to_string(kMaxComment));
    }
    k_.name_offset = kCodeOffset + comment->value;
  }

  // Builds the export table in the order of the kit's list, so a routine's place in the table is
  // the number that programs import. The library must therefore be in KitLibraries under exactly
  // options_.name.
  void Exports() {
    const LibraryInfo* info = nullptr;
    for (const LibraryInfo& l : KitLibraries()) {
      if (options_.name == l.name) info = &l;
    }
    if (info == nullptr) {
      Error("library " + options_.name + " has no list of numbered routines in the kit");
      return;
    }
    for (const std::string& routine : info->exports) {
      // The object spells vexio::DrawStr as "vexio$DrawStr".
      const ObjectSymbol* s = object_.Find(options_.name + "$" + routine);
      if (s == nullptr || s->place == Place::kUndefined) {
        Error("library " + options_.name + " does not define " + options_.name + "::" + routine);
        // Goes on with the next routine to report every missing one. The exports after a gap would
        // get wrong numbers, but with an error recorded no file is written.
        continue;
      }
      // A variable's export is its address, like a routine's: in the code.
      if (s->place != Place::kCode) {
        Error(options_.name + "::" + routine + " must lie in the library's code or data, not its BSS");
        continue;
      }
      k_.exports.push_back(kCodeOffset + s->value);
    }
    const ObjectSymbol* name = object_.Find("_library$");
    if (name == nullptr || name->place != Place::kCode) {
      Error("library " + options_.name + " has no _library (its name) in its code");
    } else {
      k_.name_offset = kCodeOffset + name->value;
    }
  }

  const ObjectFile& object_;
  const LinkOptions& options_;
  LinkResult& result_;
  KernelFile& k_;
  // Must be declared before code_base_ and bss_base_: members are initialised in the order of
  // declaration, and code_base_ is computed from it.
  const bool standalone_;
  const uint32_t code_base_;  // where the code lies in the variable
  // The code's length rounded up to a multiple of 4, so 10 bytes put the BSS at 12.
  // WriteStandAlone pads the code by the same rule; if the two differed, every BSS reference would
  // be off.
  const uint32_t bss_base_;   // where a stand-alone program's BSS lies
  // Library, then routine number, then the offsets in the variable of the longwords that refer to
  // it.
  std::map<std::string, std::map<uint32_t, std::vector<uint32_t>>> imports_;
};

}  // namespace

// Makes the calculator's name from a path: "src/My_Prog.pas" gives "my_prog". On failure it
// returns an empty string and sets `error`, which is otherwise left alone.
std::string VariableName(const std::string& path, std::string& error) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  std::string base = path.substr(path.find_last_of("/\\") + 1);
  // Cuts at the first dot, so "a.b.pas" becomes "a", and ".pas" becomes empty and is refused
  // below.
  if (const size_t dot = base.find('.'); dot != std::string::npos) base.resize(dot);
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (base.empty() || !std::isalpha(static_cast<unsigned char>(base[0]))) {
    error = "the name \"" + base + "\" must start with a letter";
    return "";
  }
  for (char c : base) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      error = "the name \"" + base + "\" may hold only letters, digits and _";
      return "";
    }
  }
  if (base.size() > kMaxName) {
    error = "the name \"" + base + "\" has " + std::to_string(base.size()) +
            " characters; the calculator takes at most " + std::to_string(kMaxName);
    return "";
  }
  return base;
}

// The text of the option for a target. TargetFromOption compares with these same texts, so the two
// cannot drift apart.
const char* TargetOption(Target target) {
  switch (target) {
    case Target::kTi92Plus:
      return "92plus";
    case Target::kVoyage200:
      return "v200";
    case Target::kTi92:
      break;
  }
  return "92";
}

const char* CalculatorName(Target target) {
  switch (target) {
    case Target::kTi92Plus:
      return "TI-92 Plus";
    case Target::kVoyage200:
      return "Voyage 200";
    case Target::kTi92:
      break;
  }
  return "TI-92";
}

const char* ProgramExtension(Target target) {
  switch (target) {
    case Target::kTi92Plus:
      return ".9xz";
    case Target::kVoyage200:
      return ".v2z";
    case Target::kTi92:
      break;
  }
  return ".92p";
}

// The match must be exact, and `target` is unchanged when nothing matches. A new target has to be
// added to this list to be selectable.
bool TargetFromOption(const std::string& option, Target& target) {
  for (Target t : {Target::kTi92, Target::kTi92Plus, Target::kVoyage200}) {
    if (option == TargetOption(t)) {
      target = t;
      return true;
    }
  }
  return false;
}

namespace {

// Gives the symbol's offset, or UINT32_MAX when it is missing or lies outside the code.
uint32_t SymbolOffset(const ObjectFile& object, const char* name) {
  const ObjectSymbol* s = object.Find(std::string(name) + "$");
  if (s == nullptr) s = object.Find(name);
  return s != nullptr && s->place == Place::kCode ? s->value : UINT32_MAX;
}

// The variable of a stand-alone program: its size word, the code with the
// BSS and the relocation list after it, an empty list of the system's own,
// and the tag.
void WriteStandAlone(const ObjectFile& object, const LinkOptions& options, LinkResult& result) {
  KernelFile& k = result.kernel;
  const uint32_t list_at = SymbolOffset(object, kStandAloneRelocations);
  const uint32_t bss_at = SymbolOffset(object, kStandAloneBss);
  // The tests for UINT32_MAX come first because adding 8 or 4 to it would wrap to a small number
  // and pass. The BSS field needs 8 bytes for an address and a size, the list field 4.
  if (list_at == UINT32_MAX || bss_at == UINT32_MAX || bss_at + 8 > k.code.size() || list_at + 4 > k.code.size()) {
    result.errors.push_back("the run time's start has no room for its relocation list and BSS");
    return;
  }
  std::string image = k.code;
  image.resize((image.size() + 3) & ~size_t{3}, '\0');
  const uint32_t bss = static_cast<uint32_t>(image.size());
  image.append(k.bss_size, '\0');
  // The list starts at an even offset. With 10 bytes of code and 5 of BSS, the BSS is at 12, ends
  // at 17, and the list starts at 18.
  image.resize((image.size() + 1) & ~size_t{1}, '\0');
  const uint32_t list = static_cast<uint32_t>(image.size());
  // Two bytes for each relocation and for the closing zero word, then 3 for the empty list and the
  // tag. In the example above with no relocations that is 18 + 2 + 3 = 23.
  const size_t body = image.size() + 2 * (k.relocations.size() + 1) + 3;
  if (body > kMaxVariable) {
    result.errors.push_back("the program would take " + std::to_string(body) + " bytes with its " +
                            std::to_string(k.bss_size) + " bytes of BSS; a variable of the " +
                            CalculatorName(options.target) + " holds at most 65535 (64 KB)");
    return;
  }
  std::sort(k.relocations.begin(), k.relocations.end());
  // Two bytes are enough for an offset, because the size check above has already limited the whole
  // image.
  for (uint32_t at : k.relocations) image += {static_cast<char>(at >> 8), static_cast<char>(at & 0xff)};
  image += std::string(2, '\0');
  // Tells the start code where its list and BSS lie, as offsets from the beginning of the code.
  // This has to wait until the padding has fixed both positions.
  PutLong(image, list_at, list);
  PutLong(image, bss_at, bss);
  PutLong(image, bss_at + 4, k.bss_size);
  image += std::string(2, '\0');
  image += static_cast<char>(kStandAloneTag);
  std::string variable;
  // The size word counts the image with its tag, but not itself.
  variable += {static_cast<char>(image.size() >> 8), static_cast<char>(image.size() & 0xff)};
  variable += image;
  result.file = WriteSingleVariableFile("**TI92P*", options.name, kStandAloneType, variable);
}

}  // namespace

LinkResult Link(const ObjectFile& object, const LinkOptions& options) {
  LinkResult result;
  Linker(object, options, result).Run();
  // Stops before any file is built, as the tables may be incomplete after an error.
  if (!result.errors.empty()) return result;
  if (IsStandAlone(options.target)) {
    WriteStandAlone(object, options, result);
    return result;
  }
  const std::string variable = WriteKernelVariable(result.kernel);
  // The first two bytes are the size word, which does not count towards the limit.
  if (variable.size() - 2 > kMaxVariable) {
    result.errors.push_back("the program file would take " + std::to_string(variable.size() - 2) +
                            " bytes after its size word; a variable of the calculator holds at most 65535 (64 KB)");
    return result;
  }
  switch (options.target) {
    case Target::kTi92:
    case Target::kTi92Plus:
    case Target::kVoyage200:
      result.file = WriteSingleVariableFile("**TI92**", options.name, kProgramType, variable);
      break;
  }
  return result;
}

}  // namespace toolchain
