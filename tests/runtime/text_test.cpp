#include <gtest/gtest.h>

#include <string>

#include "runtime/text.h"

using namespace std::string_literals;

// Stored texts come padded with blanks, or with NULs from some writers; both count as padding,
// leading blanks only for alltrim, and inner blanks never.
TEST(TableText, TrimsPadsAndCuts) {
  struct Case {
    std::string in, rtrim, alltrim;
  };
  const Case cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"ab  ", "ab", "ab"},
      {"  a b  ", "  a b", "a b"},
      {"ab\0\0"s, "ab", "ab"},
      {"ab \0 \0"s, "ab", "ab"},
      {"\0ab"s, "\0ab"s, "\0ab"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runtime::rtrim(c.in), c.rtrim) << '[' << c.in << ']';
    EXPECT_EQ(runtime::alltrim(c.in), c.alltrim) << '[' << c.in << ']';
  }
  EXPECT_EQ(runtime::padTo("ab", 4), "ab  ");
  EXPECT_EQ(runtime::padTo("abcdef", 4), "abcd");
  EXPECT_EQ(runtime::cutTo("abcdef", 4), "abcd");
  EXPECT_EQ(runtime::cutTo("ab", 4), "ab");
  EXPECT_TRUE(runtime::isBlank(""));
  EXPECT_TRUE(runtime::isBlank("   "));
  EXPECT_FALSE(runtime::isBlank(" \0"s));
}
