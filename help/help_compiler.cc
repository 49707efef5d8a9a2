/*
 * Compiles a help source into a help file in two passes. CompileHelp reads the whole source,
 * ScanHelp splits it into topics and enforces the limits, and BuildPages turns link texts into
 * topic numbers and draws a key for each page. The scan has to finish first, because a link may
 * name a topic that comes later in the source. Faults throw and end the run, while warnings gather
 * in one list that is printed after the output file is committed.
 */
#include "help/help_compiler.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "help/help_line.h"
#include "platform/dos.h"

namespace help {

namespace {

constexpr std::size_t kMaxSourceLine = 255;
constexpr std::size_t kNameLength = 20;  // names compared for links are cut to this
constexpr std::size_t kTitlePad = 13;

std::string Where(const std::string& source, int line) { return source + ", line " + std::to_string(line) + ": "; }

[[noreturn]] void Fail(const std::string& source, int line, const std::string& message) {
  throw HelpSourceError("Error in " + Where(source, line) + message);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// True when both names lead to one file, so writing the first would
// destroy the second.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const std::string ha = dos::HostPath(a);
  const std::string hb = dos::HostPath(b);
  // equivalent needs files that exist, and on a first compile the output may not be there yet. In
  // that case the resolved paths are compared instead.
  if (std::filesystem::equivalent(ha, hb, ec) && !ec) return true;
  return std::filesystem::weakly_canonical(ha, ec) == std::filesystem::weakly_canonical(hb, ec);
}

}  // namespace

KeySource KeysFromEnvironment() {
  const std::string fixed = dos::GetEnv("VEXEL_HELP_KEY");
  if (!fixed.empty()) {
    char* end = nullptr;
    // Base 0 takes decimal, 0x hex and leading-0 octal, so "0x2a" gives 42 and "010" gives 8.
    // Trailing text such as "12x", or a value outside 0 to 255, falls through to random keys.
    const long k = std::strtol(fixed.c_str(), &end, 0);
    if (*end == '\0' && k >= 0 && k <= 255) return [k] { return static_cast<std::uint8_t>(k); };
  }
  // Copying a std::function copies its lambda. The shared pointer lets the copies draw from one
  // engine instead of each repeating the same sequence.
  auto engine = std::make_shared<std::mt19937>(
      static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return [engine] { return static_cast<std::uint8_t>((*engine)() & 0xFF); };
}

HelpSource ScanHelp(const std::vector<std::string>& lines, const std::string& source_name,
                    std::vector<std::string>* warnings) {
  if (lines.empty()) throw HelpSourceError("Error in " + source_name + ": the help source is empty");
  // Only the lines up to END_HELPFILE are the source's; notes after it may
  // be as long as they like.
  auto checked = [&](std::size_t i) -> const std::string& {
    if (lines[i].size() > kMaxSourceLine)
      Fail(source_name, static_cast<int>(i + 1), "the line is longer than 255 characters");
    return lines[i];
  };

  HelpSource src;
  src.output_name = checked(0);
  if (src.output_name.empty()) Fail(source_name, 1, "line 1 must name the compiled help file");

  std::size_t i = 1;
  // Each round starts where a topic's name may stand and ends just past that topic's "_stop".
  for (;;) {
    while (i < lines.size() && lines[i].empty()) ++i;
    if (i >= lines.size())
      Fail(source_name, static_cast<int>(lines.size()), "the help source ends without END_HELPFILE");
    if (lines[i] == "END_HELPFILE") break;
    // Tested before the name is stored, so topic 201 passes and a 202nd is refused at its own
    // line.
    if (src.topics.size() == kMaxTopics)
      Fail(source_name, static_cast<int>(i + 1), "more than " + std::to_string(kMaxTopics) + " topics");

    SourceTopic topic;
    topic.name = checked(i);
    topic.line = static_cast<int>(i + 1);
    for (++i; i < lines.size() && lines[i] != "_stop"; ++i) {
      const int n = static_cast<int>(i + 1);
      if (lines[i] == "END_HELPFILE")
        Fail(source_name, n,
             "topic " + Quoted(topic.name) + " (line " + std::to_string(topic.line) + ") has no _stop line");
      if (topic.text.size() == kPageLines)
        Fail(source_name, n, "topic " + Quoted(topic.name) + " has more than " + std::to_string(kPageLines) + " lines");
      std::string text = checked(i);
      if (text.size() > kLineLength) {
        warnings->push_back("Warning in " + Where(source_name, n) + "only the first 60 characters are kept");
        // The cut comes before codes and links are examined, so link_count agrees with what
        // BuildPages later finds in the same shortened text.
        text.resize(kLineLength);
      }
      for (const std::string& code : UnknownCodes(text))
        warnings->push_back("Warning in " + Where(source_name, n) + Quoted(code) +
                            " is no help code and is dropped; a ^ itself is written ^^");
      int shown = 0;
      WalkLine(text, &shown);
      // Goes by the count from WalkLine and not by text.size(), since codes take room in the
      // source line but none in the window.
      if (shown > kPaneWidth)
        warnings->push_back("Warning in " + Where(source_name, n) + "the line shows " + std::to_string(shown) +
                            " characters; the help window shows " + std::to_string(kPaneWidth));
      topic.link_count += CountLinks(text);
      topic.text.push_back(std::move(text));
      topic.text_lines.push_back(n);
    }
    if (i >= lines.size()) Fail(source_name, topic.line, "topic " + Quoted(topic.name) + " has no _stop line");
    if (topic.link_count > kMaxLinks)
      Fail(source_name, topic.line,
           "topic " + Quoted(topic.name) + " has " + std::to_string(topic.link_count) + " links; a page holds " +
               std::to_string(kMaxLinks));
    // Compares full names with all earlier topics, so a third use of a name adds two warnings.
    for (const auto& earlier : src.topics)
      if (earlier.name == topic.name)
        warnings->push_back("Warning in " + Where(source_name, topic.line) + "topic " + Quoted(topic.name) +
                            " is named twice; links go to the first");
    src.topics.push_back(std::move(topic));
    ++i;  // past "_stop"
  }
  return src;
}

std::vector<HelpPage> BuildPages(const HelpSource& source, const KeySource& keys, const std::string& source_name,
                                 std::vector<std::string>* warnings, crt::Console* progress) {
  // Names as links see them: cut to 20 characters.
  std::vector<std::string> names;
  for (const auto& t : source.topics) names.push_back(t.name.substr(0, kNameLength));

  std::vector<HelpPage> pages;
  for (const auto& topic : source.topics) {
    if (progress) {
      std::string shown = "Topic: " + topic.name;
      if (topic.name.size() < kTitlePad) shown += std::string(kTitlePad - topic.name.size(), ' ');
      progress->Progress(shown);
    }
    HelpPage page;
    std::string title = topic.name;
    // "Index" is padded with 8 spaces to 13 characters; a name of 27 characters is cut to its
    // first 15.
    if (title.size() < kTitlePad) title.resize(kTitlePad, ' ');
    page.title = title.substr(0, kTitleLength);
    page.reserved = 0;
    // Drawn once per topic in source order, so a stateful key source gives the first topic its
    // first key.
    page.key = keys();
    // page.lines has kPageLines slots. The index stays inside them because ScanHelp refuses a
    // topic with more lines.
    for (std::size_t i = 0; i < topic.text.size(); ++i) page.lines[i] = topic.text[i];
    page.link_count = static_cast<std::uint8_t>(topic.link_count);

    // Link k gets target byte k, 0 when its text names no topic, so one
    // unknown link does not move the targets of the links after it.
    int k = 0;
    for (std::size_t i = 0; i < topic.text.size(); ++i) {
      for (const auto& text : LinkTexts(topic.text[i])) {
        std::uint8_t target = 0;
        for (std::size_t n = 0; n < names.size(); ++n) {
          // The link text itself is not cut, so a full name of 27 characters cannot equal its
          // 20-character entry. The first match wins, which sends links to a repeated name to the
          // earliest topic.
          if (names[n] == text) {
            // Topic numbers start at 1, which leaves 0 free for "no target"; with at most 201
            // topics the number fits a byte.
            target = static_cast<std::uint8_t>(n + 1);
            break;
          }
        }
        if (target == 0) {
          std::string why = "topic " + Quoted(topic.name) + ": unknown link target " + Quoted(text);
          for (const auto& t : source.topics)
            if (t.name == text && t.name.size() > kNameLength)
              why += " (names longer than 20 characters cannot be link targets)";
          warnings->push_back("Warning in " + Where(source_name, topic.text_lines[i]) + why);
        }
        // k stays below kMaxLinks because ScanHelp refuses topics with more links. This relies on
        // CountLinks and LinkTexts agreeing on what a link is.
        page.targets[static_cast<std::size_t>(k++)] = target;
      }
    }
    pages.push_back(std::move(page));
  }
  if (progress) progress->EndProgress();
  return pages;
}

std::string CompileHelp(const std::string& source_path, const KeySource& keys, crt::Console& out) {
  std::FILE* f = dos::OpenFile(source_path, "rb");
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // fread returns 0 both at the end and on an error. The error flag tells them apart and must be
  // read before fclose ends the stream.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw dos::IoError(dos::kDiskReadError, source_path);

  std::vector<std::string> warnings;
  out.WriteLn("Scanning helpfile...");
  const HelpSource source = ScanHelp(dos::SplitLines(text), source_path, &warnings);
  // Must come before the output is opened, while the source is still untouched.
  if (SameFile(source.output_name, source_path))
    Fail(source_path, 1,
         "the compiled help file " + Quoted(source.output_name) + " would overwrite the help source itself");
  out.WriteLn("Compiling helpfile...");
  const std::vector<HelpPage> pages = BuildPages(source, keys, source_path, &warnings, &out);
  out.WriteLn();

  // A failure halfway (a full disk) must not leave half a help file where
  // a whole one was.
  dos::ReplacingFile file(dos::HostPath(source.output_name));
  for (const auto& page : pages) {
    const Record record = EncodePage(page);
    file.Write(record.data(), record.size());
  }
  // Reached when all records have been written; an exception in the loop skips it.
  file.Commit();
  // If anything above throws, the collected warnings are not printed.
  for (const auto& w : warnings) out.WriteLn(w);
  return source.output_name;
}

}  // namespace help
