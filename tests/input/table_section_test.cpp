// The table section run in memory on small decks: the whole echo of a plain
// deck, then the region distributions, the validation messages and the
// stored (converted and derived) values.
#include "input/table_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/section.h"

namespace quarling {
namespace {

// Deck pieces. A rock region: comment card, table rows, comment card, KR3P SWR.
const char* const kRockRegion =
    "ROCK TABLE: SAT KROW KRW KRG KROG PCOW PCGO\n"
    "-0.10 0.0 0.0 0.0 0.0 0.0 0.0\n"
    "0.20 0.0 0.0 0.0 0.0 5.0 0.0\n"
    "1.00 1.0 0.6 0.0 1.0 0.0 0.0\n"
    "1.10 1.0 0.6 0.0 1.0 0.0 0.0\n"
    "KR3P SWR\n"
    "0 0.2\n";

// A PVT region up to its gas option, and the read gas table with densities.
const char* const kPvtHead =
    "PBO DBP GBP\n"
    "2000.0 5000.0 0.1\n"
    "VSLOPE BSLOPE RSLOPE PMAX REPRS\n"
    "-0.0001 -0.00002 0.0 4000.0 0\n"
    "OIL: P MUO BO RSO\n"
    "14.7 1.2 1.05 10.0\n"
    "2000.0 0.9 1.2 561.5\n"
    "4000.0 0.7 1.3 900.0\n"
    "WATER: P MUW BW RSW\n"
    "14.7 0.5 1.02 0.0\n"
    "4000.0 0.5 1.01 0.0\n";
// The gas part is a separate piece so that a test can join kPvtHead to a different gas part, as
// the generated-gas test does. Option 0 means the table rows are in the deck. The last row reaches
// PMAX (4000.0), which ends the table.
const char* const kPvtGas =
    "GAS OPTION\n"
    "0\n"
    "GAS: P MUG BG PSP CR\n"
    "14.7 0.012 1.2 0.0 4.0E-6\n"
    "2000.0 0.018 0.0075 1.0E8 4.0E-6\n"
    "4000.0 0.025 0.004 4.0E8 4.0E-6\n"
    "DENSITIES\n"
    "45.0 62.4 0.06\n";

// Strings in one source file are built in the order of their definitions, so this one must stay
// above kPlainDeck, which copies it.
const std::string kPvtRegion = std::string(kPvtHead) + kPvtGas;

// A marker card behind the section. Tests compare it with next_line to show that the section read
// exactly its own cards, neither one too few nor one too many.
const char* const kNextSection = "NEXT SECTION\n";

// One rock region, one PVT region, read gas table.
const std::string kPlainDeck = std::string("NUMBER OF ROCK AND PVT REGIONS\n1 1\n") + kRockRegion +
                               kPvtRegion + kNextSection;

// Changes only the first match, so from must be long enough to hit the intended card, or the
// intended card must come first. In kPvtHead, "4000.0 0" also matches the last oil row, but the
// PMAX card stands above it and is the one changed. An empty to deletes the piece.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A piece that is not found fails the test and the text comes back unchanged. EXPECT is needed
  // because the ASSERT macros return without a value and do not compile in a function that returns
  // a string.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// What one run leaves behind. It owns the state through a unique_ptr, so a run can be moved but
// not copied, and tests may keep several runs side by side without one touching another.
struct SectionRun {
  std::unique_ptr<ReservoirState> state;
  std::vector<std::string> lines;
  std::string next_line;  // the deck line after the section

  // Index of the first line holding text, or -1.
  int Find(const std::string& text, int from = 0) const {
    // A from at or past the end gives -1 at once. A negative from would index before the first
    // line, so callers check an earlier result before they pass it on.
    for (int n = from; n < static_cast<int>(lines.size()); ++n)
      if (lines[n].find(text) != std::string::npos) return n;
    return -1;
  }
  // Counts lines, not occurrences: a line that holds the text twice adds one.
  int Count(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    }));
  }
};

// A 2 x 1 x 1 grid (or nx x ny x nz) with block centres at 5100 and 4900 ft.
SectionRun RunSection(const std::string& deck_text, int32_t nx = 2, int32_t ny = 1,
                      int32_t nz = 1) {
  SectionRun run;
  run.state = NewReservoirState();
  // The reference names the heap object, not the pointer, so the reader callback below fills the
  // same state that the returned run owns.
  ReservoirState& s = *run.state;
  s.NX = nx;
  s.NY = ny;
  s.NZ = nz;
  // Only column 1 lies at 5100 ft; every other column is at 4900 ft. Around the datum of 5000 ft
  // this gives one block below and the rest above, so a wrong sign in the bubble point gradient
  // shows up.
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) s.DEPTH(i, j, k) = i == 1 ? 5100.0f : 4900.0f;
  // The callback runs inside ReadSection, while s is still alive, so capturing by reference is
  // enough. The listing comes back as lines and the unread part of the deck as rest.
  testing::SectionOutput r = testing::ReadSection(
      deck_text, [&](DeckReader& deck, Listing& listing) { ReadTableSection(deck, listing, s); });
  run.lines = r.lines;
  run.next_line = testing::FirstLine(r.rest);
  return run;
}

TEST(TableSection, PlainDeckEchoesEveryTableInItsColumns) {
  const SectionRun run = RunSection(kPlainDeck);
  // Deck values are echoed as given, while the slope tables use converted ones: RSO 561.5 appears
  // as 561.50 in the oil table and as 100.0 further down. A slope row belongs to the upper end of
  // its interval, so three oil entries give two rows. The first is (1.2 - 1.05) / (2000.0 - 14.7)
  // = 0.7556E-04, and for RSO (99.998 - 1.781) / 1985.3 = 0.4947E-01.
  const std::vector<std::string> expected = {
      "1",
      "              ***** EMPIRICAL DATA TABLES *****",
      " ",
      " ",
      "              *** NUMBER OF REGIONS ***",
      "                   ROCK          1",
      "                   PVT           1",
      " ",
      " ",
      "1",
      "              ROCK REGION #     1",
      " ",
      "  SATURATION    KROT      KRW       KRG        KROG     PCOW      PCGO",
      "                                                        (PSI)     (PSI)",
      " ",
      "    -0.1000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000",
      "     0.2000    0.0000    0.0000    0.0000    0.0000    5.0000    0.0000",
      "     1.0000    1.0000    0.6000    0.0000    1.0000    0.0000    0.0000",
      "     1.1000    1.0000    0.6000    0.0000    1.0000    0.0000    0.0000",
      " ",
      " ",
      "          THE THREE-PHASE REL. PERM. CALC. IS NOT USED.",
      "          IRREDUCIBLE WATER SATURATION IS 0.2000",
      "1",
      "              PVT REGION #     1",
      " ",
      " ",
      " ",
      "         BUBBLE POINT PARAMETERS:",
      "    BUBBLE POINT PRESSURE (PSI)     2000.000",
      "    BUBBLE POINT DEPTH (FT)         5000.000",
      "    BUBBLE POINT GRADIENT (PSI/FT)     0.100",
      " ",
      " ",
      "   VSLOPE     BSLOPE       RSLOPE     PMAX  REPRS",
      "  (CP/PSI) (RB/STB/PSI)    (1/PSI)   (PSI)",
      " ",
      " -0.100E-03 -0.200E-04       0.00   4000.00     0",
      " ",
      "     -----VSLOPE FOR PVT REGION    1 IS NEGATIVE",
      " ",
      " ",
      "     **** SATURATED OIL PVT PROPERTIES ****",
      "     PRESSURE  VISCOSITY    FVF    SOLN. GAS",
      "      (PSI)       (CP)    (RB/STB)  (SCF/STB)",
      " ",
      "         14.7   1.2000    1.0500     10.00",
      "       2000.0   0.9000    1.2000    561.50",
      "       4000.0   0.7000    1.3000    900.00",
      " ",
      " ",
      "         **** WATER PVT PROPERTIES ***",
      "     PRESSURE  VISCOSITY    FVF    SOLN. GAS",
      "      (PSI)       (CP)    (RB/STB)  (SCF/STB)",
      " ",
      "         14.7   0.5000    1.0200      0.00",
      "       4000.0   0.5000    1.0100      0.00",
      " ",
      " ",
      "       ****  GAS  PVT AND ROCK COMP. ****",
      "     PRESSURE  VISCOSITY    FVF     PSEUDO-PRS  ROCK COMP.",
      "      (PSI)       (CP)   (RCF/SCF) (PSIA**2/CP)  (1/PSI)",
      " ",
      "         14.7   0.0120  0.1200E+01  0.0000E+00   0.400E-05",
      "       2000.0   0.0180  0.7500E-02  0.1000E+09   0.400E-05",
      "       4000.0   0.0250  0.4000E-02  0.4000E+09   0.400E-05",
      " ",
      " ",
      "       *** DENSITIES AT STD. CONDITIONS ***",
      "              OIL      WATER      GAS",
      "           (LBM/SCF) (LBM/SCF) (LBM/SCF)",
      " ",
      "            45.0000   62.4000    0.0600",
      " ",
      " ",
      "              ***** SLOPES FOR COMPRESSIBILITY CALCULATIONS ****",
      " ",
      " ",
      "           PRESSURE     BO       DBO/DP       RSO     DRSO/DP",
      "            (PSI)    (RB/STB) (RB/STB/PSI)  (CF/CF)   (1/PSI)",
      " ",
      "            2000.0    1.2000   0.7556E-04    100.0   0.4947E-01",
      "            4000.0    1.3000   0.5000E-04    160.3   0.3014E-01",
      " ",
      " ",
      "           PRESSURE     BW       DBW/DP       RSW     DRSW/DP",
      "            (PSI)    (RB/STB) (RB/STB/PSI)  (CF/CF)   (1/PSI)",
      " ",
      "            4000.0    1.0100  -0.2509E-05      0.0   0.0000E+00",
      " ",
      " ",
      "            PRESSURE         BG            DBG/DP",
      "             (PSI)        (RCF/SCF)    (RCF/SCF/PSI)",
      " ",
      "             2000.0      0.7500E-02    -0.6007E-03",
      "             4000.0      0.4000E-02    -0.1750E-05",
  };
  // The whole vectors are compared, so an extra, missing or moved blank line fails as well as a
  // changed number.
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.next_line, "NEXT SECTION");
  EXPECT_EQ(run.state->FatalErrorCount, 0);
  // The one warning is the negative VSLOPE. It prints in the same "-----" form as an error but
  // leaves the fatal count at 0.
  EXPECT_EQ(run.state->WarningCount, 1);
  EXPECT_FALSE(run.state->InputAborted);
}

TEST(TableSection, StoresCountsConversionsBubblePointsAndSlopes) {
  const SectionRun run = RunSection(kPlainDeck);
  const ReservoirState& s = *run.state;
  EXPECT_EQ(s.NROCK, 1);
  EXPECT_EQ(s.NPVT, 1);
  // The row that ends a table is itself an entry: SAT 1.10 is the fourth here, just as the rows at
  // PMAX are counted in NOIL, NWAT and NGAS.
  EXPECT_EQ(s.NSAT(1), 4);
  EXPECT_EQ(s.NOIL(1), 3);
  EXPECT_EQ(s.NWAT(1), 2);
  EXPECT_EQ(s.NGAS(1), 3);
  EXPECT_EQ(s.KR3P(1), 0);
  EXPECT_EQ(s.SWR(1), 0.2f);
  // PMAX has no region index: one value serves the whole run, while the counts, KR3P and SWR are
  // kept per region.
  EXPECT_EQ(s.PMAX, 4000.0f);
  // 561.5 SCF/STB is 0.17809 * 561.5 = 99.998 ft3/ft3.
  EXPECT_EQ(s.RSO(1, 2), 0.17809f * 561.5f);
  // The exact comparison above repeats the conversion in single precision; this one checks the
  // result against a number worked out by hand.
  EXPECT_NEAR(s.RSO(1, 2), 99.998f, 0.001f);
  // PBOT = PBO + (DBP - DEPTH) * GBP: 1990 at 5100 ft, 2010 at 4900 ft.
  EXPECT_EQ(s.PBOT(1, 1, 1), 1990.0f);
  EXPECT_EQ(s.PBOT(2, 1, 1), 2010.0f);
  // The earlier-step copy must start equal to PBOT, block by block.
  EXPECT_EQ(s.PBOTOLD(1, 1, 1), 1990.0f);
  EXPECT_EQ(s.PBOTOLD(2, 1, 1), 2010.0f);
  // The read gas table carries its own rock-compressibility pressures.
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(s.PRT(1, n), s.PGT(1, n));
  EXPECT_EQ(s.CR(1, 2), 4.0e-6f);
  // Slope entry 1 is 0; later entries the interval slopes.
  EXPECT_EQ(s.DBODP(1, 1), 0.0f);
  // The slopes are tiny, so the tolerances are too: 1e-9 against about 7.6e-5 here and 1e-11
  // against about -1.75e-6 in the next check. A looser bound could accept a zero slope.
  EXPECT_NEAR(s.DBODP(1, 2), 0.15f / 1985.3f, 1e-9f);
  EXPECT_NEAR(s.DBGDP(1, 3), (0.004f - 0.0075f) / 2000.0f, 1e-11f);
  EXPECT_EQ(s.RHOSCW(1), 62.4f);
}

// The section records the guide of the ordered SAT, which leading entries
// of RSO are ordered and KROW at 1 - SWR; tables out of order (which the
// section accepts) are recorded as such.
TEST(TableSection, RecordsTheOrderOfTheSaturationAndSolutionRatioTables) {
  // The plain deck is the ordered case: SAT rises through all four entries and RSO through all
  // three, so both recorded counts equal the table lengths.
  const SectionRun plain = RunSection(kPlainDeck);
  const TableOrder& o = plain.state->Order;
  EXPECT_EQ(o.recorded, 1);
  EXPECT_EQ(o.SATGUIDE(1).count, 4);
  EXPECT_EQ(o.RSO(1), 3);
  // SWR is 0.2, so the lookup is at 1 - 0.2 = 0.8, and (0.8 - 0.2) / (1.00 - 0.20) = 0.75.
  EXPECT_EQ(o.KROCW(1), 0.75f);  // KROW at 0.8, between 0.20 (0) and 1.00 (1)

  // The inner call adds a row at 0.10 after the one at 0.20, so SAT runs -0.10, 0.20, 0.10, 1.00,
  // 1.10. The outer call lets the last RSO fall from 561.5 to 500.
  const std::string disordered =
      Replace(Replace(kPlainDeck, "0.20 0.0 0.0 0.0 0.0 5.0 0.0\n",
                      "0.20 0.0 0.0 0.0 0.0 5.0 0.0\n0.10 0.0 0.0 0.0 0.0 5.0 0.0\n"),
              "4000.0 0.7 1.3 900.0", "4000.0 0.7 1.3 500.0");
  const SectionRun run = RunSection(disordered);
  const ReservoirState& s = *run.state;
  // The falling RSO is an oil compressibility error, the SAT order none.
  EXPECT_EQ(s.FatalErrorCount, 1);
  EXPECT_EQ(run.Count("OIL COMP ERROR FOR PVT REGION"), 1);
  EXPECT_EQ(s.NSAT(1), 5);
  // A single step back anywhere makes the SAT guide empty, not shorter. RSO differs: its count
  // keeps the ordered leading part, here 10 and 561.5, and stops before 500.
  EXPECT_EQ(s.Order.SATGUIDE(1).count, 0);
  EXPECT_EQ(s.Order.RSO(1), 2);
}

// The validation messages (the "-----" lines) from line from up to line to.
std::vector<std::string> Messages(const SectionRun& run, int from = 0, int to = -1) {
  std::vector<std::string> out;
  if (to < 0) to = static_cast<int>(run.lines.size());
  // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
  // Continuation lines such as the ADJUST REL PERM advice have no dashes and are left out.
  for (int n = from; n < to; ++n)
    if (run.lines[n].rfind("     -----", 0) == 0) out.push_back(run.lines[n]);
  return out;
}

// Positions outside the listing are skipped, so a block cut off at either end comes back shorter
// and fails the comparison with a readable difference.
std::vector<std::string> LinesFrom(const SectionRun& run, int from, int count) {
  std::vector<std::string> out;
  for (int n = from; n < from + count && n < static_cast<int>(run.lines.size()); ++n)
    if (n >= 0) out.push_back(run.lines[n]);
  return out;
}

TEST(TableSection, RegionsByFullDistributionAndByBoxes) {
  // Rock regions as a full distribution, PVT regions by one box over column 1.
  const std::string deck = std::string("REGIONS\n2 2\n") +
                           "ROCK REGIONS\n0\n1 2 2\n1 1 2\n" +
                           "PVT REGIONS\n1\n1 1 1 2 1 1 2\n" + kRockRegion + kRockRegion +
                           kPvtRegion + Replace(kPvtRegion, "2000.0 5000.0 0.1", "3000.0 5000.0 0.1") +
                           kNextSection;
  const SectionRun run = RunSection(deck, 3, 2, 1);
  const ReservoirState& s = *run.state;
  const int at = run.Find("***** ROCK REGION DISTRIBUTION *****");
  // The expected block starts two blank lines above the title, so the title must be at index 2 or
  // later. This also stops the test when the title is missing.
  ASSERT_GE(at, 2);
  const std::vector<std::string> expected = {
      " ",
      " ",
      "              ***** ROCK REGION DISTRIBUTION *****",
      " ",
      " ",
      " K =   1",
      " ",
      "      1     2     2",
      "      1     1     2",
      " ",
      " ",
      "              ***** PVT REGION MODIFICATIONS *****",
      " ",
      "                 I1  I2  J1  J2  K1  K2  IPVT",
      "                  1   1   1   2   1   1     2",
      " ",
      " ",
      "              ***** PVT REGION DISTRIBUTION *****",
      " ",
      " ",
      " K =   1",
      " ",
      "      2     1     1",
      "      2     1     1",
      "1",
      "              ROCK REGION #     1",
  };
  // The full distribution is printed straight away, while the boxes are listed first and then the
  // distribution they produce. Blocks outside the box show region 1.
  EXPECT_EQ(LinesFrom(run, at - 2, static_cast<int>(expected.size())), expected);
  EXPECT_EQ(s.IROCK(2, 1, 1), 2);
  EXPECT_EQ(s.IROCK(2, 2, 1), 1);
  EXPECT_EQ(s.IPVT(1, 2, 1), 2);
  EXPECT_EQ(s.IPVT(3, 2, 1), 1);
  // Each block takes the bubble point of its own PVT region.
  EXPECT_EQ(s.PBOT(1, 1, 1), 2990.0f);
  // Block 2 is outside the box and stays in region 1: 2000 + (5000 - 4900) * 0.1 = 2010. Block 1
  // above it used region 2: 3000 + (5000 - 5100) * 0.1 = 2990.
  EXPECT_EQ(s.PBOT(2, 1, 1), 2010.0f);
  EXPECT_EQ(s.NSAT(2), 4);
  EXPECT_EQ(s.NOIL(2), 3);
  EXPECT_EQ(run.Count("ROCK REGION #     2"), 1);
  EXPECT_EQ(run.Count("PVT REGION #     2"), 1);
  EXPECT_EQ(s.FatalErrorCount, 0);
  EXPECT_EQ(run.next_line, "NEXT SECTION");
}

TEST(TableSection, RegionNumbersOutsideTheTablesAndBoxesOutsideTheGridAreFatal) {
  // The first box lies inside the grid but names region 3 where only 2 exist. The second names a
  // valid region but reaches I = 4 in a grid of two columns.
  const std::string deck = std::string("REGIONS\n2 1\n") +
                           "ROCK REGIONS\n2\n1 1 1 1 1 1 3\n1 4 1 1 1 1 2\n" + kRockRegion +
                           kRockRegion + kPvtRegion + kNextSection;
  const SectionRun run = RunSection(deck);
  const ReservoirState& s = *run.state;
  // The search ends at the first rock table, so only messages about the distribution are compared.
  const std::vector<std::string> messages = Messages(run, 0, run.Find("ROCK REGION #     1"));
  ASSERT_EQ(messages.size(), 2u);
  // The refused box comes first although it is the second record: boxes are checked as they are
  // read, region numbers once all of them are applied. Only the start of the line is compared,
  // because the record's own numbers follow it.
  EXPECT_EQ(messages[0].rfind("     -----BOX MODIFICATION RECORD OUTSIDE THE GRID:", 0), 0u);
  EXPECT_EQ(messages[1], "     -----ROCK REGION NUMBER    3 OUT OF RANGE AT IJK =    1    1    1");
  EXPECT_EQ(s.IROCK(2, 1, 1), 1);  // the refused box was not applied
  EXPECT_EQ(s.FatalErrorCount, 2);
  // These errors are fatal for the run, but the reader keeps its place in the deck, so the tables
  // behind them are still read and checked.
  EXPECT_FALSE(s.InputAborted);
  EXPECT_EQ(run.next_line, "NEXT SECTION");
}

// Unlike the errors above, a bad count leaves the reader unable to tell how many tables follow, so
// it must stop and not guess.
TEST(TableSection, RegionCountsOutsideOneToThreeStopTheSection) {
  struct Case {
    const char* counts;
    int32_t fatal;
  } cases[] = {{"4 1", 1}, {"1 0", 1}, {"0 5", 2}};
  // The third case has both counts wrong and expects two errors, which shows that both are checked
  // before the section stops.
  for (const Case& c : cases) {
    const SectionRun run =
        RunSection(std::string("REGIONS\n") + c.counts + "\nDECK LINE AFTER THE COUNTS\n");
    EXPECT_EQ(run.state->FatalErrorCount, c.fatal) << c.counts;
    EXPECT_TRUE(run.state->InputAborted) << c.counts;
    // The card after the counts is still unread, so nothing was taken as a distribution or a
    // table.
    EXPECT_EQ(run.next_line, "DECK LINE AFTER THE COUNTS") << c.counts;
  }
  const SectionRun run = RunSection("REGIONS\n0 5\nNEXT\n");
  EXPECT_EQ(Messages(run), (std::vector<std::string>{
                               "     -----NUMBER OF ROCK REGIONS OUT OF RANGE 1 TO 3:    0",
                               "     -----NUMBER OF PVT REGIONS OUT OF RANGE 1 TO 3:    5",
                           }));
}

TEST(TableSection, RockTableMessagesEntriesFirstThenEndPointsRegionByRegion) {
  // Entry 2 has KROW 1.5, KRW -0.1 and PCGO -1.0, and entry 4 has KRG 1.2 and PCOW -2.0. SAT
  // starts at 0.00 and ends at 1.02, each within range but not at the required end point. SWR 1.5
  // is out of range too.
  const std::string rock1 =
      "ROCK TABLE 1\n"
      "0.00 0.0 0.0 0.0 0.0 0.0 0.0\n"
      "0.50 1.5 -0.1 0.0 0.0 0.0 -1.0\n"
      "1.00 1.0 0.6 0.0 1.0 0.0 0.0\n"
      "1.02 1.0 0.6 1.2 1.0 -2.0 0.0\n"
      "KR3P SWR\n"
      "1 1.5\n";
  // Here SAT itself is out of range at both ends, -0.20 and 1.20. Each draws an entry message
  // only; no FIRST or LAST message follows for this region.
  const std::string rock2 =
      "ROCK TABLE 2\n"
      "-0.20 0.0 0.0 0.0 1.1 0.0 0.0\n"
      "1.20 1.0 0.6 0.0 1.0 0.0 0.0\n"
      "KR3P SWR\n"
      "2 0.1\n";
  const std::string deck = std::string("REGIONS\n2 1\nROCK REGIONS\n0\n1 2\n") + rock1 + rock2 +
                           kPvtRegion + kNextSection;
  const SectionRun run = RunSection(deck);
  const ReservoirState& s = *run.state;
  EXPECT_EQ(s.NSAT(1), 4);  // SAT 1.00 does not end the table, 1.02 does
  EXPECT_EQ(s.NSAT(2), 2);
  // KR3P 1 and KR3P 2 both select the three-phase calculation, so the line appears once for each
  // region.
  EXPECT_EQ(run.Count("          THE THREE-PHASE REL. PERM. CALC. IS USED."), 2);
  const int pvt = run.Find("PVT REGION #     1");
  // Entry checks for both regions come first, then the end points and SWR. Within one entry the
  // messages follow the column order of the table.
  EXPECT_EQ(Messages(run, 0, pvt),
            (std::vector<std::string>{
                "     -----KROW ERROR FOR ROCK REGION    1 AND ENTRY #     2",
                "     -----KRW ERROR FOR ROCK REGION    1 AND ENTRY #     2",
                "     -----PCGO ERROR FOR ROCK REGION    1 AND ENTRY #     2",
                "     -----KRG ERROR FOR ROCK REGION    1 AND ENTRY #     4",
                "     -----PCOW ERROR FOR ROCK REGION    1 AND ENTRY #     4",
                "     -----SAT ERROR FOR ROCK REGION    2 AND ENTRY #     1",
                "     -----KROG ERROR FOR ROCK REGION    2 AND ENTRY #     1",
                "     -----SAT ERROR FOR ROCK REGION    2 AND ENTRY #     2",
                "     -----FIRST SAT ENTRY FOR ROCK REGION    1 SHOULD EQUAL -0.10.",
                "     -----LAST SAT ENTRY FOR ROCK REGION    1 SHOULD EQUAL 1.10.",
                "     -----3-PHASE SWR ERROR FOR ROCK REGION    1",
            }));
  // The advice line carries no dashes, so Messages does not return it. The block is therefore
  // compared line by line, with its blank lines.
  const int first = run.Find("-----FIRST SAT ENTRY");
  EXPECT_EQ(LinesFrom(run, first - 1, 4),
            (std::vector<std::string>{
                " ",
                "     -----FIRST SAT ENTRY FOR ROCK REGION    1 SHOULD EQUAL -0.10.",
                "          ADJUST REL PERM AND CAP PRESS CURVES ALSO.",
                " ",
            }));
  // Eight entry errors and three from the end points and SWR: each message counts once.
  EXPECT_EQ(s.FatalErrorCount, 11);
  EXPECT_EQ(run.next_line, "NEXT SECTION");
}

TEST(TableSection, TableWithoutItsEndRowWithinTheCapacityStopsTheSection) {
  // SAT stays at 0.5, so no row can end the table and the reader fills it to its capacity.
  std::string rows;
  for (int32_t n = 1; n <= MaxTableEntries; ++n) rows += "0.5 0.1 0.1 0.1 0.1 0.0 0.0\n";
  const SectionRun rock =
      RunSection(std::string("REGIONS\n1 1\nROCK TABLE\n") + rows + "KR3P SWR COMMENT\n0 0.2\n");
  EXPECT_EQ(Messages(rock),
            (std::vector<std::string>{
                "     -----ROCK TABLE FOR ROCK REGION    1 NOT ENDED WITHIN   25 ENTRIES"}));
  EXPECT_TRUE(rock.state->InputAborted);
  // The count stops at the capacity, and the next card is left unread, so nothing is stored past
  // the end of the arrays. The 25 in the expected texts is written out and must change together
  // with MaxTableEntries.
  EXPECT_EQ(rock.state->NSAT(1), MaxTableEntries);
  EXPECT_EQ(rock.next_line, "KR3P SWR COMMENT");

  std::string oil;
  // The pressures run from 100 to 2500, rising but below PMAX 4000, so only the capacity can stop
  // this table.
  for (int32_t n = 1; n <= MaxTableEntries; ++n) oil += std::to_string(100 * n) + " 1.0 1.1 50.0\n";
  const std::string pvt = Replace(kPvtHead, "14.7 1.2 1.05 10.0\n2000.0 0.9 1.2 561.5\n4000.0 0.7 1.3 900.0\n", oil);
  const SectionRun run = RunSection(std::string("REGIONS\n1 1\n") + kRockRegion + pvt);
  // Only the last message is compared, because the VSLOPE warning of kPvtHead comes before it. The
  // warning does not enter the fatal count below.
  EXPECT_EQ(Messages(run).back(),
            "     -----OIL TABLE FOR PVT REGION    1 NOT ENDED WITHIN   25 ENTRIES");
  EXPECT_EQ(run.state->FatalErrorCount, 1);
  EXPECT_TRUE(run.state->InputAborted);
  EXPECT_EQ(run.next_line, "WATER: P MUW BW RSW");
}

TEST(TableSection, PvtMessagesInTheOrderOfTheirTables) {
  // Nearly every card carries a wrong value, so one run shows the order of the checks. Oil
  // pressures fail in three ways: -5.0 is negative, 1500.0 falls below the entry before it, and
  // 5000.0 lies above PMAX. VSLOPE is positive here and draws no message.
  const std::string pvt =
      "PBO DBP GBP\n"
      "100.0 5000.0 2.0\n"
      "VSLOPE BSLOPE RSLOPE PMAX REPRS\n"
      "0.0001 0.0001 0.5 4000.0 1\n"
      "OIL\n"
      "-5.0 1.2 1.05 10.0\n"
      "2000.0 -0.9 -1.2 -561.5\n"
      "1500.0 0.9 1.2 561.5\n"
      "5000.0 0.7 1.3 900.0\n"
      "WATER\n"
      "14.7 -0.5 1.02 0.0\n"
      "4000.0 0.5 -1.01 -1.0\n"
      "GAS OPTION\n"
      "0\n"
      "GAS\n"
      "14.7 -0.012 1.2 0.0 4.0E-6\n"
      "2000.0 0.018 -0.0075 -1.0E8 -4.0E-6\n"
      "4000.2 0.025 0.004 4.0E8 4.0E-6\n"
      "DENSITIES\n"
      "0.0 -1.0 0.0\n";
  const SectionRun run = RunSection(std::string("REGIONS\n1 1\n") + kRockRegion + pvt + kNextSection);
  const ReservoirState& s = *run.state;
  EXPECT_EQ(s.NOIL(1), 4);  // 5000 >= PMAX ends the table
  EXPECT_EQ(s.NGAS(1), 3);
  EXPECT_EQ(s.REPRS, 1);
  // 100 + (5000 - 5100) * 2 = -100 is refused, while 100 + (5000 - 4900) * 2 = 300 passes. That is
  // why only block 1 is named below.
  EXPECT_EQ(s.PBOT(1, 1, 1), -100.0f);
  EXPECT_EQ(s.PBOT(2, 1, 1), 300.0f);
  // The search stops at the slope heading, since the compressibility checks add their own messages
  // after it. The gas pressure 4000.2 is also the rock pressure of its entry, so it is reported
  // under both names, and the list expects the ROCK PRES line twice.
  EXPECT_EQ(Messages(run, 0, run.Find("SLOPES FOR COMPRESSIBILITY")),
            (std::vector<std::string>{
                "     -----BUBBLE POINT PRESSURE ERROR IN GRID BLOCK IJK =     1    1    1",
                "     -----BSLOPE FOR PVT REGION    1 IS POSITIVE",
                "     -----RSLOPE FOR PVT REGION    1IS NOT ZERO",
                "     -----POT ERROR FOR PVT REGION    1 AND ENTRY #     1",
                "     -----MUO ERROR FOR PVT REGION    1 AND ENTRY #     2",
                "     -----BO ERROR FOR PVT REGION    1 AND ENTRY #     2",
                "     -----RSO ERROR FOR PVT REGION    1 AND ENTRY #     2",
                "     -----POT ERROR FOR PVT REGION    1 AND ENTRY #     3",
                "     -----POT ERROR FOR PVT REGION    1 AND ENTRY #     4",
                "     -----MUW ERROR FOR PVT REGION    1 AND ENTRY #     1",
                "     -----BW ERROR FOR PVT REGION    1 AND ENTRY #     2",
                "     -----RSW ERROR FOR PVT REGION    1 AND ENTRY #     2",
                "     -----MUG ERROR FOR PVT REGION    1 AND ENTRY #     1",
                "     -----BG ERROR FOR PVT REGION    1 AND ENTRY #     2",
                "     -----CR ERROR FOR PVT REGION    1 AND ENTRY #     2",
                "     -----PSEUDO-PRES ERROR FOR PVT REGION    1 AND ENTRY #     2",
                "     -----PGT ERROR FOR PVT REGION    1 AND ENTRY #     3",
                "     -----ROCK PRES ERROR FOR PVT REGION    1 AND ENTRY #     3",
                "     -----ROCK PRES ERROR FOR PVT REGION    1 AND ENTRY #     3",
                "     -----OIL DENSITY FOR PVT REGION    1 IN ERROR",
                "     -----WATER DENSITY FOR PVT REGION    1 IN ERROR",
                "     -----GAS DENSITY  FOR PVT REGION    1 IN ERROR",
            }));
  EXPECT_EQ(s.WarningCount, 2);
  EXPECT_EQ(run.next_line, "NEXT SECTION");
}

// Viscosities and volume factors must be finite and not below the smallest
// value the run can divide by; 0 and a value so small that mobilities
// overflow are refused like a negative one, naming region and entry.
TEST(TableSection, ViscositiesAndVolumeFactorsMustBePositiveAndFinite) {
  // Each case changes one number in an otherwise good region. 1.0E-39 is positive but below the
  // smallest normal float, about 1.2E-38, so a plain test for greater than 0 would not be enough.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"4000.0 0.5 1.01 0.0", "4000.0 0.5 0.0 0.0", "BW ERROR FOR PVT REGION    1 AND ENTRY #     2"},
      {"14.7 0.5 1.02 0.0", "14.7 0.0 1.02 0.0", "MUW ERROR FOR PVT REGION    1 AND ENTRY #     1"},
      {"2000.0 0.9 1.2 561.5", "2000.0 1.0E-39 1.2 561.5",
       "MUO ERROR FOR PVT REGION    1 AND ENTRY #     2"},
      {"2000.0 0.9 1.2 561.5", "2000.0 0.9 1.0E-7 561.5",
       "BO ERROR FOR PVT REGION    1 AND ENTRY #     2"},
      {"2000.0 0.018 0.0075", "2000.0 0.00005 0.0075", "MUG ERROR FOR PVT REGION    1 AND ENTRY #     2"},
      {"4000.0 0.025 0.004", "4000.0 0.025 0.0", "BG ERROR FOR PVT REGION    1 AND ENTRY #     3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    // The from texts include neighbouring columns on purpose: "2000.0" alone would match the PBO
    // card first.
    const std::string pvt = Replace(kPvtRegion, c.from, c.to);
    const SectionRun run = RunSection(std::string("REGIONS\n1 1\n") + kRockRegion + pvt + kNextSection);
    // The plain region's only other message is its VSLOPE warning.
    const int slopes = run.Find("SLOPES FOR COMPRESSIBILITY");
    EXPECT_EQ(Messages(run, 0, slopes),
              (std::vector<std::string>{"     -----VSLOPE FOR PVT REGION    1 IS NEGATIVE",
                                        std::string("     -----") + c.message}));
    // Only a lower bound, because the same bad value may also fail a compressibility check after
    // the slope heading.
    EXPECT_GE(run.state->FatalErrorCount, 1);
  }
  // The smallest usable values themselves pass.
  EXPECT_TRUE(UsableViscosity(SmallestViscosity));
  EXPECT_TRUE(UsableVolumeFactor(SmallestVolumeFactor));
  // Infinity passes any lower bound, and every ordered comparison with NaN is false, so both need
  // a check of their own.
  EXPECT_FALSE(UsableVolumeFactor(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(UsableViscosity(std::numeric_limits<float>::quiet_NaN()));
}

TEST(TableSection, CompressibilityChecksFollowTheSlopeTables) {
  // BO now rises by 0.55 from entry 1 to 2 while RSO gains only 10 SCF/STB, so the oil swells far
  // more than the dissolved gas accounts for.
  std::string pvt = Replace(kPvtRegion, "2000.0 0.9 1.2 561.5", "2000.0 0.9 1.6 20.0");
  // BW now rises from 1.02 to 1.05 with no gas in solution, and in the next edit BG rises from
  // 0.0075 to 0.009. Both would mean a volume that grows with pressure.
  pvt = Replace(pvt, "4000.0 0.5 1.01 0.0", "4000.0 0.5 1.05 0.0");
  pvt = Replace(pvt, "4000.0 0.025 0.004 4.0E8", "4000.0 0.025 0.009 4.0E8");
  const SectionRun run = RunSection(std::string("REGIONS\n1 1\n") + kRockRegion + pvt + kNextSection);
  const int slopes = run.Find("SLOPES FOR COMPRESSIBILITY");
  // Messages starts at this index, and -1 would read before the first line, so the test must stop
  // here if the heading is missing.
  ASSERT_GE(slopes, 0);
  EXPECT_EQ(Messages(run, slopes), (std::vector<std::string>{
                                       "     -----OIL COMP ERROR FOR PVT REGION    1 AND ENTRY #     2",
                                       "     -----WATER COMP ERROR FOR PVT REGION    1 AND ENTRY #     2",
                                       "     -----GAS COMP ERROR FOR PVT REGION    1 AND ENTRY #     3",
                                   }));
  // The messages come after the last slope row.
  EXPECT_GT(run.Find("-----OIL COMP ERROR"), run.Find("DBG/DP"));
  EXPECT_EQ(run.state->FatalErrorCount, 3);
}

TEST(TableSection, SingleEntryOilTableAndGasSlightlyAbovePmaxPass) {
  // Deletes the first two oil rows. The remaining row is at PMAX and so ends the table as its
  // first entry.
  std::string pvt = Replace(kPvtRegion, "14.7 1.2 1.05 10.0\n2000.0 0.9 1.2 561.5\n", "");
  // 4000.05 is above PMAX 4000 and still passes, while 4000.2 in the message test is refused: the
  // gas table allows a small excess.
  pvt = Replace(pvt, "4000.0 0.025 0.004", "4000.05 0.025 0.004");
  const SectionRun run = RunSection(std::string("REGIONS\n1 1\n") + kRockRegion + pvt + kNextSection);
  EXPECT_EQ(run.state->NOIL(1), 1);
  EXPECT_EQ(run.state->FatalErrorCount, 0);
  // No oil slope rows: the water slope heading follows the oil heading at once.
  const int oil = run.Find("DBO/DP");
  ASSERT_GE(oil, 0);
  // Index oil + 1 is the line of units and oil + 2 the blank that closes the heading. The two
  // blanks after it already open the water table.
  EXPECT_EQ(LinesFrom(run, oil + 2, 4),
            (std::vector<std::string>{" ", " ", " ",
                                      "           PRESSURE     BW       DBW/DP       RSW     DRSW/DP"}));
}

TEST(TableSection, RepeatedPressureGivesAZeroSlopeNotADivisionByZero) {
  const std::string pvt = Replace(kPvtRegion, "2000.0 0.9 1.2 561.5\n",
                                  "2000.0 0.9 1.2 561.5\n2000.0 0.9 1.25 600.0\n");
  const SectionRun run = RunSection(std::string("REGIONS\n1 1\n") + kRockRegion + pvt + kNextSection);
  const ReservoirState& s = *run.state;
  // Entry 3 is read next, so a wrong count must stop the test here.
  ASSERT_EQ(s.NOIL(1), 4);
  // BO goes from 1.2 to 1.25 over a pressure step of 0. The quotient would be infinite, so the
  // slope is stored as 0.
  EXPECT_EQ(s.DBODP(1, 3), 0.0f);
  EXPECT_EQ(s.DRSODP(1, 3), 0.0f);
  // The row is still printed, with RSO 600 * 0.17809 = 106.9. A repeated pressure is no error;
  // only a falling one is.
  EXPECT_EQ(run.Count("            2000.0    1.2500   0.0000E+00    106.9   0.0000E+00"), 1);
  EXPECT_EQ(s.FatalErrorCount, 0);
}

TEST(TableSection, GeneratedGasTableTakesTheRockCompressibilityRecords) {
  // PMAX 2014.7 with five generated entries: 14.7, 514.7, ..., 2014.7.
  std::string head = Replace(kPvtHead, "4000.0 0", "2014.7 0");
  // The last oil and water rows must move to the new PMAX as well. Left at 4000.0 they would end
  // their tables above it, which is a pressure error.
  head = Replace(head, "4000.0 0.7 1.3 900.0", "2014.7 0.7 1.3 900.0");
  head = Replace(head, "4000.0 0.5 1.01 0.0", "2014.7 0.5 1.01 0.0");
  // The 5 is the number of entries to generate, so the step is (2014.7 - 14.7) / 4 = 500. With gas
  // option 1 the rock compressibility has its own heading and records.
  const std::string gas_head =
      "GAS OPTION\n1\nGAS COMPOSITION\n1 5 150.0 0.7\n0 0 0 1 0 0 0 0 0 0 0 0\n"
      "ROCK COMPRESSIBILITY\n";
  const std::string densities = "DENSITIES\n45.0 62.4 0.06\n";

  // A single record at PMAX: constant compressibility at every gas pressure.
  const SectionRun one = RunSection(std::string("REGIONS\n1 1\n") + kRockRegion + head +
                                    gas_head + "2014.7 4.0E-6\n" + densities + kNextSection);
  const ReservoirState& s = *one.state;
  ASSERT_EQ(s.NGAS(1), 5);
  for (int32_t n = 1; n <= 5; ++n) {
    // The deck gave one pressure only, yet every entry has one: the record is spread over the
    // generated gas pressures.
    EXPECT_EQ(s.PRT(1, n), s.PGT(1, n)) << n;
    EXPECT_EQ(s.CR(1, n), 4.0e-6f) << n;
  }
  const int at = one.Find("**** ROCK COMPRESSIBILITY ****");
  ASSERT_GE(at, 2);
  // The listing shows the single record as it was read, not the five entries made from it.
  EXPECT_EQ(LinesFrom(one, at - 2, 7),
            (std::vector<std::string>{
                " ",
                " ",
                "       **** ROCK COMPRESSIBILITY ****",
                "     PRESSURE    ROCK COMP.",
                "      (PSI)      (1/PSI)",
                " ",
                "       2014.7   0.400E-05",
            }));
  // The record is at index at + 4 and two blanks follow, so the next title stands at at + 7 and no
  // further row was printed.
  EXPECT_EQ(one.Find("*** DENSITIES AT STD. CONDITIONS ***"), at + 7);
  EXPECT_EQ(one.next_line, "NEXT SECTION");

  // A full table: one record per generated entry.
  const SectionRun full = RunSection(std::string("REGIONS\n1 1\n") + kRockRegion + head +
                                     gas_head +
                                     "14.7 1.0E-6\n514.7 2.0E-6\n1014.7 3.0E-6\n"
                                     "1514.7 4.0E-6\n2014.7 5.0E-6\n" +
                                     densities + kNextSection);
  // The third generated pressure is 14.7 + 2 * 500 = 1014.7, and the record given for it is stored
  // at the same entry.
  EXPECT_EQ(full.state->PRT(1, 3), 1014.7f);
  EXPECT_EQ(full.state->CR(1, 5), 5.0e-6f);
  EXPECT_EQ(full.Count("       1514.7   0.400E-05"), 1);
  EXPECT_EQ(full.next_line, "NEXT SECTION");
}

}  // namespace
}  // namespace quarling
