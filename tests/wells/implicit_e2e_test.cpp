// Implicit pressure-specified wells through the real executable.
//
// tests/decks/implicit_waterflood.dat: a line of five blocks of undersaturated
// oil (Rs 300 SCF/STB above the 1000 psia bubble point) over immobile connate
// water, near 3000 psia; an implicit water injector at I = 1 (BHFP 3500), an
// implicit producer at I = 5 (BHFP 2500) and an implicit producer at I = 3
// whose BHFP of 3200 lies above the reservoir pressure; well report every step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using testing::ReadDeck;

// A field of a listing line by its first and last positions.
std::string Field(const std::string& line, int first, int last) {
  if (line.size() < static_cast<size_t>(last)) return "";
  return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

float Value(const std::string& line, int first, int last) {
  return std::stof(Field(line, first, last));
}

class ImplicitWaterflood : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run = new e2e::RunResult(e2e::RunDeck(ReadDeck("implicit_waterflood.dat"))); }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  static e2e::RunResult* run;

  // The well report line of a well in the report of a step.
  static std::string WellLine(int step, const std::string& name) {
    char heading[64];
    std::snprintf(heading, sizeof heading, "WELL REPORT FOR TIME STEP NUMBER %3d", step);
    const int at = e2e::FindLine(run->listing, heading);
    if (at < 0) return "";
    const int n = e2e::FindLine(run->listing, "  " + name, at);
    return n < 0 ? "" : run->listing[static_cast<size_t>(n)];
  }
};

e2e::RunResult* ImplicitWaterflood::run = nullptr;

TEST_F(ImplicitWaterflood, RunEndsNormallyWithTheNodeMessages) {
  ASSERT_EQ(run->status, 0) << run->console;
  const char* messages[] = {
      "BLOCK   1  1  1 CONTAINS THE IMPLICIT PRESSURE SPECIFIED WATER INJECTION WELL NUMBER     1",
      "BLOCK   5  1  1 CONTAINS THE IMPLICIT PRESSURE SPECIFIED PRODUCING WELL NUMBER     2",
      "BLOCK   3  1  1 CONTAINS THE IMPLICIT PRESSURE SPECIFIED PRODUCING WELL NUMBER     3",
  };
  for (const char* m : messages) EXPECT_EQ(e2e::LineContaining(run->listing, m), e2e::Columns({{15, m}}));
}

// Layer lines: number, name, I J K, then the flowing pressure, which implicit
// layers never get (-1), the specified BHFP and the PI.
TEST_F(ImplicitWaterflood, WellReportShowsTheImplicitRates) {
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE(step);
    const std::string inj = WellLine(step, "INJ  ");
    const std::string prod = WellLine(step, "PROD ");
    const std::string back = WellLine(step, "BACK ");
    ASSERT_FALSE(inj.empty());
    ASSERT_FALSE(prod.empty());
    ASSERT_FALSE(back.empty());
    // The injector takes only water: oil 0.0 STB/D and gas 0. MCF/D exactly.
    EXPECT_EQ(inj.substr(0, 67), e2e::Columns({{5, "    1  INJ     1  1  1     -1.   3500.  0.100"},
                                               {50, "      0.0       0."}}));
    EXPECT_LT(Value(inj, 68, 76), 0.0f);
    EXPECT_EQ(Field(inj, 77, 90), "    0.0  0.000");

    // The producer: oil with its solution gas at 300 SCF/STB, no water.
    EXPECT_EQ(prod.substr(0, 49), e2e::Columns({{5, "    2  PROD    5  1  1     -1.   2500.  0.100"}}));
    EXPECT_GT(Value(prod, 50, 58), 0.0f);
    EXPECT_EQ(Field(prod, 68, 90), "      0.0  300.0  0.000");

    // BHFP above the block pressure: oil and its gas flow back into the
    // reservoir, printed as negative rates.
    EXPECT_EQ(back.substr(0, 49), e2e::Columns({{5, "    3  BACK    3  1  1     -1.   3200.  0.010"}}));
    EXPECT_LT(Value(back, 50, 58), 0.0f);
    EXPECT_LT(Value(back, 59, 67), 0.0f);
    EXPECT_EQ(Field(back, 68, 90), "      0.0  300.0  0.000");
  }
}

// Backflow is no error: no validation message and no limit message appears
// once the wells are in, and the water of the injection is all accounted for.
TEST_F(ImplicitWaterflood, NoMessagesAndTheWaterBalances) {
  const int wells = e2e::FindLine(run->listing, "CONTAINS THE IMPLICIT");
  ASSERT_GE(wells, 0);
  const std::string frame = e2e::Columns({{10, std::string(110, '-')}});
  int steps = 0;
  for (size_t n = static_cast<size_t>(wells); n < run->listing.size(); ++n) {
    const std::string& line = run->listing[n];
    EXPECT_NE(line.rfind("     -----", 0), 0u) << line;
    EXPECT_NE(line, frame);
    // Time-step summary lines: the water balance (positions 91-96) is 0.
    if (line.size() == 135 && line[9] == '.') {
      ++steps;
      EXPECT_LE(std::fabs(Value(line, 91, 96)), 0.0005f) << line;
    }
  }
  EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace quarling
