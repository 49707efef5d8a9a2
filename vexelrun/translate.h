// The assembler dialect of compiled programs, turned into input for the GNU
// assembler in its MRI mode (m68k-linux-gnu-as -m68000 --mri).
//
// No instruction changes. What changes is spelling: include lines are
// replaced by the translated include file; every name that is not a
// register gets a "$" suffix, because the GNU assembler takes about 190
// ordinary words ("status", "mask", "fp") for registers in this mode, and a
// library name "lib::sym" becomes "lib$sym"; double-quoted texts become
// single-quoted ones; INCBIN paths become host paths; an "even" is put
// where a word could otherwise land on an odd address after byte data.
// Labels are added after every "jsr paslib::EnableTry" and before the
// "tst.w paslib::exception_code" that follows it, for the try mechanism of
// the run time, and FinishTranslation adds the tables that the run time
// reads before " END".
#ifndef VEXEL_VEXELRUN_TRANSLATE_H
#define VEXEL_VEXELRUN_TRANSLATE_H

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexelrun {

// A place in the program's own files: the .asm or an include file.
struct SourcePlace {
  std::string file;
  int line = 0;
};

struct TranslateError : std::runtime_error {
  TranslateError(const SourcePlace& place, const std::string& message, bool out_of_time = false);
  SourcePlace place;
  bool out_of_time;  // the translation passed TranslateOptions::deadline
};

// A line of the program that gives a label storage: "i dc.w 0",
// "s dc.b "Hi",0", "a ds.b 20", "f INCBIN "pic.bin"".
struct DataLabel {
  std::string name;       // as the program spells it
  std::string directive;  // lower case: "dc.w", "dc.l", "dc.b", "ds.b", "incbin", ...
  uint32_t size = 0;      // bytes of storage
  bool in_bss = false;
};

// An operand "label(PC)": the GNU assembler takes a forward one that lies
// 32 to 64 KB away without a word and assembles a wrong displacement, so
// each is marked with a label of its own (`marker`) to be checked.
struct PcReference {
  std::string marker;  // label at the instruction
  std::string target;  // the label it reaches, as the assembler names it
  SourcePlace place;
};

struct Translation {
  std::string text;                 // the assembler input so far
  std::vector<SourcePlace> origin;  // origin[i]: where output line i + 1 came from
  std::vector<DataLabel> data;      // in the order of the program
  int try_sections = 0;             // EnableTry calls paired with their test
  std::string try_pairs;            // their table lines
  std::vector<PcReference> pc_references;
  std::vector<std::string> binary_files;  // the host paths that INCBIN lines read
  bool in_bss = false;                    // the section at the end of the text
  bool ended = false;                     // " END" was seen
};

struct TranslateOptions {
  // Folders searched for include files, in order, after the source's own.
  std::vector<std::string> include_dirs;
  // For the calculator's own program file (a68k): without the page
  // boundaries between code and data and without the guards beside the
  // stacks, which serve only vexelrun's run and would waste the
  // calculator's memory.
  bool for_calculator = false;
  // The translation stops with an error past this time, or when its text
  // grows past `max_text` bytes (an include file taken a million times).
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  size_t max_text = 16u << 20;
};

// Translates a program's text (as read from `file`, CR LF or LF lines).
// Include and INCBIN take regular files of the folder of `file` (below it
// too) and of `include_dirs` only. Throws TranslateError for a file that
// cannot be found or is refused, a text in quotes left open, and a
// translation past its time or size.
Translation TranslateProgram(std::string_view text, const std::string& file, const TranslateOptions& options);

// The name under which the GNU assembler knows a program's name.
std::string AssemblerName(std::string_view name);
// The program's spelling of a name that AssemblerName produced (for
// messages): "x$" -> "x", "lib$sym" -> "lib::sym".
std::string ProgramName(std::string_view assembler_name);

// Adds the run time's tables and " END": the variables to report (storage
// labels of `t.data`, by index), the try sections and the time limit.
void FinishTranslation(Translation& t, const std::vector<size_t>& report, uint32_t timeout_ms);

}  // namespace vexelrun

#endif
