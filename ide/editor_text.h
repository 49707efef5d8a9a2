// Characters of the edited text, and what colour each one is shown in.
//
// A line is held as the bytes of its file. A text that is valid UTF-8 is
// edited as UTF-8: each character, however many bytes long, is one column.
// A text that is not (an old file in code page 437) is edited byte by byte,
// each byte one character, and written back as it came.
#ifndef VEXEL_IDE_EDITOR_TEXT_H
#define VEXEL_IDE_EDITOR_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ide {

// Bytes of the whole UTF-8 character at `at` (1 for a byte that starts
// none, and always 1 when !utf8).
std::size_t CharBytes(std::string_view text, std::size_t at, bool utf8);

// Characters, and so columns, of `text`.
int Columns(std::string_view text, bool utf8);

// Byte offset of the character at 0-based column `column`; text.size()
// for a column at or past the end.
std::size_t ByteOffset(std::string_view text, int column, bool utf8);

// The characters of columns `first` to `first + count - 1` (those that
// exist).
std::string_view ColumnRange(std::string_view text, int first, int count, bool utf8);

bool IsUtf8(std::string_view text);

// The code point of the UTF-8 character at `at` (the byte itself for a
// byte that starts none).
char32_t CodePoint(std::string_view text, std::size_t at);

// Code page 437's code for `c`, or -1 when it has none.
int Cp437Code(char32_t c);

// `text` with every byte that starts no UTF-8 character read as code page
// 437 (so valid UTF-8 stays as it is).
std::string AsUtf8(std::string_view text);

// Bytes of a byte string that is not UTF-8 read as code page 437, written
// as UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// What a character is for its colour.
enum class Syntax : std::uint8_t { kText, kKeyword, kComment, kString };

// The comment a line ends inside of, which the next line starts in: none,
// { }, or (* *).
enum class OpenComment : std::uint8_t { kNone, kBrace, kParen };

// The syntax of every column of `line`, starting inside `open`; `open`
// becomes what the next line starts in.
std::vector<Syntax> Highlight(std::string_view line, bool utf8, OpenComment& open);

// Only the comment state `line` leaves for the next one.
OpenComment CommentAfter(std::string_view line, OpenComment open);

}  // namespace ide

#endif
