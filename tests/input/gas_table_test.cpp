// Generated gas tables: records, pseudo-critical properties, the table
// entries and their listing.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "input/gas_table.h"
#include "support/section.h"

namespace quarling {
namespace {

// Each test starts from a new state, and Generate leaves its results in two places: the tables in
// `state` and the printed lines in its return value. Calls within one test share the state, so
// regions, error counts and deck constants carry over from one call to the next unless SetUp is
// called again.
class GasTableTest : public ::testing::Test {
 protected:
  void SetUp() override { state = NewReservoirState(); }

  // Runs GenerateGasTable for a region on the given records and returns the
  // listing lines.
  std::vector<std::string> Generate(const std::string& records, float pmax, int32_t region = 1) {
    state->PMAX = pmax;
    testing::SectionOutput r = testing::ReadSection(
        records, [&](DeckReader& deck, Listing& L) { GenerateGasTable(deck, L, *state, region); });
    // The first line left unread shows whether the generator consumed exactly its own records;
    // tests append a NEXT line to check this.
    remaining = testing::FirstLine(r.rest);
    return r.lines;
  }

  // Compares whole lines, leading blanks included, so a value printed one column off counts as not
  // found. Returns the first match, or -1.
  static int Find(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t n = 0; n < lines.size(); ++n)
      if (lines[n] == line) return static_cast<int>(n);
    return -1;
  }

  std::unique_ptr<ReservoirState> state;
  std::string remaining;  // the first deck line after the records
};

// Mole fractions in the order of the listing: H2S, CO2, N2, then C1 to C7+. They add up to 1, with
// no acid gas, so the pseudo-criticals need no sour-gas correction.
constexpr const char* kSweetGas = "0 0 0 0.85 0.1 0.05 0 0 0 0 0 0\n";

TEST_F(GasTableTest, TwoEntryTableListing) {
  // Option 1, two entries, 200 F, gravity 0.7. With PMAX 514.7 the single step is 500 psi, from
  // 14.7 to 514.7.
  const auto lines = Generate(std::string("1 2 200.0 0.7\n") + kSweetGas + "NEXT\n", 514.7f);
  EXPECT_EQ(remaining, "NEXT");
  EXPECT_EQ(state->FatalErrorCount, 0);
  ASSERT_EQ(state->NGAS(1), 2);

  // Entry values, from the correlations on the gravity pseudo-criticals.
  const float tpc = 307.344f * 0.7f + 170.491f, ppc = 709.604f - 58.718f * 0.7f;
  // Slot 0 is unused, so that n matches the one-based entry index of the state's tables.
  float Z[3], CG[3], MUG[3], ratio[3];
  const float P[3] = {0.0f, 14.7f, 514.7f};
  for (int n = 1; n <= 2; ++n) {
    int32_t ierr;
    ZFactorAndCompressibility(200.0f, tpc, P[n], ppc, 0, 0, Z[n], CG[n], ierr);
    ASSERT_EQ(ierr, 0);
    // 660 is 200 F in degrees Rankine; the viscosity takes reduced values, unlike the z-factor
    // call above, which takes the pseudo-criticals themselves.
    GasViscosity(660.0f / tpc, P[n] / ppc, 0.7f, 200.0f, 0, 0, 0, ratio[n], MUG[n], ierr);
    ASSERT_EQ(ierr, 0);
  }
  EXPECT_NEAR(ratio[1], 1.0f, 1e-6f);  // 14.7 psia is below the first chart pressure
  EXPECT_NEAR(state->PGT(1, 2), 514.7f, 1e-4f);
  EXPECT_EQ(state->PSP(1, 1), 0.0f);
  const double g1 = 2 * 14.7 / (MUG[1] * Z[1]), g2 = 2 * 514.7 / (MUG[2] * Z[2]);
  // The pseudo-pressure is the integral of 2P/(viscosity * Z) from the first entry on, taken by
  // the trapezoidal rule: the mean of both end values times the 500 psi step. The tolerance is
  // relative because the values are large.
  EXPECT_NEAR(state->PSP(1, 2), (g1 + g2) / 2 * 500.0, 1e-5 * state->PSP(1, 2));
  float bgrb[3];
  for (int n = 1; n <= 2; ++n) {
    bgrb[n] = Z[n] * 660.0f * 0.004675f / P[n];
    // The factor 5.6146 turns RB/SCF into the ft3/SCF that the state holds.
    EXPECT_NEAR(state->BG(1, n), 5.6146f * bgrb[n], 1e-6f * state->BG(1, n));
    EXPECT_EQ(state->MUG(1, n), MUG[n]);
  }

  // The listing prints the formation volume factor in RB/SCF, so the row takes bgrb and not the
  // stored BG.
  auto row = [&](int n) {
    return " " + Listing::FormatFix(state->PGT(1, n), 7, 1) + "     " +
           Listing::FormatExp(state->PSP(1, n), 13, 7) + "   " + Listing::FormatFix(Z[n], 6, 3) +
           "  " + Listing::FormatExp(bgrb[n], 10, 4) + "  " + Listing::FormatExp(CG[n], 10, 4) +
           "  " + Listing::FormatFix(MUG[n], 7, 6);
  };
  const std::vector<std::string> expected = {
      " ",
      " ",
      " ",
      "        **** REAL GAS PROPERTIES ****",
      " ",
      " ",
      " ",
      " GAS COMPOSITION (MOLE FRACTION):",
      " ",
      "   H2S    CO2     N2",
      "  .0000  .0000  .0000",
      "    C1     C2     C3    IC4    NC4    IC5    NC5     C6    C7+",
      " 0.8500  .1000  .0500  .0000  .0000  .0000  .0000  .0000  .0000",
      " ",
      " ",
      "0RESERVOIR TEMPERATURE, DEGREES F   =    200.00",
      " GAS GRAVITY                        =    0.7000",
      " PSEUDO-CRITICAL TEMP., DEGREES R   =    385.63",
      " PSEUDO-CRITICAL PRESSURE, PSIA     =    668.50",
      " MOLE PERCENT - HYDROGEN SULFIDE    =      0.00",
      " MOLE PERCENT - CARBON DIOXIDE      =      0.00",
      " MOLE PERCENT - NITROGEN            =      0.00",
      " ",
      " ",
      "0PRESSURE    PSEUDO-PRESS   Z-FACTOR    GAS FVF    GAS COMP  GAS VISG",
      "  (PSIA)     (PSIA**2/CP)              (RB/SCF)    (1/PSIA)     (CP)",
      " ",
      row(1),
      row(2),
  };
  EXPECT_EQ(lines, expected);
  // The first row, column by column.
  EXPECT_EQ(lines.size() > 27 ? lines[27].substr(0, 26) : "", "    14.7     0.0000000E+00");
  EXPECT_EQ(lines.size() > 28 ? lines[28].substr(0, 8) : "", "   514.7");
}

TEST_F(GasTableTest, PseudoCriticalsFromComposition) {
  // Pure methane: the component constants, and no sour-gas correction.
  auto lines = Generate("3 3 150.0 0.554\n0 0 0 1 0 0 0 0 0 0 0 0\n", 2014.7f);
  // The gravity correlation would give about 340.76 R for 0.554, so 343.04 shows that option 3
  // used the composition.
  EXPECT_NE(Find(lines, " PSEUDO-CRITICAL TEMP., DEGREES R   =    343.04"), -1);
  EXPECT_NE(Find(lines, " PSEUDO-CRITICAL PRESSURE, PSIA     =    667.80"), -1);
  float Z, CG;
  int32_t ierr;
  ZFactorAndCompressibility(150.0f, 343.04f, 2014.7f, 667.8f, 0, 0, Z, CG, ierr);
  const float bg = Z * 610.0f * 0.004675f / 2014.7f * 5.6146f;
  EXPECT_NEAR(state->BG(1, 3), bg, 1e-6f * bg);

  // Mixture: sum of mole fraction times component constant.
  lines = Generate("3 2 150.0 0.7\n0.02 0.03 0.01 0.8 0.1 0.04 0 0 0 0 0 0\n", 514.7f);
  const double tpc = 0.02 * 672.37 + 0.03 * 547.57 + 0.01 * 227.27 + 0.8 * 343.04 +
                     0.1 * 549.76 + 0.04 * 665.68;
  // The mixture sums to about 388.18 R, which differs both from methane alone and from the 385.63
  // R that gravity 0.7 would give.
  EXPECT_EQ(Find(lines, " PSEUDO-CRITICAL TEMP., DEGREES R   =    343.04"), -1);
  const std::string expected_tpc = " PSEUDO-CRITICAL TEMP., DEGREES R   =" +
                                   Listing::FormatFix(static_cast<float>(tpc), 10, 2);
  EXPECT_NE(Find(lines, expected_tpc), -1) << expected_tpc;
  EXPECT_NE(Find(lines, " MOLE PERCENT - HYDROGEN SULFIDE    =      2.00"), -1);
  EXPECT_NE(Find(lines, " MOLE PERCENT - CARBON DIOXIDE      =      3.00"), -1);
  EXPECT_NE(Find(lines, " MOLE PERCENT - NITROGEN            =      1.00"), -1);
  EXPECT_NE(Find(lines, "  .0200  .0300  .0100"), -1);
}

TEST_F(GasTableTest, DeckC7PlusConstantsStayForTheRestOfTheRun) {
  // With C7+ as the only component, the mixture's pseudo-criticals are the C7+ constants
  // themselves and can be read straight from the listing.
  const std::string heavy = "0 0 0 0 0 0 0 0 0 0 0 1\n";
  // Built in: C7+ at 1023.89 R and 360.6 psia.
  auto lines = Generate("3 2 150.0 0.7\n" + heavy, 514.7f);
  EXPECT_NE(Find(lines, " PSEUDO-CRITICAL TEMP., DEGREES R   =   1023.89"), -1);
  // Option 4 reads PC, TC and an ignored value.
  lines = Generate("4 2 150.0 0.7\n" + heavy + "400.0 1100.0 99.0\nNEXT\n", 514.7f, 2);
  // Reaching NEXT proves that option 4 took one record more than option 3 does.
  EXPECT_EQ(remaining, "NEXT");
  EXPECT_NE(Find(lines, " PSEUDO-CRITICAL TEMP., DEGREES R   =   1100.00"), -1);
  EXPECT_NE(Find(lines, " PSEUDO-CRITICAL PRESSURE, PSIA     =    400.00"), -1);
  // A later table with option 3 keeps the deck constants.
  lines = Generate("3 2 150.0 0.7\n" + heavy, 514.7f, 3);
  EXPECT_NE(Find(lines, " PSEUDO-CRITICAL TEMP., DEGREES R   =   1100.00"), -1);
  EXPECT_NE(Find(lines, " PSEUDO-CRITICAL PRESSURE, PSIA     =    400.00"), -1);
}

TEST_F(GasTableTest, TemperatureBelowTheViscosityRangeFlagsEveryEntry) {
  const auto lines = Generate(std::string("1 4 30.0 0.7\n") + kSweetGas, 3014.7f);
  // One error per entry: at 30 F the reduced temperature is 490 / 385.63 = 1.27, inside the
  // z-factor range, so only the viscosity fails.
  EXPECT_EQ(state->FatalErrorCount, 4);
  const std::vector<std::string> message = {
      " ",
      "     -----VISCY ERRORS (IERR =    1) HAVE OCCURRED IN THE DEFAULT GAS PROPERTIES "
      "CALCULATION.",
      "          CHECK INPUT GAS DATA AND USER-SPECIFIED OPTIONS.",
      " ",
  };
  int count = 0;
  for (size_t n = 0; n + message.size() <= lines.size(); ++n) {
    if (std::equal(message.begin(), message.end(), lines.begin() + n)) {
      ++count;
      // Each message stands before its row; the row of the entry follows it.
      ASSERT_LT(n + message.size(), lines.size());
      // The count is raised first, so it is also the index of the entry whose pressure the row
      // must show.
      EXPECT_EQ(lines[n + message.size()].substr(0, 8),
                Listing::FormatFix(state->PGT(1, count), 8, 1));
    }
  }
  EXPECT_EQ(count, 4);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(state->MUG(1, n), 0.0f);
    // Z is valid here, yet a failed viscosity also leaves the entry without a formation volume
    // factor.
    EXPECT_EQ(state->BG(1, n), 0.0f);
    EXPECT_EQ(state->PSP(1, n), 0.0f);
  }
  EXPECT_EQ(Find(lines, "     -----ZANDC ERRORS (IERR =    1) HAVE OCCURRED IN THE DEFAULT GAS "
                        "PROPERTIES CALCULATION."),
            -1);
}

TEST_F(GasTableTest, EntryFlaggedByZandcKeepsZeroFvfAndThePreviousPseudoPressure) {
  // PPC 668.5: 12014.7 psia is PPR 18, above the z-factor range (15) but
  // inside the viscosity range (20).
  const auto lines = Generate(std::string("1 3 200.0 0.7\n") + kSweetGas, 12014.7f);
  // The entries are 14.7, 6014.7 and 12014.7 psia; the second has PPR 9.0, so only the third is
  // flagged.
  EXPECT_EQ(state->FatalErrorCount, 1);
  const int m = Find(lines,
                     "     -----ZANDC ERRORS (IERR =    1) HAVE OCCURRED IN THE DEFAULT GAS "
                     "PROPERTIES CALCULATION.");
  ASSERT_NE(m, -1);
  EXPECT_EQ(lines[m - 1], " ");
  EXPECT_EQ(lines[m + 1], "          CHECK INPUT GAS DATA AND USER-SPECIFIED OPTIONS.");
  EXPECT_EQ(lines[m + 2], " ");
  EXPECT_EQ(lines[m + 3].substr(0, 8), " 12014.7");
  EXPECT_GT(state->PSP(1, 2), 0.0f);
  EXPECT_EQ(state->PSP(1, 3), state->PSP(1, 2));
  EXPECT_GT(state->BG(1, 2), 0.0f);
  EXPECT_EQ(state->BG(1, 3), 0.0f);
  EXPECT_GT(state->MUG(1, 3), state->MUG(1, 2));  // the viscosity is still computed
}

TEST_F(GasTableTest, EmptyCompositionFlagsBothCorrelations) {
  // Option 3 with no components: zero pseudo-criticals, no reduced state.
  Generate("3 2 200.0 0.7\n0 0 0 0 0 0 0 0 0 0 0 0\n", 514.7f);
  // Two entries, each flagged once by the z-factor and once by the viscosity.
  EXPECT_EQ(state->FatalErrorCount, 4);
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(state->BG(1, n), 0.0f);
    EXPECT_EQ(state->MUG(1, n), 0.0f);
    EXPECT_EQ(state->PSP(1, n), 0.0f);
  }
}

TEST_F(GasTableTest, EntryCountOutsideTwoToTwentyFiveIsFatal) {
  struct Case {
    int32_t ngas;
    int32_t kept;
  };
  // A count below 2 is kept as 1, and one above the limit as the limit.
  const Case cases[] = {{1, 1}, {0, 1}, {-3, 1}, {26, MaxTableEntries}};
  for (const auto& c : cases) {
    // A new state for each case, so that error counts do not add up across the loop.
    SetUp();
    const auto lines =
        Generate("1 " + std::to_string(c.ngas) + " 200.0 0.7\n" + kSweetGas + "NEXT\n", 2014.7f);
    // The composition record is still read after a refused count, which keeps the deck in step.
    EXPECT_EQ(remaining, "NEXT");
    EXPECT_EQ(state->FatalErrorCount, 1) << c.ngas;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], " ");
    EXPECT_EQ(lines[1], "     -----NUMBER OF GAS TABLE ENTRIES FOR PVT REGION    1 IS" +
                            Listing::FormatInt(c.ngas, 5) + ", NOT 2 TO 25");
    EXPECT_EQ(state->NGAS(1), c.kept);
    EXPECT_EQ(state->PGT(1, 1), 14.7f);
    // The step follows the kept count: 26 entries cut to 25 still end at PMAX, whereas steps of
    // 2000 / 25 = 80 psi would stop at 1934.7.
    EXPECT_NEAR(state->PGT(1, c.kept), c.kept > 1 ? 2014.7f : 14.7f, 1e-3f);
  }
  // The ends of the range are accepted.
  for (int32_t ngas : {2, MaxTableEntries}) {
    SetUp();
    Generate("1 " + std::to_string(ngas) + " 200.0 0.7\n" + kSweetGas, 2014.7f);
    EXPECT_EQ(state->FatalErrorCount, 0);
    EXPECT_EQ(state->NGAS(1), ngas);
  }
}

TEST_F(GasTableTest, PressuresAccumulateByRepeatedSteps) {
  Generate(std::string("1 25 200.0 0.7\n") + kSweetGas, 4014.7f, 2);
  ASSERT_EQ(state->NGAS(2), 25);
  const float dp = (4014.7f - 14.7f) / 24.0f;
  float p = 14.7f;
  for (int n = 1; n <= 25; ++n) {
    // Exact equality needs the same repeated single-precision additions; 14.7 + (n - 1) * dp may
    // round differently.
    EXPECT_EQ(state->PGT(2, n), p) << n;
    p = p + dp;
  }
  EXPECT_LE(state->PGT(2, 25) - 4014.7f, 0.1f);
  EXPECT_EQ(state->NGAS(1), 0);  // other regions untouched
  for (int n = 2; n <= 25; ++n) {
    // The integrand is positive, so pseudo-pressure must rise with every entry, while gas volume
    // shrinks with pressure.
    EXPECT_GT(state->PSP(2, n), state->PSP(2, n - 1));
    EXPECT_LT(state->BG(2, n), state->BG(2, n - 1));
  }
}

}  // namespace
}  // namespace quarling
