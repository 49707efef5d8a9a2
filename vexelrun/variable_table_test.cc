/*
 * Tables written out as text are given to ReadVariableTable. One test checks well-formed types
 * through the names that TypeName gives them, and the other checks that a single fault anywhere
 * refuses the table and leaves the map empty.
 */
#include "vexelrun/variable_table.h"

#include <gtest/gtest.h>

namespace vexelrun {
namespace {

TEST(VariableTable, TypesAsTheReportNamesThem) {
  std::map<std::string, PascalType> vars;
  ASSERT_TRUE(
      ReadVariableTable("vexelpas variables 1\n"
                        "d3_ 2 integer\nq 4 pointer longint\ns 11 string 10\n"
                        "a 36 array 1 3 integer array 97 99 char real\n"
                        "e 6 array 0 2 enum color 3 red green blue boolean\n"
                        "m 2 range 1 2 enum color 3 red green blue\n"
                        "rec 6 record 6 2 f 0 longint h 4 array 1 2 integer char\n"
                        "ps 40 array 1 4 integer record 8 3 x 0 integer y 4 integer c 6 char\n",
                        vars));
  // The names show what the reader folds together. The two nested arrays of a become one with two
  // bounds, and 97 and 99 with a char index print as 'a' and 'c'. The range of m disappears and
  // leaves its enumeration, color.
  const std::pair<const char*, const char*> kWant[] = {{"d3_", "integer"},
                                                       {"q", "pointer"},
                                                       {"s", "string"},
                                                       {"a", "array[1..3,'a'..'c'] of real"},
                                                       {"e", "array[red..blue] of boolean"},
                                                       {"m", "color"},
                                                       {"rec", "record"},
                                                       {"ps", "array[1..4] of record"}};
  for (const auto& [label, type] : kWant) {
    SCOPED_TRACE(label);
    // The assertion keeps vars.at from throwing when a label is missing.
    ASSERT_EQ(1u, vars.count(label));
    EXPECT_EQ(type, TypeName(vars.at(label)));
  }
  // TypeName prints only "record" for ps and rec, so size and offsets are checked directly. The 8
  // is the size of one element of ps, not of the whole array.
  EXPECT_EQ(8u, vars.at("ps").record_size);
  EXPECT_EQ(4u, vars.at("rec").fields[1].offset);
}

TEST(VariableTable, ADamagedTableIsRefusedWhole) {
  // Apart from the missing and the wrong heading, each text breaks one rule: no final line feed, a
  // label given twice, a number that is not digits, 3 names announced but 2 given, an upper bound
  // below the lower, a word left over, an unknown type word, and a bound of 5 for an enumeration
  // of 2 names.
  for (const char* text :
       {"", "vexelpas variables 2\n", "vexelpas variables 1\na 2 integer",
        "vexelpas variables 1\na 2 integer\na 2 word\n", "vexelpas variables 1\na x integer\n",
        "vexelpas variables 1\na 2 enum c 3 x y\n", "vexelpas variables 1\na 2 array 2 1 integer char\n",
        "vexelpas variables 1\na 2 integer extra\n", "vexelpas variables 1\na 2 nothing\n",
        "vexelpas variables 1\na 2 array 0 5 enum c 2 x y char\n"}) {
    SCOPED_TRACE(text);
    std::map<std::string, PascalType> vars;
    EXPECT_FALSE(ReadVariableTable(text, vars));
    // In the case with a given twice, the first line was already stored, so this shows that the
    // map is cleared on failure.
    EXPECT_TRUE(vars.empty());
  }
}

}  // namespace
}  // namespace vexelrun
