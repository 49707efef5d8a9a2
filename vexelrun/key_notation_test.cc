/*
 * Checks the key notation and the terminal mapping with tables of inputs and expected results. The
 * expected codes are mostly plain numbers rather than the TIOS_KEY constants, so a changed
 * constant makes a case fail.
 */
#include "vexelrun/key_notation.h"

#include <gtest/gtest.h>

namespace vexelrun {
namespace {

TEST(KeyText, CharactersNamesAndCodes) {
  struct Case {
    const char* text;
    std::vector<std::uint16_t> keys;
  } cases[] = {
      {"", {}},
      {"ab 1", {'a', 'b', ' ', '1'}},
      {"{Enter}{esc}{BACKSPACE}{clear}", {13, 264, 257, 263}},
      {"{left}{up}{right}{down}", {337, 338, 340, 344}},
      {"{f1}{F8}{space}", {268, 275, ' '}},
      {"{{x}", {'{', 'x', '}'}},
      {"}", {'}'}},
      {"a\nb\r\nc\r", {'a', 13, 'b', 13, 'c', 13}},
      {"{300}{1}{65535}", {300, 1, 65535}},
  };
  for (const Case& c : cases) {
    KeyText parsed = ParseKeyText(c.text);
    ASSERT_TRUE(parsed.ok) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.keys, c.keys) << c.text;
  }
}

TEST(KeyText, RefusesWhatIsNoKey) {
  struct Case {
    const char* text;
    const char* error_part;
  } cases[] = {
      {"ab{foo}", "unknown key name {foo}"}, {"{}", "unknown key name {}"},
      {"{0}", "unknown key name {0}"},       {"{65536}", "unknown key name {65536}"},
      {"{f9}", "unknown key name {f9}"},     {"x{enter", "\"{\" without \"}\" at character 2"},
      {"a\tb", "character 9 at 2"},          {"\xc3\xa9", "character 195 at 1"},
  };
  // Only a part of each message is compared, which leaves its wording free around the name or
  // position.
  for (const Case& c : cases) {
    KeyText parsed = ParseKeyText(c.text);
    EXPECT_FALSE(parsed.ok) << c.text;
    EXPECT_NE(parsed.error.find(c.error_part), std::string::npos) << c.text << ": " << parsed.error;
  }
}

TEST(CalculatorKey, TerminalKeysBecomeCalculatorKeys) {
  struct Case {
    keys::Key key;
    std::optional<std::uint16_t> code;
  } cases[] = {
      {keys::Char('a'), 'a'},
      {keys::Char('~'), '~'},
      {keys::Char(keys::kEnter), 13},
      {keys::Char(127), 257},
      {keys::Char(keys::kBackspace), 257},
      {keys::Char(keys::kEsc), 264},
      {keys::Extended(keys::kLeft), 337},
      {keys::Extended(keys::kDown), 344},
      {keys::Extended(keys::kF1), 268},
      {keys::Extended(keys::kF1 + 7), 275},
      {keys::Extended(keys::kF1 + 8), std::nullopt},
      {keys::Char(1), std::nullopt},
      {keys::Extended(keys::kHome), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CalculatorKey(c.key), c.code) << int(c.key.ch) << "/" << int(c.key.scan);
  }
}

}  // namespace
}  // namespace vexelrun
