// One compilation: everything the compiler's stages share, in one object
// passed by reference, so that two compilations can run side by side in a
// test.
#ifndef VEXEL_COMPILER_COMPILATION_H
#define VEXEL_COMPILER_COMPILATION_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/asm_writer.h"
#include "compiler/calc_state.h"
#include "compiler/diagnostics.h"
#include "compiler/label_stack.h"
#include "compiler/short_string.h"
#include "compiler/source_reader.h"
#include "compiler/stacks.h"
#include "compiler/tables.h"
#include "compiler/text.h"
#include "platform/console.h"
#include "platform/version.h"

namespace vexelpas {

inline constexpr std::string_view kVersion = kit::kVersion;

struct Options {
  bool optimize = true;       // off with -nfast
  bool line_numbers = false;  // on with -lines
  bool comments = true;       // off with -ncomm
};

// Nesting and progress of the statement compiler.
struct BlockState {
  uint16_t block_depth = 0;  // open begin blocks
  bool inside_procedure = false;
  bool main_started = false;
  bool end_of_program = false;
  // A finished if waits on the if stack for a possible else.
  bool if_label_pending = false;
  uint16_t parameter_bytes = 0;  // of the procedure being compiled
  bool simple_statement = false;
  // Try sections whose protected statement is being compiled.
  uint16_t try_nesting = 0;
  // Procedure-table index of the function being compiled, or -1: its name
  // as a destination is its result.
  int current_function = -1;
  // The locals of a function or a recursive procedure live below its frame
  // pointer: their bytes, and the next free record after the parameters.
  bool frame_locals = false;
  bool recursive_routine = false;
  uint16_t frame_bytes = 0;
  uint16_t next_frame_record = 0;
  // exit was used in the routine: its end code has a label.
  bool exit_used = false;
};

// A name of a type section: the type text it stands for, or a record's
// field declarations; enumerations and subranges know their bounds.
struct TypeEntry {
  std::string name;
  std::string text;
  bool record = false;
  std::vector<std::string> fields;
  // A record type's own name, also for another name of it.
  std::string record_type;
  bool bounded = false;
  long low = 0, high = 0;
  // An enumeration's names by ordinal.
  std::vector<std::string> names;
  // The type as the table of variables writes it (the record types: none).
  std::string description;
};

// An open loop, for break and continue: the labels they jump to.
struct LoopEntry {
  std::string continue_label;  // where the next pass is decided
  std::string break_label;     // after the loop
  uint16_t label_depth = 0;    // open labels when the loop began
  bool continued = false;      // continue_label is wanted
  bool broken = false;         // break_label is wanted
};

// An open case statement: its end label's depth and its selector's copy.
struct CaseEntry {
  std::string end_label;
  std::string selector;  // the scratch variable holding it
  char size = 'w';
  // The else part is open: its statements run up to the case's end.
  bool else_block = false;
};

// Libraries of the uses clause, then "ffp68343", then "paslib".
constexpr int kLibrarySlots = 11;

struct Compilation {
  Compilation(LineSink& sink, crt::Console& console);

  Options options;
  // Root of the kit, upper case, ending in a backslash.
  std::string root;
  Text program_name;

  AsmWriter writer;
  SourceReader reader;
  BoundedStack<Action> action_stack;
  BoundedStack<IfEntry> if_stack;
  LabelStack labels;
  Tables tables;
  BlockState block;
  CalculationState calc;

  std::array<ShortString<10>, kLibrarySlots> libraries;
  uint16_t library_count = 0;  // slot number of "paslib"

  // Declared constants: names and the literals that replace them.
  std::vector<std::pair<std::string, std::string>> constants;
  std::vector<TypeEntry> types;
  // Calls between the program's routines (caller, callee; -1 the main
  // part), for the storage a string function's text is passed in.
  std::vector<std::pair<int, int>> routine_calls;
  // Bytes of texts that the arguments of the call being compiled hold on
  // the system stack, for the call to take off after it returns.
  uint32_t argument_blocks = 0;
  // A real type of another name was met (one warning says so).
  bool real_alias_warned = false;
  std::vector<LoopEntry> loops;
  std::vector<CaseEntry> cases;
  // The records of the with statements around the statement being
  // compiled, the innermost last: as written ("p", "ps[i]") and their
  // entry in the record table.
  struct WithRecord {
    std::string designator;
    int record;
    bool first;  // of its with statement's list, which ends with it
  };
  std::vector<WithRecord> withs;
  // Initialised locals, set again at every call by the routine's begin:
  // the operand and its value.
  std::vector<std::pair<std::string, std::string>> local_initials;
  // Locals of the routine being compiled whose names were taken already:
  // their names and the global storage that is theirs.
  std::vector<std::pair<std::string, std::string>> scoped_locals;
  uint16_t scoped_serial = 0;
  // The parameters and locals of the routine being read hide the constants
  // of their names, from its heading to its end, as Pascal's scopes do;
  // `routine_heading` holds from the heading to the body's begin.
  std::vector<std::string> shadowing;
  bool routine_heading = false;
  // Routines that call themselves (found in pass 1).
  std::vector<std::string> recursive_procedures;

  // The right side of the latest calculation as written, for the errors
  // that tell what is wrong with it.
  std::string calculation_text;

  // A calculation that ran out of registers is compiled again, keeping the
  // values of its unfinished parts on the system stack where registers
  // run short; its warnings were given the first time.
  bool making_room = false;
  bool warnings_given = false;
  // The table of variables written beside the output, a line per
  // variable, and the type of the declaration being compiled, as the
  // table writes it.
  std::vector<std::string> variable_table;
  std::string declared_type;

  // Serial of the next hidden string constant "_apv_<n>"; starts at 0.
  uint16_t hidden_constants = 0;

  crt::Console& console;
};

// Slot of `library` in the library list (exact name), or -1. Every filled
// slot counts, paslib's included, whatever the length of the uses clause.
int FindLibrary(const Compilation& c, std::string_view library);

// Push on the action or the if stack; a full stack stops the compilation
// with kErrTooDeeplyNested instead of losing what the next "end" must close.
void PushStackItem(Compilation& c, Action action);
void PushStackItem(Compilation& c, IfEntry entry);

}  // namespace vexelpas

#endif
