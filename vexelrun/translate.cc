#include "vexelrun/translate.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/dos.h"

namespace vexelrun {

TranslateError::TranslateError(const SourcePlace& p, const std::string& message, bool late)
    : std::runtime_error(message), place(p), out_of_time(late) {}

namespace {

// Starts a new 4096-byte page. The dialect has no alignment beyond "even",
// so the GNU assembler's own directive is used between mode switches.
const std::vector<std::string> kPageAlign = {" .mri 0", " .balign 4096", " .mri 1"};

void EmitPageAlign(Translation& t, const SourcePlace& place) {
  for (const std::string& line : kPageAlign) {
    t.text += line;
    t.text += '\n';
    t.origin.push_back(place);
  }
}

// Instructions after which the next line is never reached by running on.
bool EndsTheFlow(const std::string& op) {
  const std::string base = op.substr(0, op.find('.'));
  return base == "bra" || base == "jmp" || base == "rts" || base == "rte" || base == "rtr";
}

// Lines that give nothing its place in memory: between a label and what it
// labels, an alignment could go before them.
bool HoldsNoBytes(const std::string& op) {
  return op.empty() || op == "xdef" || op == "xref" || op == "equ" || op == "set" || op == "ifd" || op == "ifnd" ||
         op == "endc" || op == "include" || op == "end";
}

const char kAllowedFiles[] =
    "include and INCBIN take only regular files in the program's folder (or below it) and in the kit's include "
    "folder, and this is ";

constexpr int kMaxIncludeDepth = 8;
constexpr int kGuardSize = 512;
constexpr int kGapSize = 64;

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The registers of the calculator's assembler; every other word is a name.
bool IsRegister(std::string_view word) {
  std::string w = Lower(word);
  if (w.size() == 2 && (w[0] == 'd' || w[0] == 'a') && w[1] >= '0' && w[1] <= '7') return true;
  return w == "sp" || w == "pc" || w == "sr" || w == "ccr" || w == "usp";
}

// A library name goes on past the word: "lib" "::" "sym".
bool LibrarySeparatorAt(std::string_view s, size_t at) {
  return s.compare(at, 2, "::") == 0 && at + 2 < s.size() && IsNameStart(s[at + 2]);
}

// One double-quoted or single-quoted text starting at s[at]; returns its
// characters and moves `at` past the closing quote. A doubled quote stands
// for one.
std::string ReadQuoted(std::string_view s, size_t& at, const SourcePlace& place) {
  char quote = s[at++];
  std::string text;
  for (;;) {
    if (at >= s.size()) throw TranslateError(place, "text in quotes is not closed");
    char c = s[at++];
    if (c == quote) {
      if (at < s.size() && s[at] == quote) {
        text += quote;
        at++;
        continue;
      }
      return text;
    }
    text += c;
  }
}

// Bytes as MRI items: printable runs in single quotes, the rest as numbers.
std::vector<std::string> ByteItems(std::string_view bytes) {
  std::vector<std::string> items;
  std::string run;
  auto flush = [&] {
    if (!run.empty()) items.push_back("'" + run + "'");
    run.clear();
  };
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      if (c == '\'') run += '\'';
      run += ch;
    } else {
      flush();
      items.push_back(std::to_string(c));
    }
  }
  flush();
  return items;
}

}  // namespace

std::string AssemblerName(std::string_view name) {
  size_t sep = name.find("::");
  if (sep != std::string_view::npos) {
    return std::string(name.substr(0, sep)) + "$" + std::string(name.substr(sep + 2));
  }
  return std::string(name) + "$";
}

std::string ProgramName(std::string_view name) {
  if (!name.empty() && name.back() == '$') return std::string(name.substr(0, name.size() - 1));
  size_t sep = name.find('$');
  if (sep != std::string_view::npos && sep > 0) {
    return std::string(name.substr(0, sep)) + "::" + std::string(name.substr(sep + 1));
  }
  return std::string(name);
}

namespace {

// Renames the names in an operand field and turns double-quoted texts into
// MRI byte items. Numbers, registers and quoted texts stay as they are.
std::string RenameOperands(std::string_view s, const SourcePlace& place) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') {
      std::vector<std::string> items = ByteItems(ReadQuoted(s, i, place));
      for (size_t k = 0; k < items.size(); k++) out += (k ? "," : "") + items[k];
    } else if (c == '\'') {
      size_t start = i;
      ReadQuoted(s, i, place);
      out.append(s.substr(start, i - start));
    } else if (c == '$' || c == '%' || std::isdigit(static_cast<unsigned char>(c))) {
      size_t start = i++;
      while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) i++;
      out.append(s.substr(start, i - start));
    } else if (IsNameStart(c)) {
      size_t start = i;
      while (i < s.size() && IsNameChar(s[i])) i++;
      if (LibrarySeparatorAt(s, i)) {
        i += 2;
        while (i < s.size() && IsNameChar(s[i])) i++;
      }
      std::string_view word = s.substr(start, i - start);
      if (IsRegister(word)) {
        out.append(word);
        // An index register's size: "d6.w".
        if (i + 1 < s.size() && s[i] == '.' && std::isalpha(static_cast<unsigned char>(s[i + 1]))) {
          out += s[i++];
          while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) out += s[i++];
        }
      } else {
        out += AssemblerName(word);
      }
    } else {
      out += c;
      i++;
    }
  }
  return out;
}

// A line taken apart: label in column 1 (with or without ":"), operation,
// operand field (up to the first blank outside quotes) and the rest.
struct AsmLine {
  std::string label;
  bool label_colon = false;
  std::string operation;
  std::string operands;
  bool comment_only = false;
};

AsmLine SplitLine(std::string_view line, const SourcePlace& place) {
  AsmLine l;
  size_t i = 0;
  auto blank = [&](size_t k) { return k < line.size() && (line[k] == ' ' || line[k] == '\t'); };
  if (line.empty() || line[0] == ';' || line[0] == '*') {
    l.comment_only = true;
    return l;
  }
  if (!blank(0)) {
    while (i < line.size() && !blank(i) && line[i] != ':' && line[i] != ';') i++;
    l.label = std::string(line.substr(0, i));
    if (i < line.size() && line[i] == ':') {
      l.label_colon = true;
      i++;
    }
  }
  while (blank(i)) i++;
  if (i >= line.size() || line[i] == ';') {
    l.comment_only = l.label.empty();
    return l;
  }
  size_t start = i;
  while (i < line.size() && !blank(i) && line[i] != ';') i++;
  l.operation = std::string(line.substr(start, i - start));
  while (blank(i)) i++;
  start = i;
  while (i < line.size() && !blank(i) && line[i] != ';') {
    if (line[i] == '"' || line[i] == '\'') {
      ReadQuoted(line, i, place);
    } else {
      i++;
    }
  }
  l.operands = std::string(line.substr(start, i - start));
  return l;
}

// Splits an operand field at the commas outside quotes.
std::vector<std::string> SplitItems(std::string_view s, const SourcePlace& place) {
  std::vector<std::string> items;
  size_t i = 0, start = 0;
  while (i < s.size()) {
    if (s[i] == '"' || s[i] == '\'') {
      ReadQuoted(s, i, place);
    } else if (s[i] == ',') {
      items.emplace_back(s.substr(start, i - start));
      start = ++i;
    } else {
      i++;
    }
  }
  items.emplace_back(s.substr(start));
  return items;
}

// A plain number: decimal, $hex or %binary; -1 when it is something else.
long long NumberValue(std::string_view s) {
  int base = 10;
  if (!s.empty() && s[0] == '$')
    base = 16, s.remove_prefix(1);
  else if (!s.empty() && s[0] == '%')
    base = 2, s.remove_prefix(1);
  if (s.empty() || s.size() > 12) return -1;
  long long value = 0;
  for (char c : s) {
    int digit = std::isdigit(static_cast<unsigned char>(c))    ? c - '0'
                : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                               : 99;
    if (digit >= base) return -1;
    value = value * base + digit;
  }
  return value;
}

// Storage in bytes of a dc or ds line; -1 when it cannot be told.
long long StorageSize(const std::string& op, const std::string& operands, const SourcePlace& place) {
  char size = op.size() == 4 ? op[3] : 'w';
  int unit = size == 'b' ? 1 : size == 'l' ? 4 : 2;
  if (op.compare(0, 2, "ds") == 0) {
    long long count = NumberValue(operands);
    return count < 0 ? -1 : count * unit;
  }
  long long total = 0;
  for (const std::string& item : SplitItems(operands, place)) {
    if (unit == 1 && !item.empty() && (item[0] == '"' || item[0] == '\'')) {
      size_t at = 0;
      total += static_cast<long long>(ReadQuoted(item, at, place).size());
    } else {
      total += unit;
    }
  }
  return total;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Translator {
 public:
  Translator(const TranslateOptions& options, Translation& t, const std::string& file) : options_(options), t_(t) {
    for (const std::string& folder : options.include_dirs) roots_.push_back(dos::ResolvedPath(folder));
    roots_.push_back(dos::ResolvedPath(FolderOf(dos::HostPath(file))));
  }

  void TranslateFile(std::string_view text, const std::string& file, int depth) {
    SourcePlace place{file, 0};
    size_t at = 0;
    while (at < text.size() && !t_.ended) {
      size_t end = text.find('\n', at);
      std::string_view line = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
      at = end == std::string_view::npos ? text.size() : end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      place.line++;
      CheckBounds(place);
      TranslateLine(line, place, depth);
      if (line_holds_bytes_) no_bytes_since_ = kNoRun;
    }
  }

 private:
  static constexpr size_t kNoRun = static_cast<size_t>(-1);

  void CheckBounds(const SourcePlace& place) {
    if (t_.text.size() > options_.max_text) {
      throw TranslateError(place, "the translation grew past " + std::to_string(options_.max_text >> 20) +
                                      " MB (include files taken too often?)");
    }
    // The clock is asked every 1024 lines.
    if ((++lines_ & 1023) == 0 && std::chrono::steady_clock::now() > options_.deadline) {
      throw TranslateError(place, "the translation ran past the time limit", true);
    }
  }

  void Emit(const std::string& line, const SourcePlace& place) {
    t_.text += line;
    t_.text += '\n';
    t_.origin.push_back(place);
  }

  // Alignment goes before the labels (and lines without bytes) that lead
  // up to the line being translated, never between a label and what it
  // names.
  void EmitBeforeLabels(const std::vector<std::string>& lines, const SourcePlace& place) {
    if (no_bytes_since_ == kNoRun) {
      for (const std::string& line : lines) Emit(line, place);
      return;
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    t_.text.insert(no_bytes_since_, text);
    t_.origin.insert(t_.origin.begin() + static_cast<long>(no_bytes_origin_), lines.size(), place);
    no_bytes_since_ += text.size();
    no_bytes_origin_ += lines.size();
  }

  // True when an "even" was put in.
  bool AlignIfNeeded(const SourcePlace& place) {
    if (!maybe_odd_) return false;
    EmitBeforeLabels({" even"}, place);
    maybe_odd_ = false;
    return true;
  }

  bool Inside(const std::string& path) const {
    for (const std::string& root : roots_) {
      if (root.empty()) continue;
      if (root == "/" || path == root || path.compare(0, root.size() + 1, root + "/") == 0) return true;
    }
    return false;
  }

  // The host path of the file that an include or INCBIN line names, looked
  // for in `folders` in order; empty when there is none. Every link
  // followed, it must lie in the program's folder or an include folder
  // and be a regular file: a program's text must not reach the PC's files.
  std::string Resolve(const std::string& name, const std::vector<std::string>& folders, const SourcePlace& place,
                      const std::string& what) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.empty()) return "";
    const std::string quoted = what + " \"" + name + "\" ";
    if (n[0] == '/' || (n.size() >= 2 && n[1] == ':')) {
      throw TranslateError(place, quoted + "is refused: " + kAllowedFiles + "an absolute path");
    }
    for (const std::string& folder : folders) {
      std::string real = dos::ResolvedPath(dos::HostPath(folder + "/" + n));
      if (real.empty()) continue;
      if (!Inside(real))
        throw TranslateError(place, quoted + "is refused: " + kAllowedFiles + "a path that leads out of them");
      if (dos::KindOf(real) != dos::FileKind::kRegular) {
        throw TranslateError(place, quoted + "is refused: " + kAllowedFiles + "a folder, device or FIFO");
      }
      return real;
    }
    return "";
  }

  // Code and data in the text section get pages of their own, so that no
  // store of a program lands on a page that holds code: whatever runs the
  // program may keep work per page of code (a translating emulator made
  // every such store a hundred times slower). (PC) distances grow by less
  // than a page each time.
  // The padding is put only where no instruction runs on into it: code
  // that runs on into data (instructions written as dc.w) stays whole.
  void PageBoundaryBefore(bool data, const SourcePlace& place) {
    const PageKind kind = data ? PageKind::kData : PageKind::kCode;
    if (t_.in_bss || page_kind_ == kind || options_.for_calculator) return;
    const bool first = page_kind_ == PageKind::kNone;
    page_kind_ = kind;
    if (first || flows_) return;
    EmitBeforeLabels(kPageAlign, place);
    maybe_odd_ = false;
  }

  void TranslateLine(std::string_view line, const SourcePlace& place, int depth) {
    AsmLine l = SplitLine(line, place);
    if (l.comment_only) {
      Emit("", place);
      return;
    }
    std::string op = Lower(l.operation);
    line_holds_bytes_ = !HoldsNoBytes(op);
    if (!line_holds_bytes_ && no_bytes_since_ == kNoRun) {
      no_bytes_since_ = t_.text.size();
      no_bytes_origin_ = t_.origin.size();
    }
    if (op == ".include" || op == ".incbin") {
      throw TranslateError(place, l.operation + " is not of this assembler; write " + op.substr(1));
    }
    std::string label = l.label.empty() ? "" : AssemblerName(l.label) + (l.label_colon ? ":" : "");
    // Any line but a data line ends the storage that data lines extend.
    const size_t extendable = l.label.empty() ? continued_ : kNoLabel;
    continued_ = kNoLabel;
    if (TranslateDirective(l, op, label, place, depth)) return;

    bool data = op.compare(0, 3, "dc.") == 0 || op.compare(0, 3, "ds.") == 0 || op == "dc" || op == "ds";
    if (data && !l.label.empty()) PageBoundaryBefore(true, place);
    if (!data && !op.empty() && op != "even" && op != "xdef" && op != "xref" && op != "equ" && op != "set" &&
        op != "cnop") {
      PageBoundaryBefore(false, place);
      AlignIfNeeded(place);  // an instruction
      flows_ = !EndsTheFlow(op);
    }
    if (data && TranslateData(l, op, label, extendable, place)) return;
    if (op == "jsr" && Lower(l.operands) == "paslib::enabletry") {
      Emit(label + " " + l.operation + " " + RenameOperands(l.operands, place), place);
      open_tries_.push_back(++try_serial_);
      Emit("__vexel_try_" + std::to_string(try_serial_) + "$:", place);
      return;
    }
    if (op == "tst.w" && Lower(l.operands) == "paslib::exception_code" && !open_tries_.empty()) {
      Emit("__vexel_test_" + std::to_string(open_tries_.back()) + "$:", place);
      tries_.push_back(open_tries_.back());
      open_tries_.pop_back();
    }
    EmitStatement(l, op, label, place);
  }

  // The lines that are not instructions or storage; false for the others.
  bool TranslateDirective(const AsmLine& l, const std::string& op, const std::string& label, const SourcePlace& place,
                          int depth) {
    if (op == "include") {
      Include(l, place, depth);
    } else if (op == "end") {
      if (!label.empty()) Emit(label, place);
      t_.ended = true;
    } else if (op == "bss" || op == "text" || op == "data" || op == "code" || op == "section") {
      t_.in_bss = op == "bss" || (op == "section" && Lower(l.operands).find("bss") != std::string::npos);
      maybe_odd_ = false;
      flows_ = false;
      Emit(label + " " + l.operation + (l.operands.empty() ? "" : " " + l.operands), place);
      // The stacks live here and are written all the time: never beside code.
      if (t_.in_bss && !options_.for_calculator) EmitPageAlign(t_, place);
    } else if (op == "ifd" || op == "ifnd" || op == "endc") {
      // Conditional assembly, with which include files guard themselves
      // against a second inclusion ("ifnd name" ... "endc"); GNU as spells
      // the tests out.
      const char* gas = op == "ifd" ? "ifdef" : op == "ifnd" ? "ifndef" : "endc";
      Emit(label + " " + gas + (l.operands.empty() ? "" : " " + RenameOperands(l.operands, place)), place);
    } else if (op == "incbin") {
      PageBoundaryBefore(true, place);
      IncludeBinary(l, label, place);
    } else {
      return false;
    }
    return true;
  }

  // A dc or ds line: its storage noted, the alignment it needs put before
  // it. True when the line is written already (a dc.b with texts).
  bool TranslateData(const AsmLine& l, std::string& op, const std::string& label, size_t extendable,
                     const SourcePlace& place) {
    if (op == "dc" || op == "ds") op += ".w";
    bool padded = false;
    if (op[3] != 'b' || (!l.label.empty() && op[1] == 's')) padded = AlignIfNeeded(place);
    long long size = StorageSize(op, l.operands, place);
    NoteStorage(l.label, op, size, padded ? kNoLabel : extendable);
    if (op[3] == 'b' && (size < 0 || size % 2 != 0)) maybe_odd_ = true;
    if (op != "dc.b" || l.operands.find('"') == std::string::npos) return false;
    // An empty text gives no item at all.
    std::string items;
    for (const std::string& item : SplitItems(l.operands, place)) {
      std::string renamed = RenameOperands(item, place);
      if (!renamed.empty()) items += (items.empty() ? "" : ",") + renamed;
    }
    Emit(items.empty() ? label : label + " " + l.operation + " " + items, place);
    return true;
  }

  // An instruction or storage line as it is, names renamed. Guards around
  // the two stacks of compiled programs make an overflow a fault that
  // vexelrun names, not a silent write over other data. Outside them a gap
  // of memory that may be read: a variable beside it read one element too
  // far gives what the calculator would (vexelrun warns of it), and only a
  // store there is a fault.
  void EmitStatement(const AsmLine& l, const std::string& op, const std::string& label, const SourcePlace& place) {
    std::string guard, gap;
    if (t_.in_bss && op == "ds.b" && (l.label == "stack" || l.label == "calc_stack") && !options_.for_calculator) {
      guard = "__vexel_guard_" + l.label;
      gap = "__vexel_gap_" + l.label;
      Emit(gap + "_low$ ds.b " + std::to_string(kGapSize), place);
      Emit(guard + "_low$ ds.b " + std::to_string(kGuardSize), place);
    }
    std::string operands = RenameOperands(l.operands, place);
    MarkPcReference(operands, place);
    Emit(label + (op.empty() ? "" : " " + l.operation) + (operands.empty() ? "" : " " + operands), place);
    if (!guard.empty()) {
      Emit(guard + "_high$ ds.b " + std::to_string(kGuardSize), place);
      Emit(gap + "_high$ ds.b " + std::to_string(kGapSize), place);
    }
  }

  // Unlabelled lines of the directive right after a labelled one are more
  // of its storage: the compiler writes an array's first values in lines of
  // sixteen, all of them the array's.
  void NoteStorage(const std::string& label, const std::string& op, long long size, size_t extendable) {
    if (!label.empty()) {
      t_.data.push_back({label, op, static_cast<uint32_t>(size < 0 ? 0 : size), t_.in_bss});
      continued_ = size < 0 ? kNoLabel : t_.data.size() - 1;
    } else if (extendable != kNoLabel && size >= 0 && t_.data[extendable].directive == op) {
      t_.data[extendable].size += static_cast<uint32_t>(size);
      continued_ = extendable;
    }
  }

  void MarkPcReference(const std::string& operands, const SourcePlace& place) {
    std::string lower = Lower(operands);
    size_t pc = lower.find("(pc)");
    if (pc == std::string::npos || pc == 0) return;
    size_t start = pc;
    while (start > 0 && (IsNameChar(operands[start - 1]) || operands[start - 1] == '$')) start--;
    std::string target = operands.substr(start, pc - start);
    if (target.empty() || !IsNameStart(target[0])) return;  // a number: "8(PC)"
    std::string marker = "__vexel_pc_" + std::to_string(t_.pc_references.size() + 1) + "$";
    Emit(marker + ":", place);
    t_.pc_references.push_back({marker, target, place});
  }

  void Include(const AsmLine& l, const SourcePlace& place, int depth) {
    std::string name = l.operands;
    if (!name.empty() && (name[0] == '"' || name[0] == '\'')) {
      size_t at = 0;
      name = ReadQuoted(name, at, place);
    }
    if (depth >= kMaxIncludeDepth) throw TranslateError(place, "include files nested too deeply");
    std::vector<std::string> folders{FolderOf(dos::HostPath(place.file))};
    folders.insert(folders.end(), options_.include_dirs.begin(), options_.include_dirs.end());
    std::string path = Resolve(name, folders, place, "include file");
    if (path.empty()) throw TranslateError(place, "include file \"" + name + "\" not found");
    if (!l.label.empty()) Emit(AssemblerName(l.label) + ":", place);
    Emit("", place);
    TranslateFile(ReadWholeFile(path), path, depth + 1);
  }

  void IncludeBinary(const AsmLine& l, const std::string& label, const SourcePlace& place) {
    std::string name = l.operands;
    if (!name.empty() && (name[0] == '"' || name[0] == '\'')) {
      size_t at = 0;
      name = ReadQuoted(name, at, place);
    }
    std::string path = Resolve(name, {FolderOf(dos::HostPath(place.file))}, place, "file");
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) {
      throw TranslateError(place, "file \"" + name + "\" for INCBIN not found");
    }
    // The assembler takes the path in double quotes, with no way to write one.
    if (path.find('"') != std::string::npos) {
      throw TranslateError(place, "file name " + path + " holds a double quote");
    }
    if (!l.label.empty()) {
      t_.data.push_back({l.label, "incbin", static_cast<uint32_t>(info.st_size), t_.in_bss});
    }
    Emit(label + " " + l.operation + " \"" + path + "\"", place);
    t_.binary_files.push_back(path);
    if (info.st_size % 2 != 0) maybe_odd_ = true;
  }

  const TranslateOptions& options_;
  Translation& t_;
  bool maybe_odd_ = false;
  static constexpr size_t kNoLabel = static_cast<size_t>(-1);
  size_t continued_ = kNoLabel;  // the storage label that the next data line may extend
  enum class PageKind { kNone, kCode, kData };
  PageKind page_kind_ = PageKind::kNone;
  int try_serial_ = 0;
  std::vector<int> open_tries_;
  std::vector<std::string> roots_;  // the folders whose files include and INCBIN may take
  bool flows_ = false;              // the instruction before runs on into the next line
  bool line_holds_bytes_ = false;
  size_t no_bytes_since_ = kNoRun;  // where the lines without bytes before this one begin
  size_t no_bytes_origin_ = 0;
  uint32_t lines_ = 0;

 public:
  std::vector<int> tries_;
};

}  // namespace

Translation TranslateProgram(std::string_view text, const std::string& file, const TranslateOptions& options) {
  Translation t;
  Translator translator(options, t, file);
  translator.TranslateFile(text, file, 0);
  t.try_sections = static_cast<int>(translator.tries_.size());
  std::string pairs;
  for (int n : translator.tries_) {
    pairs += " dc.l __vexel_try_" + std::to_string(n) + "$,__vexel_test_" + std::to_string(n) + "$\n";
  }
  t.try_pairs = pairs;
  return t;
}

void FinishTranslation(Translation& t, const std::vector<size_t>& report, uint32_t timeout_ms) {
  SourcePlace place{"(run-time tables)", 0};
  auto emit = [&](const std::string& line) {
    t.text += line;
    t.text += '\n';
    t.origin.push_back(place);
  };
  if (t.in_bss) emit(" TEXT");
  emit(" even");
  emit(" xdef __vexel_vars$");
  emit("__vexel_vars$ dc.l " + std::to_string(report.size()));
  for (size_t index : report) {
    const DataLabel& d = t.data[index];
    emit(" dc.l " + AssemblerName(d.name) + "," + std::to_string(d.size));
  }
  emit(" xdef __vexel_tries$");
  emit("__vexel_tries$ dc.l " + std::to_string(t.try_sections));
  size_t at = 0;
  while (at < t.try_pairs.size()) {
    size_t end = t.try_pairs.find('\n', at);
    emit(t.try_pairs.substr(at, end - at));
    at = end + 1;
  }
  emit(" xdef __vexel_timeout$");
  emit("__vexel_timeout$ dc.l " + std::to_string(timeout_ms));
  // The run time's code is linked right after these lines.
  if (!t.in_bss) EmitPageAlign(t, place);
  emit(" END");
}

}  // namespace vexelrun
