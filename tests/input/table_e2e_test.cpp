// End-to-end: decks with rock and PVT tables run through the executable; the
// listing lines of the table section are compared exactly.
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

// count lines starting at the first line holding text (shifted by offset).
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& text,
                               int offset, size_t count) {
  // Callers pass -1 to include the line before the match, often the page control character. A
  // failed search gives -1, which stays negative with the offsets 0 and -1 used here.
  const int n = e2e::FindLine(lines, text) + offset;
  // An empty result makes the caller's comparison fail with a readable difference instead of
  // indexing before the listing.
  if (n < 0) return {};
  std::vector<std::string> out;
  // Stops at the end of a short listing, so the result may hold fewer than count lines and then
  // fails on size.
  for (size_t m = static_cast<size_t>(n); m < lines.size() && out.size() < count; ++m)
    out.push_back(lines[m]);
  return out;
}

// Follows one deck from the region maps through the second region's tables to the warning total.
TEST(TableSectionEndToEnd, TwoRockAndTwoPvtRegions) {
  const e2e::RunResult r = e2e::RunDeck(ReadDeck("tables_two_regions.dat"));
  ASSERT_TRUE(r.listing_exists);
  EXPECT_EQ(r.status, 0);
  // The PVT modification covers I = 3, J = 1 to 2 and K = 1 with region 2, which is why both rows
  // of the distribution below it end in 2. The block runs on to the first rock table, so extra
  // lines between the maps and the tables would show.
  const std::vector<std::string> regions = {
      "1",
      "              ***** EMPIRICAL DATA TABLES *****",
      " ",
      " ",
      "              *** NUMBER OF REGIONS ***",
      "                   ROCK          2",
      "                   PVT           2",
      " ",
      " ",
      " ",
      " ",
      "              ***** ROCK REGION DISTRIBUTION *****",
      " ",
      " ",
      " K =   1",
      " ",
      "      1     1     2",
      "      1     2     2",
      " ",
      " ",
      "              ***** PVT REGION MODIFICATIONS *****",
      " ",
      "                 I1  I2  J1  J2  K1  K2  IPVT",
      "                  3   3   1   2   1   1     2",
      " ",
      " ",
      "              ***** PVT REGION DISTRIBUTION *****",
      " ",
      " ",
      " K =   1",
      " ",
      "      1     1     2",
      "      1     1     2",
      "1",
      "              ROCK REGION #     1",
  };
  EXPECT_EQ(Block(r.listing, "***** EMPIRICAL DATA TABLES *****", -1, regions.size()), regions);

  // The saturations run from -0.10 to 1.10, beyond the physical range at both ends. This region
  // uses the three-phase calculation and therefore also lists its irreducible water saturation.
  const std::vector<std::string> rock2 = {
      "1",
      "              ROCK REGION #     2",
      " ",
      "  SATURATION    KROT      KRW       KRG        KROG     PCOW      PCGO",
      "                                                        (PSI)     (PSI)",
      " ",
      "    -0.1000    1.0000    0.0000    0.0000    1.0000    0.0000    0.0000",
      "     0.2500    0.9000    0.0500    0.1000    0.8000    3.0000    0.0000",
      "     1.1000    0.0000    0.8000    0.9000    0.0000    0.0000    1.0000",
      " ",
      " ",
      "          THE THREE-PHASE REL. PERM. CALC. IS USED.",
      "          IRREDUCIBLE WATER SATURATION IS 0.2500",
      "1",
      "              PVT REGION #     1",
  };
  EXPECT_EQ(Block(r.listing, "ROCK REGION #     2", -1, rock2.size()), rock2);
  // The sentence for region 1 must stand exactly 11 lines below that region's heading. If it is
  // missing the left side is -1, which cannot equal the right side, since that is at least 10.
  EXPECT_EQ(e2e::FindLine(r.listing, "          THE THREE-PHASE REL. PERM. CALC. IS NOT USED."),
            e2e::FindLine(r.listing, "ROCK REGION #     1") + 11);

  // Region 1 echoes RSO 561.5 as 561.50.
  EXPECT_GE(e2e::FindLine(r.listing, "       2000.0   0.9000    1.2000    561.50"), 0);

  // The slopes 0.100E-04 and 2.00 each bring a warning straight after they are echoed, and the
  // saturated oil table still follows. These are two of the three warnings totalled at the end.
  const std::vector<std::string> pvt2 = {
      "1",
      "              PVT REGION #     2",
      " ",
      " ",
      " ",
      "         BUBBLE POINT PARAMETERS:",
      "    BUBBLE POINT PRESSURE (PSI)     2500.000",
      "    BUBBLE POINT DEPTH (FT)         5000.000",
      "    BUBBLE POINT GRADIENT (PSI/FT)     0.200",
      " ",
      " ",
      "   VSLOPE     BSLOPE       RSLOPE     PMAX  REPRS",
      "  (CP/PSI) (RB/STB/PSI)    (1/PSI)   (PSI)",
      " ",
      "  0.000E+00  0.100E-04       2.00   4000.00     1",
      " ",
      "     -----BSLOPE FOR PVT REGION    2 IS POSITIVE",
      " ",
      "     -----RSLOPE FOR PVT REGION    2IS NOT ZERO",
      " ",
      " ",
      "     **** SATURATED OIL PVT PROPERTIES ****",
  };
  EXPECT_EQ(Block(r.listing, "PVT REGION #     2", -1, pvt2.size()), pvt2);

  // The slope tables of region 2, up to the run-control page.
  const int pvt2_at = e2e::FindLine(r.listing, "PVT REGION #     2");
  // The search starts at the heading of region 2, because the first region may have a slope table
  // under the same title.
  const int slopes = e2e::FindLine(r.listing, "***** SLOPES FOR COMPRESSIBILITY CALCULATIONS ****", pvt2_at);
  // Must stop the test here, since slopes is used below as an iterator offset and -1 would point
  // before the listing.
  ASSERT_GE(slopes, 0);
  // The row at 4000.0 is the PMAX of this region. The closing page character is part of the
  // comparison, so another gas row or a message before the next page would fail.
  const std::vector<std::string> slope_rows = {
      "              ***** SLOPES FOR COMPRESSIBILITY CALCULATIONS ****",
      " ",
      " ",
      "           PRESSURE     BO       DBO/DP       RSO     DRSO/DP",
      "            (PSI)    (RB/STB) (RB/STB/PSI)  (CF/CF)   (1/PSI)",
      " ",
      "            4000.0    1.3500   0.7779E-04    142.5   0.3553E-01",
      " ",
      " ",
      "           PRESSURE     BW       DBW/DP       RSW     DRSW/DP",
      "            (PSI)    (RB/STB) (RB/STB/PSI)  (CF/CF)   (1/PSI)",
      " ",
      "            4000.0    1.0200  -0.2509E-05      0.0   0.0000E+00",
      " ",
      " ",
      "            PRESSURE         BG            DBG/DP",
      "             (PSI)        (RCF/SCF)    (RCF/SCF/PSI)",
      " ",
      "             4000.0      0.4000E-02    -0.2750E-03",
      "1",
  };
  // The end is clamped to the listing size, so a listing cut short gives a failed comparison and
  // not an iterator past the end.
  EXPECT_EQ(std::vector<std::string>(r.listing.begin() + slopes,
                                     r.listing.begin() + std::min<size_t>(r.listing.size(),
                                                                          slopes + slope_rows.size())),
            slope_rows);
  // Warnings are totalled without changing the exit status, which was checked as 0 above.
  EXPECT_GE(e2e::FindLine(r.listing, "     -----A TOTAL OF    3 WARNINGS HAVE BEEN NOTED-----"), 0);
}

// Three separate table faults are reported where they are found, and reading goes on after each
// one.
TEST(TableSectionEndToEnd, ValidationMessagesEndTheRunAfterInput) {
  const e2e::RunResult r = e2e::RunDeck(ReadDeck("tables_errors.dat"));
  ASSERT_TRUE(r.listing_exists);
  EXPECT_EQ(r.status, 1);
  // Offset -1 takes in the empty line that precedes the message; the advice line and the empty
  // line after it belong to the same message.
  EXPECT_EQ(Block(r.listing, "-----FIRST SAT ENTRY FOR ROCK REGION", -1, 4),
            (std::vector<std::string>{
                " ",
                "     -----FIRST SAT ENTRY FOR ROCK REGION    1 SHOULD EQUAL -0.10.",
                "          ADJUST REL PERM AND CAP PRESS CURVES ALSO.",
                " ",
            }));
  // The oil table ends at its first pressure at or above PMAX, and that entry is in error.
  EXPECT_EQ(Block(r.listing, "       5000.0   0.7000    1.3000    900.00", 0, 3),
            (std::vector<std::string>{
                "       5000.0   0.7000    1.3000    900.00",
                " ",
                "     -----POT ERROR FOR PVT REGION    1 AND ENTRY #     3",
            }));
  // The echoed row shows the gas density of 0.0000 that the message rejects.
  EXPECT_EQ(Block(r.listing, "            45.0000   62.4000    0.0000", 0, 3),
            (std::vector<std::string>{
                "            45.0000   62.4000    0.0000",
                " ",
                "     -----GAS DENSITY  FOR PVT REGION    1 IN ERROR",
            }));
  // The later input sections still run, then the run ends with the count.
  EXPECT_GE(e2e::FindLine(r.listing, "RUN CONTROL PARAMETERS:"), 0);
  // One saturation, one POT and one gas density error make the 3, so the later sections add none.
  EXPECT_GE(e2e::FindLine(r.listing, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        3)"), 0);
}

TEST(TableSectionEndToEnd, RockTableWithoutItsLastRowStopsTheRunAtOnce) {
  // The deck ends after the 25 rows and one more card: nothing after the
  // table section is read.
  const e2e::RunResult r = e2e::RunDeck(ReadDeck("tables_unended_rock.dat"));
  ASSERT_TRUE(r.listing_exists);
  EXPECT_EQ(r.status, 1);
  const int msg = e2e::FindLine(r.listing, "     -----ROCK TABLE FOR ROCK REGION    1 NOT ENDED WITHIN   25 ENTRIES");
  // Later checks compare positions with msg, so it has to be a real index.
  ASSERT_GE(msg, 0);
  // This sentence comes after a completed rock table, so its absence shows that the region was
  // abandoned.
  EXPECT_EQ(e2e::FindLine(r.listing, "THREE-PHASE"), -1);
  // Shows that the stop comes from the entry limit and not from running out of cards.
  EXPECT_EQ(e2e::FindLine(r.listing, "DECK READING ERROR"), -1);
  // The closing count must come after the table message, and a total of 1 shows that no follow-on
  // errors were added.
  EXPECT_GT(e2e::FindLine(r.listing, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        1)"), msg);
}

}  // namespace
}  // namespace quarling
