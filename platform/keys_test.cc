/*
 * Feeds terminal byte strings to the key decoder and compares the results with BIOS-style keys,
 * which are either characters or extended scan codes. The table test passes whole strings to
 * DecodeAll, while the later tests call Decode and DecodePasted for a single step that reports a
 * status, a key and a count of bytes used. Together the step tests fix what a read loop depends
 * on: an unfinished sequence gives kNeedMore while final is false, and with final true the same
 * bytes must yield a key.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace keys {
namespace {

struct DecodeCase {
  const char* name;
  // A std::string rather than a char pointer because the NUL row holds a zero byte and has to give
  // its length of 2.
  std::string input;
  // The keys expected, in order; a sequence that yields no key, such as ESC [299~, has no entry
  // here.
  std::vector<Key> keys;
};

// In the modified sequences the number after the semicolon picks the code: for F1, 2 is Shift
// (0x54), 3 is Alt (0x68) and 5 is Ctrl (0x5E). The Alt rows split their literals because a hex
// escape takes in every hex digit that follows, so "\x1bA" would be read as one escape.
TEST(KeyDecoder, TurnsTerminalSequencesIntoBiosKeys) {
  const DecodeCase kCases[] = {
      {"plain letters", "aZ", {Char('a'), Char('Z')}},
      {"enter as CR and as LF", "\r\n", {Char(13), Char(13)}},
      {"DEL byte is Backspace", "\x7f", {Char(8)}},
      {"tab", "\t", {Char(9)}},
      {"lone escape", "\x1b", {Char(27)}},
      {"F1 to F4 in SS3 form",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {Extended(0x3B), Extended(0x3C), Extended(0x3D), Extended(0x3E)}},
      {"F5 to F10",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {Extended(0x3F), Extended(0x40), Extended(0x41), Extended(0x42), Extended(0x43), Extended(0x44)}},
      {"F1 to F5 of the Linux console", "\x1b[[A\x1b[[E", {Extended(0x3B), Extended(0x3F)}},
      {"F1 in tilde form", "\x1b[11~", {Extended(0x3B)}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Extended(0x48), Extended(0x50), Extended(0x4D), Extended(0x4B)}},
      {"arrows in application mode", "\x1bOA\x1bOD", {Extended(0x48), Extended(0x4B)}},
      {"home and end three ways",
       "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1b[8~",
       {Extended(0x47), Extended(0x4F), Extended(0x47), Extended(0x4F), Extended(0x47), Extended(0x4F)}},
      {"insert delete page keys",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {Extended(0x52), Extended(0x53), Extended(0x49), Extended(0x51)}},
      {"shift tab", "\x1b[Z", {Extended(0x0F)}},
      {"ctrl arrows", "\x1b[1;5C\x1b[1;5D", {Extended(0x74), Extended(0x73)}},
      {"ctrl home end page",
       "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {Extended(0x77), Extended(0x75), Extended(0x84), Extended(0x76)}},
      {"shift with the cursor keys",
       "\x1b[1;2A\x1b[1;2B\x1b[1;2C\x1b[1;2D\x1b[1;2H\x1b[1;2F\x1b[5;2~\x1b[6;2~",
       {Extended(kShiftUp), Extended(kShiftDown), Extended(kShiftRight), Extended(kShiftLeft), Extended(kShiftHome),
        Extended(kShiftEnd), Extended(kShiftPgUp), Extended(kShiftPgDn)}},
      {"shift arrows as rxvt sends them", "\x1b[a\x1b[d", {Extended(kShiftUp), Extended(kShiftLeft)}},
      {"a bracketed paste is text: line breaks, Esc and control keys as they are",
       "\x1b[200~a\r\n\x1b[A\x1a\x7f\x1b[201~\r",
       {Extended(kPasteStart), Char('a'), Char('\r'), Char('\n'), Char(27), Char('['), Char('A'), Char(26), Char(127),
        Extended(kPasteEnd), Char(13)}},
      {"shift, ctrl, alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {Extended(0x54), Extended(0x5E), Extended(0x68)}},
      {"shift F10 and alt F10", "\x1b[21;2~\x1b[21;3~", {Extended(0x5D), Extended(0x71)}},
      {"alt letters",
       "\x1bx\x1b"
       "A",
       {Extended(0x2D), Extended(0x1E)}},
      {"alt digits",
       "\x1b"
       "1\x1b"
       "0",
       {Extended(0x78), Extended(0x81)}},
      {"escape twice", "\x1b\x1b", {Char(27), Char(27)}},
      {"unknown sequence is dropped whole", "\x1b[299~x", {Char('x')}},
      {"ctrl letters stay characters", "\x01\x1a", {Char(1), Char(26)}},
      {"NUL is no key", std::string("\0a", 2), {Char('a')}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.keys, Decoder::DecodeAll(c.input));
  }
}

// Zero is the answer for a code that is not a shifted key, whether a plain cursor key or a paste
// mark.
TEST(KeyDecoder, ShiftCodesGiveBackTheirPlainKeys) {
  EXPECT_EQ(UnshiftedScan(kShiftUp), kUp);
  EXPECT_EQ(UnshiftedScan(kShiftPgDn), kPgDn);
  EXPECT_EQ(UnshiftedScan(kUp), 0);
  EXPECT_EQ(UnshiftedScan(kPasteStart), 0);
}

// The end of a paste cut between two reads is waited for; an Esc in the
// pasted text is not.
TEST(KeyDecoder, PasteWaitsOnlyForItsEnd) {
  Key key;
  std::size_t used = 0;
  // Each part is the beginning of the end mark ESC [201~, so none can be called text until more
  // bytes come or final is true.
  for (const char* part : {"\x1b", "\x1b[", "\x1b[20", "\x1b[201"}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(Decoder::DecodePasted(part, false, &key, &used), Decoder::Status::kNeedMore);
  }
  // The six bytes of the end mark are used and the z stays for the next call.
  EXPECT_EQ(Decoder::DecodePasted("\x1b[201~z", false, &key, &used), Decoder::Status::kKey);
  EXPECT_EQ(key, Extended(kPasteEnd));
  EXPECT_EQ(used, 6u);
  // No end mark has x as its second byte, so Esc comes out at once as text. Outside a paste the
  // same two bytes are Alt+X, 0x2D in the table above.
  EXPECT_EQ(Decoder::DecodePasted("\x1bx", false, &key, &used), Decoder::Status::kKey);
  EXPECT_EQ(key, Char(27));
  EXPECT_EQ(Decoder::DecodePasted("\x1b", true, &key, &used), Decoder::Status::kKey);
  EXPECT_EQ(key, Char(27));
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  Key key;
  std::size_t used = 0;
  // Each part could still grow into a longer sequence, and even a lone Esc may be the start of
  // one.
  for (const char* part : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[2"}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(Decoder::Status::kNeedMore, Decoder::Decode(part, /*final=*/false, &key, &used));
  }
  // Once the wait is over, a cut sequence is Alt with its second byte.
  ASSERT_EQ(Decoder::Status::kKey, Decoder::Decode("\x1b[", /*final=*/true, &key, &used));
  EXPECT_EQ(Char(27), key);  // "[" has no Alt code
  // Only Esc is used up, so the "[" remains to be decoded as a key of its own.
  EXPECT_EQ(1u, used);
  ASSERT_EQ(Decoder::Status::kKey, Decoder::Decode("\x1bO", /*final=*/true, &key, &used));
  EXPECT_EQ(Extended(0x18), key);  // Alt+O
  EXPECT_EQ(2u, used);
}

TEST(KeyDecoder, TakesOneKeyFromTheFront) {
  Key key;
  std::size_t used = 0;
  // Two complete arrows are waiting, but one call takes only the first: ESC [ A is 3 bytes.
  ASSERT_EQ(Decoder::Status::kKey, Decoder::Decode("\x1b[A\x1b[B", false, &key, &used));
  EXPECT_EQ(Extended(0x48), key);
  EXPECT_EQ(3u, used);
}

}  // namespace
}  // namespace keys
