// The POINTS outline format of the shaped windows: counts with and without
// the final CR LF, the capacity, and every kind of line it refuses, with a
// reason that names the line.
#include "platform/Points_Outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `count` numbers 0, 1, 2 ... as a POINTS text.
std::string Numbers_Text(int count, bool final_crlf) {
  std::string text;
  // Lines are joined by CR LF: count 3 without the final CR LF gives "0\r\n1\r\n2".
  for (int i = 0; i < count; ++i) text += (i ? "\r\n" : "") + std::to_string(i);
  return final_crlf ? text + "\r\n" : text;
}

TEST(Points_Outline, Counts_Lines_With_And_Without_The_Final_Crlf) {
  struct Case {
    const char* Name;
    int Count;
    bool Final_Crlf;
  };
  const Case cases[] = {
      {"TV-out outline, final CR LF", 135, true},
      {"window outline, no final CR LF", 410, false},
      {"one point", 1, false},
      {"the capacity", Outline_Capacity, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string why;
    auto numbers = Parse_Points_Text(Numbers_Text(c.Count, c.Final_Crlf), &why);
    ASSERT_TRUE(numbers) << why;
    ASSERT_EQ(numbers->size(), static_cast<size_t>(c.Count));
    // The last number being Count - 1 shows that no line was dropped or merged.
    EXPECT_EQ(numbers->back(), c.Count - 1);
  }
  auto signs = Parse_Points_Text("-7\r\n0\r\n2147483647\r\n-2147483648");
  ASSERT_TRUE(signs);
  // The minimum is written as -2147483647 - 1 so that it stays an int; 2147483648 alone is not an
  // int literal.
  EXPECT_EQ(*signs, (std::vector<int32_t>{-7, 0, 2147483647, -2147483647 - 1}));
}

TEST(Points_Outline, Refuses_What_Is_Not_One_Number_Per_Line_Naming_The_Line) {
  struct Case {
    const char* Name;
    std::string Text;
    const char* Reason;
  };
  // Reasons are matched as substrings, so a prefix such as "is not" is enough; lines count from 1,
  // and a second final CR LF makes a blank third line.
  const Case cases[] = {
      {"empty", "", "no points"},
      {"blank line", "1\r\n\r\n3", "line 2 \"\" is blank"},
      {"two final CR LF", "1\r\n2\r\n\r\n", "line 3 \"\" is blank"},
      {"not a number", "1\r\nabc\r\n3", "line 2 \"abc\" is not a whole number"},
      {"a space", "1\r\n 2", "line 2 \" 2\" is not"},
      {"plus sign", "+2", "line 1 \"+2\" is not"},
      {"lone minus", "-", "line 1 \"-\" is not"},
      {"beyond 32 bits", "2147483648", "line 1 \"2147483648\" is not a whole number of 32 bits"},
      {"LF without CR", "1\n2", "line 1 \"1\\x0a2\" is not"},
      {"more than the capacity", Numbers_Text(Outline_Capacity + 1, false), "more than 5001 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string why;
    // Only CR LF separates lines, so "1\n2" is a single line, and its reason shows the LF as \x0a.
    EXPECT_FALSE(Parse_Points_Text(c.Text, &why));
    EXPECT_NE(why.find(c.Reason), std::string::npos) << why;
  }
}

TEST(Points_Outline, Pairs_X_And_Y_Lines_And_Refuses_Lists_Of_Different_Lengths) {
  std::string why;
  auto outline = Parse_Outline("48\r\n49\r\n43\r\n", "238\r\n237\r\n236\r\n", &why);
  ASSERT_TRUE(outline) << why;
  EXPECT_EQ(*outline, (std::vector<Outline_Point>{{48, 238}, {49, 237}, {43, 236}}));

  EXPECT_FALSE(Parse_Outline("1\r\n2", "1\r\n2\r\n3", &why));
  EXPECT_EQ(why, "the x list has 2 points, the y list 3");
  EXPECT_FALSE(Parse_Outline("1\r\nx", "1\r\n2", &why));
  // rfind at position 0 tests for a prefix: an error in one list is reported with that list's name
  // in front.
  EXPECT_EQ(why.rfind("x list: line 2", 0), 0u) << why;
  // An empty y list is reported as having no points, not as a length mismatch.
  EXPECT_FALSE(Parse_Outline("1", "", &why));
  EXPECT_EQ(why, "y list: no points");
}

}  // namespace
