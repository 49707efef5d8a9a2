#include "platform/dos_find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos.h"

namespace dos {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Base and extension, split at the last dot. "." and ".." have no extension
// of their own; a name like ".profile" has an empty base.
std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
  if (name == "." || name == "..") return {name, {}};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// One half of a name against one half of a pattern. match[j] says whether
// the first i pattern characters match the first j name characters; the
// table is one row, rebuilt per pattern character.
bool MatchHalf(std::string_view pattern, std::string_view text) {
  std::vector<char> match(text.size() + 1, 0);
  match[0] = 1;
  for (const char p : pattern) {
    std::vector<char> next(text.size() + 1, 0);
    for (std::size_t j = 0; j <= text.size(); ++j) {
      if (p == '*') {
        next[j] = match[j] || (j > 0 && next[j - 1]);
      } else if (j > 0 && (p == '?' || Upper(p) == Upper(text[j - 1]))) {
        next[j] = match[j - 1];
      }
    }
    // A "?" may also stand for nothing once the name half has ended.
    if (p == '?') next[text.size()] = next[text.size()] || match[text.size()];
    match.swap(next);
  }
  return match[text.size()] != 0;
}

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

}  // namespace

std::optional<FileId> IdentifyFile(const std::string& host_path) {
  struct stat st;
  if (::stat(host_path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  const auto [pattern_base, pattern_ext] = SplitName(pattern);
  const auto [name_base, name_ext] = SplitName(name);
  return MatchHalf(pattern_base, name_base) && MatchHalf(pattern_ext, name_ext);
}

bool HasWildcards(std::string_view dos_path) {
  const std::size_t sep = LastSeparator(dos_path);
  const std::string_view last = sep == std::string_view::npos ? dos_path : dos_path.substr(sep + 1);
  return last.find_first_of("*?") != std::string_view::npos;
}

std::vector<SearchRec> FindFiles(std::string_view dos_pattern) {
  const std::size_t sep = LastSeparator(dos_pattern);
  const std::string_view dir_part = sep == std::string_view::npos ? std::string_view() : dos_pattern.substr(0, sep + 1);
  const std::string_view pattern = dos_pattern.substr(dir_part.size());

  std::string dir = dir_part.empty() ? std::string() : HostPath(dir_part);
  std::vector<SearchRec> found;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return found;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  while (const dirent* e = ::readdir(d)) {
    if (!MatchesWildcard(pattern, e->d_name)) continue;
    SearchRec rec;
    rec.name = e->d_name;
    rec.host_path = dir + rec.name;
    struct stat st;
    if (::stat(rec.host_path.c_str(), &st) == 0) {
      rec.regular = S_ISREG(st.st_mode);
      rec.directory = S_ISDIR(st.st_mode);
      if (rec.regular) rec.size = static_cast<std::uint64_t>(st.st_size);
      rec.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    found.push_back(std::move(rec));
  }
  ::closedir(d);
  std::sort(found.begin(), found.end(), [](const SearchRec& a, const SearchRec& b) {
    std::string ua(a.name), ub(b.name);
    std::transform(ua.begin(), ua.end(), ua.begin(), Upper);
    std::transform(ub.begin(), ub.end(), ub.begin(), Upper);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return found;
}

}  // namespace dos
