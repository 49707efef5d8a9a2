#include "vexelrun/assembler_messages.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/dos.h"

namespace vexelrun {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A text of the assembler with the program's own spelling of names.
std::string ProgramText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    bool after_name = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
    if (c == '$' && after_name) {
      bool library =
          i + 1 < text.size() && (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_');
      if (library) out += "::";
      continue;
    }
    out += c;
  }
  return out;
}

// Line `place.line` of the program's file, CR and blanks at the end cut;
// `files` keeps the files read so far.
std::string SourceLine(const SourcePlace& place, std::map<std::string, std::vector<std::string>>& files) {
  auto found = files.find(place.file);
  if (found == files.end()) {
    std::vector<std::string> lines;
    std::istringstream text(dos::FileExists(place.file) ? ReadFile(dos::HostPath(place.file)) : "");
    std::string line;
    while (std::getline(text, line)) lines.push_back(line);
    found = files.emplace(place.file, std::move(lines)).first;
  }
  if (place.line < 1 || static_cast<size_t>(place.line) > found->second.size()) return "";
  std::string line = found->second[place.line - 1];
  line.erase(line.find_last_not_of(" \t\r") + 1);
  line.erase(0, line.find_first_not_of(" \t"));
  return line;
}

}  // namespace

// "prog.s:12: Error: message" lines of the assembler, told in the
// program's own files and lines.
std::string AssemblerMessages(const std::string& output, const Translation& t) {
  std::map<std::string, std::vector<std::string>> files;
  std::istringstream lines(output);
  std::string line, messages;
  while (std::getline(lines, line)) {
    if (line.find("Assembler messages:") != std::string::npos) continue;
    line = ProgramText(line);
    size_t first = line.find(".s:");
    size_t second = first == std::string::npos ? first : line.find(':', first + 3);
    if (second == std::string::npos) {
      messages += line + "\n";
      continue;
    }
    int number = std::atoi(line.c_str() + first + 3);
    std::string text = line.substr(second + 1);
    // The list of processors that would take an instruction says nothing here.
    size_t list = text.find(" [");
    size_t statement = text.find(" -- statement");
    if (list != std::string::npos && statement != std::string::npos && list < statement) {
      size_t needs = text.rfind(", ", list);
      text = text.substr(0, needs != std::string::npos && needs > text.find("needs") ? needs : list) +
             text.substr(statement);
    }
    if (number >= 1 && static_cast<size_t>(number) <= t.origin.size()) {
      const SourcePlace& p = t.origin[number - 1];
      messages += p.file + ":" + std::to_string(p.line) + ":" + text + "\n";
      // The line itself, unless the message quotes it already.
      std::string source = SourceLine(p, files);
      if (!source.empty() && text.find("statement `") == std::string::npos) messages += "    " + source + "\n";
    } else {
      messages += line + "\n";
    }
  }
  return messages;
}

}  // namespace vexelrun
