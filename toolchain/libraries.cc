/*
 * Turns a name such as lib::sym into what the linker stores: a library with a routine number, or a
 * plain constant. Two tables give the numbers, one for the kit's libraries and one for the
 * kernel's entries, and a routine's position in its list is its number. ResolveLibrarySymbol tries
 * four hexadecimal digits first, then the kit library of that name, and for `tios` the constants,
 * the kit's vexio and the kernel's list in turn. The order of these steps decides which meaning a
 * name gets when several tables hold it. The tables never change once built, so callers may keep
 * references into them.
 */
#include "toolchain/libraries.h"

#include <cctype>

namespace toolchain {

// Both orders matter here. Within a library the position is the routine's number, so paslib's
// register_pascal_program is 0 and halt_code is 5. Among the libraries vexio must stay at index 3,
// because ResolveLibrarySymbol fetches it by that index for `tios` names; a library put in before
// it would send those names to the wrong list.
const std::vector<LibraryInfo>& KitLibraries() {
  // Built at the first call and kept until the program ends, so pointers to its elements stay
  // valid.
  static const std::vector<LibraryInfo> libraries = {
      {"paslib",
       "the run-time library of compiled programs",
       {"register_pascal_program", "handle_exceptions", "EnableTry", "DisableTry", "exception_code", "halt_code"}},
      {"ffp68343",
       "real numbers in the fast floating-point format",
       {"ffpadd", "ffpsub", "ffpmul2", "ffpdiv", "fpcmp", "ffpifp", "ffpfpi", "ffpround", "ffpsqrt", "ffpsin", "ffpcos",
        "ffpint", "ffpfrac"}},
      {"vexcon",
       "the console of programs run with vexelrun",
       {"WriteInt", "WriteWord", "WriteLong", "WriteHex", "WriteReal", "WriteChar", "WriteStr", "WriteLn",
        "WriteIntField", "WriteWordField", "WriteLongField", "WriteCharField", "WriteStrField", "WriteRealField",
        "WriteRealFixed"}},
      {"vexio",
       "the screen, the keys and the clock (the tios routines of the kit)",
       {"Heap", "ClrScr", "DrawStr", "DrawChar", "PixelOn", "PixelOff", "PixelInvert", "PixelTest", "Line", "ReadKey",
        "KeyWaiting", "Wait", "Milliseconds", "WriteStr", "WriteChar", "WriteInt", "WriteWord", "WriteLong",
        "WriteReal", "WriteLn", "WriteIntField", "WriteWordField", "WriteLongField", "WriteCharField", "WriteStrField",
        "WriteRealField", "WriteRealFixed", "ConsoleHome",
        // For the kit's library files vexcon and grey, which draw through vexio.
        "WriteHex", "GreyOn", "GreyOff", "GreyPlane", "GreyClear", "GreyPixel", "GreyLight", "GreyDark"}},
      {"grey", "four grey levels from two bit planes", {"On", "Off", "Light", "Dark", "Plane", "Clear", "Pixel"}},
  };
  return libraries;
}

// Position is the number here too: ST_eraseHelp is 0, HeapFree 2 and DrawStr 16. Inserting,
// removing or sorting names would shift the numbers of those after them, and programs would then
// import other entries without an error.
const std::vector<std::string>& KernelTiosEntries() {
  static const std::vector<std::string> entries = {"ST_eraseHelp",
                                                   "ST_helpMsg",
                                                   "HeapFree",
                                                   "HeapAlloc",
                                                   "ER_catch",
                                                   "ER_success",
                                                   "OSLinkReset",
                                                   "OSLinkOpen",
                                                   "OSLinkTxQueueInquire",
                                                   "OSWriteLinkBlock",
                                                   "OSReadLinkBlock",
                                                   "HeapFreeIndir",
                                                   "ST_busy",
                                                   "ER_throwVar",
                                                   "HeapRealloc",
                                                   "sprintf",
                                                   "DrawStr",
                                                   "DrawCharMask",
                                                   "FontSetSys",
                                                   "DrawTo",
                                                   "MoveTo",
                                                   "PortSet",
                                                   "PortRestore",
                                                   "WinActivate",
                                                   "WinClose",
                                                   "WinOpen",
                                                   "WinStrXY",
                                                   "kb_globals",
                                                   "globals",
                                                   "ST_flags",
                                                   "MenuPopup",
                                                   "MenuBegin",
                                                   "MenuOn",
                                                   "SF_font",
                                                   "HeapAllocThrow",
                                                   "strcmp",
                                                   "FindSymEntry",
                                                   "ROM_base",
                                                   "FontGetSys",
                                                   "vcbprintf",
                                                   "strlen",
                                                   "strncmp",
                                                   "strncpy",
                                                   "strcat",
                                                   "strchr",
                                                   "push_quantum",
                                                   "OSAlexOut",
                                                   "ERD_dialog",
                                                   "check_estack_size",
                                                   "labs",
                                                   "memset",
                                                   "memcmp",
                                                   "memcpy",
                                                   "memmove",
                                                   "abs",
                                                   "rand",
                                                   "srand",
                                                   "_du32u32",
                                                   "_ds32s32",
                                                   "_du16u16",
                                                   "_ds16u16",
                                                   "_mu32u32",
                                                   "_ms32s32",
                                                   "_mu16u16",
                                                   "_ms16u16",
                                                   "DerefSym",
                                                   "SymFindMain",
                                                   "off",
                                                   "idle",
                                                   "OSClearBreak",
                                                   "OSCheckBreak",
                                                   "OSDisableBreak",
                                                   "OSEnableBreak"};
  return entries;
}

namespace {

// A name whose value is known at link time. It is written straight into the code, with no import
// and nothing to relocate.
struct Constant {
  const char* name;
  uint32_t value;
};

// The immediate values of `tios` (#tios::KeyEsc): the screen and key codes.
constexpr Constant kTiosConstants[] = {{"ScreenWidth", 240},  {"ScreenHeight", 128}, {"KeyEnter", 13},
                                       {"KeyBackspace", 257}, {"KeyClear", 263},     {"KeyEsc", 264},
                                       {"KeyF1", 268},        {"KeyLeft", 337},      {"KeyUp", 338},
                                       {"KeyRight", 340},     {"KeyDown", 344}};

// Reads exactly four hexadecimal digits of either case as a number from 0 to ffffh; other text
// gives nothing and is then looked up as a name. "0010" gives 0, 0, 1 and at last 16. A routine
// whose name had four letters from a to f could not be reached by name, since ResolveLibrarySymbol
// asks here first.
std::optional<uint32_t> HexNumber(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    // The cast is needed because the character tests are undefined for negative char values.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // Shifts the earlier digits up one place and adds the new one: for "00ff" the value goes 0, 0,
    // 15, 15 * 16 + 15 = 255.
    value = value * 16 +
            static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  return value;
}

// Finds the name by a plain search and returns its position as the import number. Case counts, and
// of two equal names the first would win.
std::optional<uint32_t> Number(const std::vector<std::string>& list, std::string_view name) {
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i] == name) return static_cast<uint32_t>(i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Resolved> ResolveLibrarySymbol(std::string_view library, std::string_view symbol) {
  // Digits work for a library of any name, even one in no table, and the number is not compared
  // with the length of a list. They also pass by the constants and vexio: "tios::0010" is the
  // kernel's entry 16, DrawStr, while "tios::DrawStr" becomes number 2 of vexio.
  if (auto number = HexNumber(symbol)) return Resolved{Resolved::kRoutine, std::string(library), *number};
  for (const LibraryInfo& kit : KitLibraries()) {
    if (library != kit.name) continue;
    if (auto number = Number(kit.exports, symbol)) return Resolved{Resolved::kRoutine, kit.name, *number};
    // A kit library's list is final: a name it lacks is not looked for anywhere else.
    return std::nullopt;
  }
  // Libraries outside the kit have no list of names here, so only the digits above can reach their
  // routines.
  if (library != "tios") return std::nullopt;
  for (const Constant& c : kTiosConstants) {
    // The library stays empty because nothing is imported; `number` carries the value itself, 264
    // for KeyEsc.
    if (symbol == c.name) return Resolved{Resolved::kConstant, "", c.value};
  }
  // The kit's routines first: programs written for them keep their meaning.
  if (auto number = Number(KitLibraries()[3].exports, symbol)) return Resolved{Resolved::kRoutine, "vexio", *number};
  // Reached only by names that vexio lacks, such as HeapFree, which gives the kernel's number 2. A
  // routine added to vexio under a name from this list would therefore take that name over for
  // programs linked afterwards.
  if (auto number = Number(KernelTiosEntries(), symbol)) return Resolved{Resolved::kRoutine, "tios", *number};
  return std::nullopt;
}

}  // namespace toolchain
