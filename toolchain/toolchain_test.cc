// a68k and vlinker as compile.bat runs them: the kit's examples become
// program files that the reference library (libtifiles) reads and whose
// tables, read back by the tests' own decoder, say what the object file's
// relocations say; and every reference the file cannot hold is an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/compile_and_run.h"
#include "tests/test_support.h"
#include "toolchain/kernel_decoder_test.h"
#include "toolchain/libraries.h"

#ifdef VEXEL_HAVE_TIFILES
extern "C" {
#include <tifiles.h>
}
#endif

namespace {

namespace fs = std::filesystem;

using vexel_test::KitDir;
using vexel_test::ReadText;
using vexel_test::SourceDir;
using vexel_test::WriteText;

struct Step {
  int code = -1;
  std::string output;
};

// Runs a shell command line in `folder`, its output (both streams) kept.
Step Shell(const fs::path& folder, const std::string& command) {
  const std::string out = (folder / "step.txt").string();
  Step s;
  s.code = vexel_test::ShellIn(folder, command + " >'" + out + "' 2>&1");
  s.output = ReadText(out);
  return s;
}

// A tool of the kit, quoted for the shell.
std::string Tool(const char* name) { return vexel_test::KitTool(name); }

// What the object file's relocations say the kernel's tables must hold,
// read with the binutils' own objdump and nm.
struct Expected {
  std::set<uint32_t> relocations, bss;
  decoder::ImportMap imports;
};

Expected FromObject(const fs::path& folder, const std::string& object) {
  std::map<std::string, char> kinds;
  std::istringstream nm(Shell(folder, "m68k-linux-gnu-nm " + object).output);
  std::string line;
  while (std::getline(nm, line)) {
    std::istringstream fields(line);
    std::string a, b, c;
    fields >> a >> b >> c;
    if (c.empty()) {
      kinds[b] = a[0];  // "U name"
    } else {
      kinds[c] = b[0];
    }
  }
  Expected e;
  std::istringstream dump(Shell(folder, "m68k-linux-gnu-objdump -r " + object).output);
  bool text = false;
  while (std::getline(dump, line)) {
    if (line.rfind("RELOCATION RECORDS FOR", 0) == 0) {
      text = line.find("[.text]") != std::string::npos;
      EXPECT_TRUE(text) << line;
      continue;
    }
    std::istringstream fields(line);
    std::string offset, type, value;
    if (!(fields >> offset >> type >> value) || type.rfind("R_68K_", 0) != 0) continue;
    EXPECT_EQ(type, "R_68K_32") << line;
    const uint32_t at = 26 + static_cast<uint32_t>(std::stoul(offset, nullptr, 16));
    const std::string symbol = value.substr(0, value.find('+'));
    const char kind = symbol == ".text" ? 't' : symbol == ".bss" ? 'b' : kinds[symbol];
    if (kind == 't' || kind == 'T' || kind == 'd' || kind == 'D') {
      e.relocations.insert(at);
    } else if (kind == 'b' || kind == 'B') {
      e.bss.insert(at);
    } else if (kind == 'U') {
      const size_t sep = symbol.find('$');
      auto r = toolchain::ResolveLibrarySymbol(symbol.substr(0, sep), symbol.substr(sep + 1));
      EXPECT_TRUE(r) << symbol;
      if (r && r->kind == toolchain::Resolved::kRoutine) e.imports[r->library][r->number].insert(at);
    }
  }
  return e;
}

// The host file as the reference library reads it.
void CheckWithTifiles(const std::string& path, const std::string& name, const std::string& variable) {
#ifdef VEXEL_HAVE_TIFILES
  tifiles_library_init();
  FileContent* content = tifiles_content_create_regular(CALC_TI92);
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(tifiles_file_read_regular(path.c_str(), content), 0) << path;
  ASSERT_EQ(content->num_entries, 1u);
  const VarEntry* entry = content->entries[0];
  EXPECT_EQ(entry->type, 0x12);
  EXPECT_STREQ(entry->name, name.c_str());
  EXPECT_STREQ(entry->folder, "main");
  EXPECT_EQ(content->checksum, content->stored_checksum) << path << ": checksum";
  ASSERT_EQ(entry->size, variable.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->data), entry->size), variable);
  tifiles_content_delete_regular(content);
#else
  (void)path, (void)name, (void)variable;
  GTEST_SKIP() << "libtifiles-dev is not installed: the program files are not checked with the reference library";
#endif
}

// The variable inside a single-variable file, by the file's own offsets.
std::string VariableOf(const std::string& file) {
  const uint32_t offset = static_cast<unsigned char>(file[0x3c]) | static_cast<unsigned char>(file[0x3d]) << 8;
  const size_t start = offset + 4;
  const uint32_t size = decoder::Word(file, start);
  return file.substr(start, size + 2);
}

TEST(ToolChain, ExamplesBecomeProgramFilesTheKernelCanRead) {
  const vexel_test::ScratchFolder folder;
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/examples")) {
    fs::copy(entry.path(), folder.path() / entry.path().filename());
  }
  const std::string env = "VEXELPAS='" + KitDir() + "' ";
  ASSERT_EQ(Shell(folder.path(), Tool("sxcut") + " greylogo.lst").code, 0);  // the picture greylogo takes in
  for (const char* name : {"hello", "draw", "greylogo", "keys", "library", "loop", "macros", "words"}) {
    SCOPED_TRACE(name);
    const std::string n = name;
    ASSERT_EQ(Shell(folder.path(), env + Tool("vexelpas") + " " + n).code, 0);
    const Step assembled = Shell(folder.path(), Tool("a68k") + " " + n + ".asm");
    ASSERT_EQ(assembled.code, 0) << assembled.output;
    const Step linked = Shell(folder.path(), Tool("vlinker") + " -vo " + n + ".92p " + n + ".o");
    ASSERT_EQ(linked.code, 0) << linked.output;
    const std::string file = ReadText(folder.path() / (n + ".92p"));
    ASSERT_GT(file.size(), 0x60u);
    const std::string variable = VariableOf(file);
    CheckWithTifiles(folder / (n + ".92p"), n, variable);

    const decoder::Tables t = decoder::Read(variable);
    const Expected want = FromObject(folder.path(), n + ".o");
    EXPECT_EQ(t.signature, "EXE APPL");
    EXPECT_EQ(t.relocations, want.relocations);
    EXPECT_EQ(t.bss, want.bss);
    EXPECT_EQ(t.imports, want.imports);
    EXPECT_TRUE(t.ends_with_empty_program);
    ASSERT_EQ(t.exports.size(), 1u);
    // _main and _comment where the object file has them.
    std::istringstream nm(Shell(folder.path(), "m68k-linux-gnu-nm " + n + ".o").output);
    std::string address, kind, symbol;
    while (nm >> address) {
      if (address == "U") {
        nm >> symbol;
        continue;
      }
      nm >> kind >> symbol;
      const uint32_t offset = 26 + static_cast<uint32_t>(std::stoul(address, nullptr, 16));
      if (symbol == "_main$") {
        EXPECT_EQ(t.exports[0], offset);
      } else if (symbol == "_comment$") {
        EXPECT_EQ(t.name_offset, offset);
      }
    }
    // The simulated calculator runs the program file as it runs the
    // assembly: the same output, variables, exit code and screen.
    const std::string run = Tool("vexelrun") + " --keys 'ab{esc}{esc}{esc}{enter}' --timeout 5 ";
    const Step from_assembly = Shell(folder.path(), run + n + ".asm --screen asm.png");
    const Step from_file = Shell(folder.path(), run + n + ".92p --screen 92p.png");
    EXPECT_EQ(from_file.code, from_assembly.code);
    // The report's heading names the file that ran.
    const std::string heading = "--- vexelrun report of " + n;
    std::string output = from_file.output;
    if (const size_t at = output.find(heading + ".92p: "); at != std::string::npos) {
      output.replace(at + heading.size(), 4, ".asm");
    }
    EXPECT_EQ(output, from_assembly.output);
    EXPECT_EQ(ReadText(folder.path() / "92p.png"), ReadText(folder.path() / "asm.png"));
    EXPECT_NE(ReadText(folder.path() / "92p.png"), "");
    // Every long the kernel relocates holds an offset inside the program.
    for (uint32_t at : t.relocations)
      EXPECT_LT(decoder::Word(variable, at) << 16 | decoder::Word(variable, at + 2), 26 + t.code.size());
  }
}

struct ErrorCase {
  const char* what;
  const char* output;  // the program file's name
  std::string source;
  const char* tool;     // which step fails
  std::string message;  // a part of its message
};

std::string Program(const std::string& body, const std::string& after = "") {
  return "  xdef _main\n  xdef _comment\n_main:\n" + body + "  rts\n_comment dc.b \"ok\",0\n" + after + "  END\n";
}

TEST(ToolChain, WhatTheProgramFileCannotHoldIsAnErrorNamingIt) {
  const ErrorCase cases[] = {
      {"a name too long", "toolongname", Program(""), "vlinker",
       "toolongname.92p: the name \"toolongname\" has 11 characters; the calculator takes at most 8"},
      {"a program too large", "big", Program("", "  ds.b 66000\n"), "vlinker",
       "a variable of the calculator holds at most 65535 (64 KB)"},
      {"an import no library offers", "imp", Program("  jsr vexcon::Nothing\n"), "vlinker",
       "unresolved import vexcon::Nothing: no library of the kit or the kernel offers it"},
      {"a label nowhere defined", "undef", Program("  jsr nowhere\n"), "vlinker",
       "label nowhere is used but not defined"},
      {"a 16-bit absolute reference", "short", Program("", "table dc.w _main\n"), "vlinker",
       "a 16-bit absolute reference to _main: the kernel relocates only 32-bit references"},
      {"(PC) into the BSS", "pcbss", Program("  lea buffer(PC),a0\n", "  BSS\nbuffer ds.b 10\n"), "vlinker",
       "buffer(PC): a PC-relative reference reaches only the program's own code and data, not its BSS"},
      {"(PC) past 32 KB", "pcfar", Program("  lea faraway(PC),a0\n", "  ds.b 40000\nfaraway dc.w 0\n"), "a68k",
       "PCFAR.ASM:4: faraway(PC) is 40008 bytes away; (PC) reaches 32767"},
      {"a comment too long", "longcom",
       "  xdef _main\n  xdef _comment\n_main:\n  rts\n_comment dc.b \"a comment of thirty-five characters\",0\n"
       "  END\n",
       "vlinker", "_comment is 35 characters long; the kernel shows at most 30"},
      {"no _main", "nomain", "  xdef _comment\n_comment dc.b \"ok\",0\n  END\n", "vlinker",
       "the program has no _main in its code"},
      {"an assembly error", "bad", Program("  muls.l d0,d1\n"), "a68k", "BAD.ASM:4: Error:"},
      {"an assembly error in a marked Pascal line", "badline",
       Program("; Line number    7\n  moveq #1,d0\n; Line number    8\n  muls.l d0,d1\n"), "a68k",
       "BADLINE.ASM:7: Error: invalid instruction for this architecture; needs 68020 -- statement `muls.l d0,d1' "
       "ignored (Pascal line 8)"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const vexel_test::ScratchFolder folder;
    const std::string upper = [&] {
      std::string u = c.output;
      for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return u;
    }();
    WriteText(folder / (upper + ".ASM"), c.source);
    const Step assembled = Shell(folder.path(), Tool("a68k") + " " + upper + ".ASM");
    if (std::string(c.tool) == "a68k") {
      EXPECT_NE(assembled.code, 0);
      EXPECT_NE(assembled.output.find(c.message), std::string::npos) << assembled.output;
      EXPECT_FALSE(fs::exists(folder / (upper + ".o"))) << "an object file after an error";
      continue;
    }
    ASSERT_EQ(assembled.code, 0) << assembled.output;
    WriteText(folder / (std::string(c.output) + ".92p"), "an older file");
    const Step linked = Shell(folder.path(), Tool("vlinker") + " -vo " + c.output + ".92p " + upper + ".o");
    EXPECT_EQ(linked.code, 1);
    EXPECT_NE(linked.output.find(c.message), std::string::npos) << linked.output;
    EXPECT_FALSE(fs::exists(folder / (std::string(c.output) + ".92p"))) << "a program file after an error";
  }
}

TEST(ToolChain, CommandLines) {
  const vexel_test::ScratchFolder folder;
  for (const char* tool : {"a68k", "vlinker"}) {
    SCOPED_TRACE(tool);
    const Step help = Shell(folder.path(), Tool(tool) + " --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.output.rfind(std::string("usage: ") + tool, 0), 0u) << help.output;
    const Step version = Shell(folder.path(), Tool(tool) + " --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.output.find("(Vexel kit)"), std::string::npos);
    const Step unknown = Shell(folder.path(), Tool(tool) + " --frobnicate x");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.output.find("unknown option --frobnicate"), std::string::npos) << unknown.output;
  }
  EXPECT_NE(Shell(folder.path(), Tool("a68k") + " MISSING.ASM").output.find("MISSING.ASM: file not found"),
            std::string::npos);
  // A program file that cannot be written is a failure that says why.
  WriteText(folder / "OK.ASM", Program(""));
  ASSERT_EQ(Shell(folder.path(), Tool("a68k") + " OK.ASM").code, 0);
  const Step unwritable = Shell(folder.path(), Tool("vlinker") + " -o nofolder/ok.92p OK.o");
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_NE(unwritable.output.find("vlinker: nofolder/ok.92p cannot be written: "), std::string::npos)
      << unwritable.output;
  const Step target = Shell(folder.path(), Tool("vlinker") + " --target 99 -o x.92p x.o");
  EXPECT_EQ(target.code, 1);
  EXPECT_NE(target.output.find("unknown target 99"), std::string::npos);
}

}  // namespace

namespace {

// vexelrun takes NAME.92p when it is named, or newer than NAME.asm; what it
// cannot load as the kernel would is an error that says why.
TEST(ToolChain, VexelrunTakesTheProgramFile) {
  const vexel_test::ScratchFolder folder;
  const std::string env = "VEXELPAS='" + KitDir() + "' ";
  auto build = [&](const std::string& source) {
    WriteText(folder / "prog.pas", source);
    ASSERT_EQ(Shell(folder.path(), env + Tool("vexelpas") + " prog").code, 0);
    ASSERT_EQ(Shell(folder.path(), Tool("a68k") + " prog.asm && " + Tool("vlinker") + " -o prog.92p prog.o").code, 0);
  };
  const std::string first = "program 'prog';\nuses vexcon;\nbegin\n  vexcon::WriteStr('first');\nend.\n";
  build(first);
  // Another assembly, older than the program file: the program file runs,
  // without the assembly's variables.
  WriteText(folder / "prog.pas", "program 'prog';\nuses vexcon;\nvar n: integer;\nbegin\n  n := 1;\nend.\n");
  ASSERT_EQ(Shell(folder.path(), env + Tool("vexelpas") + " prog").code, 0);
  ASSERT_EQ(Shell(folder.path(), "touch -d '1 hour ago' prog.asm").code, 0);
  Step run = Shell(folder.path(), Tool("vexelrun") + " prog");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.output,
            "vexelrun: prog.92p was not linked from prog.asm as it stands: its variables are not shown\nfirst\n"
            "--- vexelrun report of prog.92p: 0 variables ---\n");
  // A newer assembly runs itself.
  ASSERT_EQ(Shell(folder.path(), "touch prog.asm").code, 0);
  run = Shell(folder.path(), Tool("vexelrun") + " prog");
  EXPECT_EQ(run.output, "--- vexelrun report of prog.asm: 1 variable ---\nn: integer = 1\n");

  // The kernel's own routines are not in the simulated calculator.
  build(
      "program 'prog';\nuses tios;\nbegin\nasm\n  move.w #1,-(a7)\n  jsr tios::FontSetSys\n  addq.l #2,a7\nend;\nend.\n");
  run = Shell(folder.path(), Tool("vexelrun") + " prog.92p");
  EXPECT_EQ(run.code, 10);
  EXPECT_EQ(run.output,
            "vexelrun: prog.92p cannot be loaded: it calls the kernel's tios@0012 (FontSetSys), which the simulated "
            "calculator does not offer\n");

  // A damaged file.
  build(first);
  std::string bytes = ReadText(folder.path() / "prog.92p");
  bytes[0x60] ^= 1;
  WriteText(folder / "prog.92p", bytes);
  run = Shell(folder.path(), Tool("vexelrun") + " prog.92p");
  EXPECT_EQ(run.code, 10);
  EXPECT_EQ(run.output, "vexelrun: prog.92p: its checksum is wrong (the file is damaged)\n");
  WriteText(folder / "prog.92p", "**TI92**");
  EXPECT_EQ(Shell(folder.path(), Tool("vexelrun") + " prog.92p").output,
            "vexelrun: prog.92p: not a TI-92 file of one variable\n");
}

}  // namespace

namespace {

// Every library file of the kit as the kernel would take it: the reference
// library reads it, it exports each routine of the kit's list by its
// number, and what it imports the kernel can give: tios's entries, and
// routines of the kit's other library files within their lists (the
// kernel's only check of a library's version).
TEST(ToolChain, EveryLibraryFileIsOneTheKernelCanLoad) {
  struct Case {
    const char* library;
    std::set<std::string> imports_from;
  };
  const Case cases[] = {
      {"ffp68343", {}}, {"paslib", {}}, {"vexio", {"tios"}}, {"vexcon", {"vexio"}}, {"grey", {"tios", "vexio"}}};
  const auto& kit = toolchain::KitLibraries();
  ASSERT_EQ(std::size(cases), kit.size()) << "a library of the kit without a case here";
  auto exports_of = [&kit](const std::string& name) -> const std::vector<std::string>* {
    for (const auto& l : kit) {
      if (name == l.name) return &l.exports;
    }
    return nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    const std::string path = KitDir() + "/LIBS/" + c.library + ".92p";
    const std::string file = ReadText(path);
    ASSERT_FALSE(file.empty()) << path;
    const std::string variable = VariableOf(file);
    CheckWithTifiles(path, c.library, variable);
    const decoder::Tables t = decoder::Read(variable);
    EXPECT_EQ(t.signature, "EXE DLL ");
    EXPECT_TRUE(t.ends_with_empty_program);
    EXPECT_EQ(variable.substr(t.name_offset, std::strlen(c.library) + 1), std::string(c.library) + '\0');
    const std::vector<std::string>* exports = exports_of(c.library);
    ASSERT_NE(exports, nullptr);
    ASSERT_EQ(t.exports.size(), exports->size());
    for (uint32_t offset : t.exports) EXPECT_LT(offset, 26 + t.code.size());
    std::set<std::string> imported;
    for (const auto& [library, routines] : t.imports) {
      imported.insert(library);
      const size_t count = library == "tios"                ? toolchain::KernelTiosEntries().size()
                           : exports_of(library) != nullptr ? exports_of(library)->size()
                                                            : 0;
      for (const auto& [number, references] : routines) EXPECT_LT(number, count) << library << "@" << number;
    }
    EXPECT_EQ(imported, c.imports_from);
  }
}

// The kit's library file of real numbers: a kernel library the reference
// library reads, with its routines by the kit's numbers, which vexelrun
// loads from the file for a program file that imports it.
TEST(ToolChain, TheLibraryFileOfRealNumbers) {
  const std::string path = KitDir() + "/LIBS/ffp68343.92p";
  const std::string file = ReadText(path);
  ASSERT_FALSE(file.empty()) << path;
  const std::string variable = VariableOf(file);
  CheckWithTifiles(path, "ffp68343", variable);
  const decoder::Tables t = decoder::Read(variable);
  EXPECT_EQ(t.signature, "EXE DLL ");
  EXPECT_TRUE(t.imports.empty()) << "it needs nothing of another library";
  EXPECT_EQ(t.bss_size, 0u);
  EXPECT_EQ(variable.substr(t.name_offset, 9), std::string("ffp68343\0", 9));
  const auto& kit = toolchain::KitLibraries();
  const auto ffp =
      std::find_if(kit.begin(), kit.end(), [](const auto& l) { return std::string(l.name) == "ffp68343"; });
  ASSERT_NE(ffp, kit.end());
  ASSERT_EQ(t.exports.size(), ffp->exports.size());
  for (uint32_t offset : t.exports) EXPECT_LT(offset, 26 + t.code.size());
  // (A pointer may point just past the code, at the end of a table.)
  for (uint32_t at : t.relocations) {
    EXPECT_LE(decoder::Word(variable, at) << 16 | decoder::Word(variable, at + 2), 26 + t.code.size());
  }

  // A real division by zero faults inside the library: loaded from its
  // file above the program, or linked with the run time for the assembly.
  const vexel_test::ScratchFolder folder;
  WriteText(folder / "rdiv.pas",
            "program 'rdiv';\nuses vexcon;\nvar r, s: real;\nbegin\n  r := 1.5;\n  s := 0.0;\n  r := r / s;\nend.\n");
  ASSERT_EQ(Shell(folder.path(), "VEXELPAS='" + KitDir() + "' " + Tool("vexelpas") + " rdiv && " + Tool("a68k") +
                                     " rdiv.asm && " + Tool("vlinker") + " -o rdiv.92p rdiv.o")
                .code,
            0);
  const Step from_file = Shell(folder.path(), Tool("vexelrun") + " --quiet rdiv.92p");
  EXPECT_EQ(from_file.code, 11);
  EXPECT_NE(from_file.output.find("vexelrun: division by zero; last program counter $0004"), std::string::npos)
      << from_file.output;
  EXPECT_NE(from_file.output.find(" (ffp68343::ffpdiv+$"), std::string::npos) << from_file.output;
  const Step from_assembly = Shell(folder.path(), Tool("vexelrun") + " --quiet rdiv.asm");
  EXPECT_NE(from_assembly.output.find("last program counter $0001"), std::string::npos) << from_assembly.output;
}

}  // namespace

namespace {

// A stand-alone program's file as the reference library reads it.
void CheckPlusWithTifiles(const std::string& path, const std::string& name, const std::string& variable) {
#ifdef VEXEL_HAVE_TIFILES
  tifiles_library_init();
  FileContent* content = tifiles_content_create_regular(CALC_TI92P);
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(tifiles_file_read_regular(path.c_str(), content), 0) << path;
  ASSERT_EQ(content->num_entries, 1u);
  const VarEntry* entry = content->entries[0];
  EXPECT_EQ(entry->type, 0x21);
  EXPECT_STREQ(entry->name, name.c_str());
  EXPECT_EQ(content->checksum, content->stored_checksum) << path << ": checksum";
  ASSERT_EQ(entry->size, variable.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->data), entry->size), variable);
  tifiles_content_delete_regular(content);
#else
  (void)path, (void)name, (void)variable;
#endif
}

// The relocation list of a stand-alone program, read back from its file
// by the layout its start reads: the list's offset in the longword after
// the first branch, words until a 0.
std::set<uint32_t> StandAloneRelocations(const std::string& code) {
  const uint32_t list = decoder::Word(code, 4) << 16 | decoder::Word(code, 6);
  std::set<uint32_t> offsets;
  for (uint32_t at = list; at + 1 < code.size() && decoder::Word(code, at) != 0; at += 2) {
    offsets.insert(decoder::Word(code, at));
  }
  return offsets;
}

// Stand-alone programs of the TI-92 Plus and the Voyage 200: a variable of
// type 21h with its tag, the kit's run time in it, every longword that
// holds an address of the program in its relocation list (as the binutils
// see the same link), and vexelrun runs it to the screen the kernel's
// program file shows.
TEST(ToolChain, StandAloneProgramsOfTheTi92PlusAndTheVoyage200) {
  const vexel_test::ScratchFolder folder;
  const std::string env = "VEXELPAS='" + KitDir() + "' ";
  for (const char* name : {"draw", "keys"}) {
    fs::copy(SourceDir() + "/examples/" + name + ".pas", folder.path() / (std::string(name) + ".pas"));
  }
  WriteText(folder / "sections.ld",
            "SECTIONS {\n .text : { *(.text .text.*) *(.rodata .rodata.*) }\n .data : { *(.data .data.*) }\n"
            " .bss : { *(.bss .bss.*) *(COMMON) }\n /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame) }\n}\n");
  for (const auto& [name, target, extension] : {std::tuple{"draw", "92plus", ".9xz"}, {"keys", "v200", ".v2z"}}) {
    SCOPED_TRACE(name);
    const std::string n = name;
    ASSERT_EQ(Shell(folder.path(), env + Tool("vexelpas") + " " + n + " && " + Tool("a68k") + " " + n + ".asm").code,
              0);
    const Step linked =
        Shell(folder.path(), Tool("vlinker") + " --target " + target + " -vo " + n + extension + " " + n + ".o");
    ASSERT_EQ(linked.code, 0) << linked.output;
    EXPECT_NE(linked.output.find("stand-alone program " + n + " for the"), std::string::npos) << linked.output;
    const std::string file = ReadText(folder.path() / (n + extension));
    ASSERT_GT(file.size(), 0x60u);
    EXPECT_EQ(file.substr(0, 8), "**TI92P*");
    EXPECT_EQ(static_cast<unsigned char>(file[0x48]), 0x21);
    const std::string variable = VariableOf(file);
    ASSERT_EQ(variable.substr(variable.size() - 3), std::string("\0\0\xF3", 3));
    CheckPlusWithTifiles(folder / (n + extension), n, variable);
    uint32_t sum = 0;
    for (char c : variable) sum += static_cast<unsigned char>(c);
    EXPECT_EQ(decoder::Word(file, file.size() - 2), ((sum & 0xff) << 8) | ((sum >> 8) & 0xff)) << "checksum";
    // The binutils' own link of the same objects.
    ASSERT_EQ(Shell(folder.path(), "m68k-linux-gnu-ld -r -d -T sections.ld '" + KitDir() + "/BIN/standalone.rt' " + n +
                                       ".o -o linked.o")
                  .code,
              0);
    // The data follow the code on an even offset.
    std::istringstream headers(Shell(folder.path(), "m68k-linux-gnu-objdump -h linked.o").output);
    std::string line;
    uint32_t data_at = 0;
    while (std::getline(headers, line)) {
      std::istringstream fields(line);
      std::string index, section, size;
      if (fields >> index >> section >> size && section == ".text") {
        data_at = (static_cast<uint32_t>(std::stoul(size, nullptr, 16)) + 1) & ~1u;
      }
    }
    std::set<uint32_t> want;
    std::istringstream dump(Shell(folder.path(), "m68k-linux-gnu-objdump -r linked.o").output);
    uint32_t section_at = 0;
    while (std::getline(dump, line)) {
      if (line.rfind("RELOCATION RECORDS FOR", 0) == 0) section_at = line.find("[.data]") != line.npos ? data_at : 0;
      std::istringstream fields(line);
      std::string offset, type, value;
      if (fields >> offset >> type >> value && type == "R_68K_32" && value.find("tios$Key") == std::string::npos) {
        want.insert(section_at + static_cast<uint32_t>(std::stoul(offset, nullptr, 16)));
      }
    }
    const std::string code = variable.substr(2);
    EXPECT_EQ(StandAloneRelocations(code), want);
    // The same screen as the kernel's program file.
    ASSERT_EQ(Shell(folder.path(), Tool("vlinker") + " -o " + n + ".92p " + n + ".o").code, 0);
    const std::string run = Tool("vexelrun") + " --quiet --keys 'hi{right}{esc}' --timeout 5 ";
    const Step plus = Shell(folder.path(), run + n + extension + " --screen plus.png");
    EXPECT_EQ(plus.code, 0) << plus.output;
    ASSERT_EQ(Shell(folder.path(), run + n + ".92p --screen kernel.png").code, 0);
    EXPECT_EQ(ReadText(folder.path() / "plus.png"), ReadText(folder.path() / "kernel.png"));
  }
}

// What a stand-alone program cannot have: the kernel's routines, more
// than a variable holds, a library file.
TEST(ToolChain, WhatAStandAloneProgramCannotHoldIsAnError) {
  const ErrorCase cases[] = {
      {"a routine of the kernel", "kern", Program("  jsr tios::FontSetSys\n"), "92plus",
       "tios::FontSetSys is not offered on the TI-92 Plus: stand-alone programs have the kit's own routines, and the "
       "kernel's are not there"},
      {"too large with its BSS", "huge", Program("", "  BSS\nbuffer ds.b 60000\n"), "v200",
       "bytes of BSS; a variable of the Voyage 200 holds at most 65535 (64 KB)"},
      {"a label nowhere defined", "undef", Program("  jsr nowhere\n"), "92plus",
       "label nowhere is used but not defined"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const vexel_test::ScratchFolder folder;
    WriteText(folder / "PROG.ASM", c.source);
    ASSERT_EQ(Shell(folder.path(), Tool("a68k") + " PROG.ASM").code, 0);
    const std::string out = std::string(c.output) + ".9xz";
    const Step linked = Shell(folder.path(), Tool("vlinker") + " --target " + c.tool + " -o " + out + " PROG.o");
    EXPECT_EQ(linked.code, 1);
    EXPECT_NE(linked.output.find(c.message), std::string::npos) << linked.output;
    EXPECT_FALSE(fs::exists(folder / out)) << "a program file after an error";
  }
  // (PC) reaches the BSS, which lies in the file.
  const vexel_test::ScratchFolder folder;
  WriteText(folder / "PCBSS.ASM", Program("  lea buffer(PC),a0\n  move.w #7,(a0)\n", "  BSS\nbuffer ds.b 10\n"));
  EXPECT_EQ(Shell(folder.path(), Tool("a68k") + " PCBSS.ASM && " + Tool("vlinker") +
                                     " --target 92plus -o pcbss.9xz PCBSS.o && " + Tool("vexelrun") + " pcbss.9xz")
                .code,
            0);
}

}  // namespace
