// End-to-end: the grid, rock-property and transmissibility sections run
// through the executable on small decks under tests/decks.
#include <gtest/gtest.h>

#include "support/capacities.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using testing::ReadDeck;

const std::string kB = " ";
const std::string k14(14, ' ');
const std::string k18(18, ' ');  // sp(15) + int(4) of a one-digit index

// Lines starting at index first, count of them (fewer at the end).
std::vector<std::string> Slice(const std::vector<std::string>& lines, int first, size_t count) {
  if (first < 0 || static_cast<size_t>(first) >= lines.size()) return {};
  const size_t end = std::min(lines.size(), static_cast<size_t>(first) + count);
  return {lines.begin() + first, lines.begin() + static_cast<long>(end)};
}

std::vector<std::string> Messages(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.rfind("     -----", 0) == 0) out.push_back(line);
  return out;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

std::vector<std::string> Blanks(int n) { return std::vector<std::string>(n, kB); }

std::vector<std::string> Layer(int k, const std::vector<std::string>& rows) {
  std::vector<std::string> out = {kB, " K = " + std::to_string(k), kB};
  Append(out, rows);
  return out;
}

std::vector<std::string> Heading(const std::string& text) { return {kB, kB, k14 + text, kB}; }

std::vector<std::string> ModHeader(const std::string& heading, const std::string& name) {
  return {kB, kB, k14 + heading, kB, k14 + "   I1  I2  J1  J2  K1  K2  NEW " + name + " VALUE"};
}

TEST(GridSectionsEndToEnd, ListingOfAllThreeSections) {
  const e2e::RunResult r = e2e::RunDeck(ReadDeck("grid_sections.dat"));
  ASSERT_TRUE(r.listing_exists);
  EXPECT_EQ(r.status, 0);

  std::vector<std::string> expected = {
      kB, kB, std::string(44, ' ') + "***** INITIALIZATION DATA *****", kB, kB};
  // DX per column (code 0), then the closing three empty lines.
  Append(expected,
         {k14 + "GRID SIZE (DX) IN COLUMN    1 IS INITIALLY SET AT  100.00 FOR ALL NODES", kB,
          k14 + "GRID SIZE (DX) IN COLUMN    2 IS INITIALLY SET AT  200.00 FOR ALL NODES", kB,
          k14 + "GRID SIZE (DX) IN COLUMN    3 IS INITIALLY SET AT  100.00 FOR ALL NODES", kB});
  Append(expected, Blanks(3));
  // DY for all nodes (code < 0).
  Append(expected, Blanks(3));
  expected.push_back(k14 + "GRID BLOCK WIDTH  (DY) IS INITIALLY SET AT  150.0000 FOR ALL NODES");
  Append(expected, Blanks(2 + 3));
  // DZ distribution, every layer read.
  Append(expected, Heading("********GRID BLOCK GROSS THICKNESS (DZ) DISTRIBUTION********"));
  Append(expected, Layer(1, {"      20.     20.     20.", "      20.     20.     20."}));
  Append(expected, Layer(2, {"      30.     30.     30.", "      30.     30.     30."}));
  Append(expected, Blanks(3));
  // DZNET for all nodes.
  Append(expected, Blanks(3));
  expected.push_back(
      k14 + "GRID BLOCK NET THICKNESS (DZNET) IS INITIALLY SET AT   10.0000 FOR ALL NODES");
  Append(expected, Blanks(2 + 3));
  // DX modification and reprint.
  Append(expected, ModHeader("********GRID BLOCK LENGTH (DX) NODE MODIFICATIONS**********", "DX"));
  expected.push_back(k18 + "3   3   2   2   1   2  0.5000E+02");
  Append(expected, Heading("********GRID BLOCK LENGTH (DX) DISTRIBUTION********"));
  Append(expected, Layer(1, {"     100.    200.    100.", "     100.    200.     50."}));
  Append(expected, Layer(2, {"     100.    200.    100.", "     100.    200.     50."}));
  // Block tops, DEPTHOPTION 2.
  Append(expected, Heading("********** DEPTHS TO GRID BLOCK TOPS **********"));
  Append(expected, Layer(1, {"    4000.   4000.   4000.", "    4000.   4000.   4000."}));
  Append(expected, Layer(2, {"    4025.   4025.   4025.", "    4025.   4025.   4025."}));

  // Rock properties: PHI for all nodes.
  Append(expected, Blanks(3));
  expected.push_back(k14 + "POROSITY (PHI) IS INITIALLY SET AT  0.2500 FOR ALL NODES");
  Append(expected, Blanks(2 + 3));
  // KX per layer.
  Append(expected,
         {k14 + "PERMEABILITY (KX) IN LAYER    1 IS INITIALLY SET AT  200.00 FOR ALL NODES", kB,
          k14 + "PERMEABILITY (KX) IN LAYER    2 IS INITIALLY SET AT  100.00 FOR ALL NODES", kB});
  Append(expected, Blanks(3));
  // KY distribution.
  Append(expected, Heading("**********PERMEABILITY (KY) DISTRIBUTION**********"));
  Append(expected, Layer(1, {"     50.0    60.0    70.0", "     80.0    90.0   100.0"}));
  Append(expected, Layer(2, {"     15.0    25.0    35.0", "     45.0    55.0    65.0"}));
  Append(expected, Blanks(3));
  // KZ for all nodes.
  Append(expected, Blanks(3));
  expected.push_back(k14 + "PERMEABILITY (KZ) IS INITIALLY SET AT    5.0000 FOR ALL NODES");
  Append(expected, Blanks(2 + 3));
  // KX modification and reprint.
  Append(expected, ModHeader("**********PERMEABILITY (KX) NODE MODIFICATIONS**********", "KX"));
  expected.push_back(k18 + "1   1   1   2   2   2  0.3000E+03");
  Append(expected, Heading("**********PERMEABILITY (KX) DISTRIBUTION**********"));
  Append(expected, Layer(1, {"    200.0   200.0   200.0", "    200.0   200.0   200.0"}));
  Append(expected, Layer(2, {"    300.0   100.0   100.0", "    300.0   100.0   100.0"}));

  // Transmissibilities, print flag 1: all three arrays, TZ after its record.
  // TX(2,1,1): AX = 200*150*10 = 3e5 and 3e5*4/3 (DX 100, 200, 100), so
  // 3e5*4e5*0.012656/(100*4e5 + 3e5*200) = 15.19; in row 2 the third DX is
  // 50, so the middle factor is 800/550.
  Append(expected, Heading("**********TRANSMISSIBILITY (TX) DISTRIBUTION**********"));
  Append(expected, Layer(1, {"      0.0    15.2    15.2", "      0.0    16.0    20.2"}));
  Append(expected, Layer(2, {"      0.0    10.4     7.6", "      0.0    11.1    10.1"}));
  // TY(1,2,1): AY = 50*100*10 and 80*100*10 over DY = 150: 2.60.
  Append(expected, Heading("**********TRANSMISSIBILITY (TY) DISTRIBUTION**********"));
  Append(expected, Layer(1, {"      0.0     0.0     0.0", "      2.6     6.1     2.5"}));
  Append(expected, Layer(2, {"      0.0     0.0     0.0", "      0.9     2.9     1.4"}));
  // TZ(1,1,2): AZ = 5*100*150 over DZNET = 10: 47.46; TZ(2,1,2) set to 1.5.
  Append(expected, ModHeader("**********TRANSMISSIBILITY (TZ) NODE MODIFICATIONS**********", "TZ"));
  expected.push_back(k18 + "2   2   1   1   2   2  0.1500E+01");
  Append(expected, Heading("**********TRANSMISSIBILITY (TZ) DISTRIBUTION**********"));
  Append(expected, Layer(1, {"      0.0     0.0     0.0", "      0.0     0.0     0.0"}));
  Append(expected, Layer(2, {"     47.5     1.5    47.5", "     47.5    94.9    23.7"}));

  const int first = e2e::FindLine(r.listing, "***** INITIALIZATION DATA *****") - 2;
  ASSERT_GE(first, 0);
  EXPECT_EQ(Slice(r.listing, first, expected.size()), expected);
  // The table section starts its own page right after.
  const std::vector<std::string> next = Slice(r.listing, first + static_cast<int>(expected.size()), 1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].substr(0, 1), "1");
  EXPECT_TRUE(Messages(r.listing).empty());
}

TEST(GridSectionsEndToEnd, EveryInputErrorIsReportedBeforeTheFatalLine) {
  const e2e::RunResult r = e2e::RunDeck(ReadDeck("grid_errors.dat"));
  ASSERT_TRUE(r.listing_exists);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> expected = {
      "     -----BOX MODIFICATION RECORD OUTSIDE THE GRID:    1    3    1    1    1    1",
      "     -----GRID BLOCK DZ ERROR AT IJK =    2    1    1",
      "     -----NEGATIVE NUMBER OF KZ MODIFICATION RECORDS =   -1",
      "     -----POROSITY ERROR AT IJK =    2    2    1",
      "     -----POROSITY ERROR AT IJK =    1    2    2",
      "     -----GRID BLOCK TX ERROR AT IJK =    2    2    2",
      "     -----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        6). RUN TERMINATED.-----",
  };
  EXPECT_EQ(Messages(r.listing), expected);
  // Each message follows an empty line; the refused box follows its echo.
  const int refused = e2e::FindLine(r.listing, "BOX MODIFICATION RECORD OUTSIDE THE GRID");
  ASSERT_GE(refused, 2);
  EXPECT_EQ(r.listing[static_cast<size_t>(refused - 1)], kB);
  EXPECT_EQ(r.listing[static_cast<size_t>(refused - 2)], k18 + "1   3   1   1   1   1  0.5000E+02");
  // The refused DX box changed nothing: no DX distribution is involved, so
  // check the depth tops, which follow from DZ only (DZ(2,1,1) = -5).
  const int tops = e2e::FindLine(r.listing, "DEPTHS TO GRID BLOCK TOPS");
  ASSERT_GE(tops, 0);
  const std::vector<std::string> tops_expected = {
      k14 + "********** DEPTHS TO GRID BLOCK TOPS **********", kB,
      kB, " K = 1", kB, "    5000.   5000.", "    5000.   5000.",
      kB, " K = 2", kB, "    5010.   4995.", "    5010.   5010.",
  };
  EXPECT_EQ(Slice(r.listing, tops, tops_expected.size()), tops_expected);
}

// Fourteen columns: the dimension message follows the grid section, the later
// sections read the deck in step on the 13 columns the arrays hold and report
// their own errors, and the fatal-error line counts them all.
TEST(GridSectionsEndToEnd, OversizedGridStillReportsTheErrorsOfEverySection) {
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  const e2e::RunResult r = e2e::RunDeck(ReadDeck("grid_oversized.dat"));
  ASSERT_TRUE(r.listing_exists);
  EXPECT_EQ(r.status, 1) << r.console;
  EXPECT_EQ(r.console.find("DECK READING ERROR"), std::string::npos) << r.console;
  const std::vector<std::string> expected = {
      "     -----GRID BLOCK DZ ERROR AT IJK =    2    1    1",
      "     -----NO. OF X-DIRECTION BLOCKS CANNOT EXCEED    13",
      "     -----POROSITY ERROR AT IJK =    2    1    1",
      "     -----FIRST SAT ENTRY FOR ROCK REGION    2 SHOULD EQUAL -0.10.",
      "     -----INIT SO ERROR AT GRID BLOCK IJK =     3    2    1",
      "     -----INIT SAT SUM ERROR AT GRID BLOCK IJK =     3    2    1 SUMSAT =    1.40000",
      "     -----FACT1 ERROR",
      "     -----BOX MODIFICATION RECORD OUTSIDE THE GRID:    3    2    1    1    1    1",
      "     -----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        8). RUN TERMINATED.-----",
  };
  EXPECT_EQ(Messages(r.listing), expected);
  // The dimension message comes right after the depths of the grid section,
  // after an empty line.
  const int message = e2e::FindLine(r.listing, "NO. OF X-DIRECTION BLOCKS");
  ASSERT_GE(message, 2);
  EXPECT_EQ(r.listing[message - 1], kB);
  // Row 2 of the block tops: 13 cells; the 14th top of the deck is not kept.
  std::string tops = " ";
  for (int i = 1; i <= 13; ++i) tops += "   5000.";
  EXPECT_EQ(r.listing[message - 2], tops);
  // Region numbers: 13 of the 14 of each row, read in step (the last one of
  // row 2 stands on a line of its own in the deck).
  const int regions = e2e::FindLine(r.listing, "ROCK REGION DISTRIBUTION");
  ASSERT_GE(regions, 0);
  const int k1 = e2e::FindLine(r.listing, " K =", regions);
  ASSERT_GE(k1, 0);
  std::string row;
  for (int i = 1; i <= 13; ++i) row += i <= 7 ? "     1" : "     2";
  EXPECT_EQ(Slice(r.listing, k1 + 2, 2), (std::vector<std::string>{" " + row, " " + row}));
}

}  // namespace
}  // namespace quarling
