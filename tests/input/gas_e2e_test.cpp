// End-to-end: decks whose PVT region generates its gas table from the gas
// gravity, run through the executable.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using testing::ReadDeck;

// The listing lines from the line holding `first` on, count of them.
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& first,
                               size_t count) {
  const int n = e2e::FindLine(lines, first);
  if (n < 0) return {};
  const size_t end = std::min(lines.size(), static_cast<size_t>(n) + count);
  return std::vector<std::string>(lines.begin() + n, lines.begin() + static_cast<long>(end));
}

TEST(GasTableEndToEnd, GeneratedTableListing) {
  const e2e::RunResult r = e2e::RunDeck(ReadDeck("gas_generated_table.dat"));
  ASSERT_TRUE(r.listing_exists);
  // PMAX 4014.7 and five entries: steps of 1000 psi. TEMP 200 F, gravity
  // 0.7: TPC 385.63 R and PPC 668.50 psia. The figures agree with an
  // independent double-precision evaluation of the correlations; the
  // pseudo-pressures carry the single-precision sum in their seventh digit.
  const std::vector<std::string> expected = {
      "        **** REAL GAS PROPERTIES ****",
      " ",
      " ",
      " ",
      " GAS COMPOSITION (MOLE FRACTION):",
      " ",
      "   H2S    CO2     N2",
      "  .0100  .0200  .0300",
      "    C1     C2     C3    IC4    NC4    IC5    NC5     C6    C7+",
      " 0.8000  .1000  .0400  .0000  .0000  .0000  .0000  .0000  .0000",
      " ",
      " ",
      "0RESERVOIR TEMPERATURE, DEGREES F   =    200.00",
      " GAS GRAVITY                        =    0.7000",
      " PSEUDO-CRITICAL TEMP., DEGREES R   =    385.63",
      " PSEUDO-CRITICAL PRESSURE, PSIA     =    668.50",
      " MOLE PERCENT - HYDROGEN SULFIDE    =      1.00",
      " MOLE PERCENT - CARBON DIOXIDE      =      2.00",
      " MOLE PERCENT - NITROGEN            =      3.00",
      " ",
      " ",
      "0PRESSURE    PSEUDO-PRESS   Z-FACTOR    GAS FVF    GAS COMP  GAS VISG",
      "  (PSIA)     (PSIA**2/CP)              (RB/SCF)    (1/PSIA)     (CP)",
      " ",
      "    14.7     0.0000000E+00    0.999  0.2096E+00  0.6812E-01  .012688",
      "  1014.7     0.7882439E+08    0.918  0.2791E-02  0.1055E-02  .014235",
      "  2014.7     0.2952872E+09    0.878  0.1345E-02  0.5118E-03  .016533",
      "  3014.7     0.6057957E+09    0.889  0.9099E-03  0.2948E-03  .019748",
      "  4014.7     0.9627427E+09    0.937  0.7202E-03  0.1845E-03  .023127",
  };
  const auto block = Block(r.listing, "**** REAL GAS PROPERTIES ****", expected.size());
  EXPECT_EQ(block, expected);
  // Three empty lines stand before the heading.
  const int heading = e2e::FindLine(r.listing, "**** REAL GAS PROPERTIES ****");
  ASSERT_GE(heading, 3);
  for (int n = heading - 3; n < heading; ++n) EXPECT_EQ(r.listing[n], " ");
  // The table is stored in ft3/SCF: the slope table of the section shows it.
  EXPECT_NE(e2e::FindLine(r.listing, "             1014.7      0.1567E-01"), -1);
  // No gas message.
  EXPECT_EQ(e2e::FindLine(r.listing, "ERRORS (IERR ="), -1);
}

TEST(GasTableEndToEnd, ColdReservoirStopsAfterInput) {
  // TEMP 30 F is below the viscosity correlation: every one of the three
  // entries is flagged, and the run ends after input.
  const e2e::RunResult r = e2e::RunDeck(ReadDeck("gas_cold_reservoir.dat"));
  ASSERT_TRUE(r.listing_exists);
  const std::string message =
      "     -----VISCY ERRORS (IERR =    1) HAVE OCCURRED IN THE DEFAULT GAS PROPERTIES "
      "CALCULATION.";
  int count = 0;
  for (int n = e2e::FindLine(r.listing, message); n >= 0;
       n = e2e::FindLine(r.listing, message, n + 1)) {
    ++count;
    ASSERT_LT(n + 3, static_cast<int>(r.listing.size()));
    EXPECT_EQ(r.listing[n - 1], " ");
    EXPECT_EQ(r.listing[n + 1], "          CHECK INPUT GAS DATA AND USER-SPECIFIED OPTIONS.");
    EXPECT_EQ(r.listing[n + 2], " ");
    // The entry's row: no viscosity, no formation volume factor, no pseudo-pressure.
    EXPECT_EQ(r.listing[n + 3].substr(8, 18), "     0.0000000E+00");
    EXPECT_EQ(r.listing[n + 3].substr(35, 12), "  0.0000E+00");
    EXPECT_EQ(r.listing[n + 3].substr(59), "  .000000");
  }
  EXPECT_EQ(count, 3);
  EXPECT_NE(e2e::FindLine(r.listing, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED"), -1);
  EXPECT_EQ(e2e::FindLine(r.listing, "ZANDC ERRORS"), -1);
}

}  // namespace
}  // namespace quarling
