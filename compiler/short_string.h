// Fixed-capacity texts.
//
// The compiler's texts have fixed capacities (a statement holds 255
// characters, a variable name 40, a data text 80). A ShortString<N> keeps at
// most N characters and cuts a longer value when it is assigned, so no table
// entry can grow past its field.
#ifndef VEXEL_COMPILER_SHORT_STRING_H
#define VEXEL_COMPILER_SHORT_STRING_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vexelpas {

template <std::size_t N>
class ShortString {
 public:
  static constexpr std::size_t kCapacity = N;

  ShortString() = default;
  ShortString(std::string_view text) : text_(text.substr(0, N)) {}
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}
  ShortString(const char* text) : ShortString(std::string_view(text)) {}

  ShortString& operator=(std::string_view text) {
    text_.assign(text.substr(0, N));
    return *this;
  }
  ShortString& operator=(const std::string& text) { return *this = std::string_view(text); }
  ShortString& operator=(const char* text) { return *this = std::string_view(text); }

  // Appends as far as the capacity allows; the rest is dropped.
  ShortString& operator+=(std::string_view text) {
    if (text_.size() < N) text_.append(text.substr(0, N - text_.size()));
    return *this;
  }
  ShortString& operator+=(char ch) {
    if (text_.size() < N) text_.push_back(ch);
    return *this;
  }

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  bool full() const { return text_.size() >= N; }
  void clear() { text_.clear(); }
  char operator[](std::size_t i) const { return text_[i]; }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const std::string& b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const char* b) { return a.text_ == b; }
  friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
};

// The compiler's general text: a statement, a line, a label.
using Text = ShortString<255>;

}  // namespace vexelpas

#endif
