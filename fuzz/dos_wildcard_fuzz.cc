// Wildcard matching of list-file lines against directory entries: input is
// a pattern, a line break and a name. Beyond not crashing, the matcher must
// keep two promises: "*.*" finds every name, and a name without wildcards
// finds itself in any case.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dos_find.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string pattern = input.substr(0, newline);
  const std::string name = newline == std::string::npos ? std::string() : input.substr(newline + 1);
  (void)dos::MatchesWildcard(pattern, name);
  (void)dos::HasWildcards(pattern);
  if (!dos::MatchesWildcard("*.*", name)) std::abort();
  if (name.find_first_of("*?") == std::string::npos) {
    std::string upper = name;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (!dos::MatchesWildcard(name, name) || !dos::MatchesWildcard(upper, name)) std::abort();
  }
  return 0;
}
