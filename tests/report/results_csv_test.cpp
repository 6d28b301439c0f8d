// CSV rows of the results files: reals that read back exactly, quoting of
// text, and a row that does not fit its line.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report/results_csv.h"

namespace quarling {
namespace {

std::string Real(float v) {
  char buf[48];
  const size_t n = FormatCsvReal(v, buf, sizeof buf);
  return std::string(buf, n);
}

TEST(CsvReal, ReadsBackTheStoredFloatExactly) {
  const float values[] = {0.1f,       1.0f / 3.0f, 2776.91089f,  -7.8920375e-06f, 0.1780944f,
                          16777216.f, 1.0e30f,     -3.4e38f,     FLT_MIN,         1.0e-45f,
                          FLT_MAX,    4000.0f,     -465.784119f, 0.999999940f};
  for (float v : values) {
    const std::string text = Real(v);
    const float back = std::strtof(text.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    EXPECT_EQ(text.find(','), std::string::npos) << text;
  }
}

TEST(CsvReal, PlainFiguresAndValuesThatAreNotFinite) {
  EXPECT_EQ(Real(0.0f), "0");
  EXPECT_EQ(Real(-0.0f), "-0");
  EXPECT_EQ(Real(4000.0f), "4000");
  EXPECT_EQ(Real(0.5f), "0.5");
  EXPECT_EQ(Real(0.1f), "0.100000001");
  EXPECT_EQ(Real(1.0e30f), "1.00000002e+30");
  EXPECT_EQ(Real(NAN), "nan");
  EXPECT_EQ(Real(INFINITY), "inf");
  EXPECT_EQ(Real(-INFINITY), "-inf");
}

TEST(CsvLine, FieldsSeparatedByCommasAndTextQuotedOnlyWhenNeeded) {
  CsvLine row;
  row.Int(12).Real(0.5f).Text("PROD1").Text("A,B").Text("Q\"X").Int(-3);
  ASSERT_TRUE(row.End());
  EXPECT_EQ(std::string(row.Data(), row.Length()), "12,0.5,PROD1,\"A,B\",\"Q\"\"X\",-3\n");
  row.Clear();
  row.Text("").Text("").End();
  EXPECT_EQ(std::string(row.Data(), row.Length()), ",\n");
}

// Text that a spreadsheet would evaluate as a formula is quoted and led by an
// apostrophe; numbers, negative ones included, stay as they are.
TEST(CsvLine, TextThatStartsLikeAFormulaIsQuotedAsText) {
  const struct {
    const char* text;
    const char* cell;
  } cases[] = {
      {"=1+1", "\"'=1+1\""}, {"+W1", "\"'+W1\""}, {"-W1", "\"'-W1\""}, {"@SUM", "\"'@SUM\""},
      {"\tW", "\"'\tW\""},  {"=A\"B", "\"'=A\"\"B\""}, {"W-1", "W-1"},           {"W=1", "W=1"},
  };
  for (const auto& c : cases) {
    CsvLine row;
    row.Text(c.text).Int(-5).Real(-0.5f);
    ASSERT_TRUE(row.End());
    EXPECT_EQ(std::string(row.Data(), row.Length()), std::string(c.cell) + ",-5,-0.5\n") << c.text;
  }
}

TEST(CsvLine, ARowLongerThanTheLineIsCutAndReported) {
  CsvLine row;
  for (int n = 0; n < 200; ++n) row.Real(-1.23456789e-30f);
  EXPECT_FALSE(row.End());
  EXPECT_LT(row.Length(), CsvLine::kCapacity);
  row.Clear();
  row.Int(1);
  EXPECT_TRUE(row.End());
  EXPECT_EQ(std::string(row.Data(), row.Length()), "1\n");
}

}  // namespace
}  // namespace quarling
