#include "deck/listing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarling {
namespace {

struct FixCase {
  float value;
  int width, decimals;
  const char* expected;
};

TEST(ListingFormat, FixedPoint) {
  const FixCase cases[] = {
      {300.0f, 8, 0, "    300."},      // the point is printed also with no decimals
      {0.05f, 5, 4, ".0500"},          // leading zero dropped when one position too wide
      {0.05f, 6, 4, "0.0500"},
      {-0.5f, 4, 2, "-.50"},
      {-0.5f, 5, 2, "-0.50"},
      {-0.001f, 5, 2, "-0.00"},        // a negative value rounding to zero keeps its sign
      {100.0f, 10, 4, "  100.0000"},
      {561.5f, 8, 2, "  561.50"},
      {0.125f, 5, 2, " 0.13"},         // exact tie: away from zero
      {-0.125f, 5, 2, "-0.13"},
      {2.675f, 6, 2, "  2.67"},        // stored value is below 2.675
      {9.999f, 5, 2, "10.00"},         // carry into a new digit
      {12345.0f, 5, 0, "*****"},       // does not fit
      {-1.5f, 3, 1, "***"},
      {1.05f, 10, 5, "   1.05000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Listing::FormatFix(c.value, c.width, c.decimals), c.expected)
        << c.value << " fix(" << c.width << "," << c.decimals << ")";
  }
}

TEST(ListingFormat, Exponent) {
  const FixCase cases[] = {
      {0.0f, 10, 4, "0.0000E+00"},
      {12.34f, 10, 4, "0.1234E+02"},
      {-12.34f, 10, 4, "-.1234E+02"},   // no room for both the sign and the zero
      {-12.34f, 11, 4, "-0.1234E+02"},
      {0.00012345f, 11, 3, "  0.123E-03"},
      {99999.0f, 10, 4, "0.1000E+06"},  // rounding carries into the exponent
      {1.0f, 10, 4, "0.1000E+01"},
      {4.0e-6f, 10, 3, " 0.400E-05"},
      {-12.34f, 9, 4, "*********"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Listing::FormatExp(c.value, c.width, c.decimals), c.expected)
        << c.value << " exp(" << c.width << "," << c.decimals << ")";
  }
}

TEST(ListingFormat, IntegerAndNonFinite) {
  EXPECT_EQ(Listing::FormatInt(13, 5), "   13");
  EXPECT_EQ(Listing::FormatInt(-1234, 5), "-1234");
  EXPECT_EQ(Listing::FormatInt(123456, 5), "*****");
  EXPECT_EQ(Listing::FormatFix(std::numeric_limits<float>::infinity(), 6, 2), "******");
  EXPECT_EQ(Listing::FormatExp(std::numeric_limits<float>::quiet_NaN(), 10, 4), "**********");
}

TEST(ListingLayout, PositionsSlashesAndControlCharacter) {
  std::ostringstream out;
  Listing L(out);
  L.nl().at(30).rep('*', 3).nl().at(30).text("*").at(34).text("*").end();
  L.sp(2).text("SATURATION").end();
  L.text("1").nl().at(24).text("X").end();
  L.nl().nl().end();
  EXPECT_EQ(out.str(),
            " \n"
            "                             ***\n"
            "                             *   *\n"
            "  SATURATION\n"
            "1\n"
            "                       X\n"
            " \n \n \n");
  EXPECT_EQ(L.LinesWritten(), 9);
}

TEST(ListingLayout, CharsPadsAndCuts) {
  std::ostringstream out;
  Listing L(out);
  L.text("*").chars("AB", 4).text("*").chars("ABCDEF", 3).end();
  EXPECT_EQ(out.str(), "*AB  *ABC\n");
}

}  // namespace
}  // namespace quarling
