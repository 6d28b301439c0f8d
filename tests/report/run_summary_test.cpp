/*
 * Checks the run summary by printing it into a captured listing and comparing the lines with
 * expected text. The tests fill the step history of a fresh state, choose plots through PlotCodes,
 * and pass the state to Print, which returns the lines. Helpers then look up plot headings and
 * rulers in those lines, so a test can check one part without spelling out the whole listing.
 * History entries count only up to HistoryLength, which has to be set along with the values.
 */
#include "report/run_summary.h"

#include <gtest/gtest.h>

#include "support/capacities.h"

#include <cstring>

#include "support/listing_capture.h"

namespace quarling {
namespace {

using testing::Blanks;
using testing::FindLine;
using testing::kEmpty;
using testing::ListingCapture;
using testing::Repeat;

using Lines = std::vector<std::string>;

// Ten pieces of ten characters and a closing "+" make 101 characters, so the "+" signs mark every
// tenth of the plot width. The same line stands above and below the plot lines.
const std::string kRuler = Blanks(20) + Repeat("+---------", 10) + "+";

Lines Print(const ReservoirState& s) {
  ListingCapture c;
  PrintRunSummary(c.L, s);
  return c.Lines();
}

// A history of n steps of 10 days with a producing well and nothing else.
void FillProduction(ReservoirState& s, int32_t n) {
  s.HistoryLength = n;
  for (int32_t e = 1; e <= n; ++e) {
    s.StepHistory[HistStep](e) = static_cast<float>(e);
    // The last time is 10 * n days, which the tests rely on for the time axis: five steps end at
    // 50 days.
    s.StepHistory[HistTime](e) = 10.0f * static_cast<float>(e);
    s.StepHistory[HistOilRate](e) = 1000.0f;
    s.StepHistory[HistPressure](e) = 3000.0f - static_cast<float>(e);
    s.StepHistory[HistCumOil](e) = 10.0f * static_cast<float>(e);
  }
}

// Values titles of the plots printed, in order.
std::vector<std::string> PlotTitles(const Lines& lines) {
  const std::string head = Blanks(30) + "FIELDWIDE PERFORMANCE RESULTS: ";
  std::vector<std::string> titles;
  for (const auto& l : lines)
    if (l.rfind(head, 0) == 0) titles.push_back(l.substr(head.size()));
  return titles;
}

TEST(RunSummary, TitlePageAndTableWithoutPlots) {
  auto s = NewReservoirState();
  std::strcpy(s->RunTitle, "TEST RUN ONE");
  s->HistoryLength = 2;
  // The values stand in the order of the history, which is not that of the printed columns. The
  // aquifer pair comes last here but is printed before the cumulatives, and cumulative water
  // (0.25) comes before cumulative gas (8).
  const float entry1[HistoryQuantities] = {1.0f,   10.0f,   1000.0f, 800.0f, 25.5f,  800.0f,
                                           0.025f, -250.0f, -1500.0f, 2990.25f, 10.0f, 0.25f,
                                           8.0f,   -2.5f,   -15.0f,  -1.5f,  -2.0f};
  for (int q = 0; q < HistoryQuantities; ++q) s->StepHistory[q](1) = entry1[q];
  s->StepHistory[HistStep](2) = 2.0f;
  s->StepHistory[HistTime](2) = 20.5f;
  // Printed without decimals this takes ten characters with its point. A number that does not fit
  // its field is shown as asterisks, not cut short.
  s->StepHistory[HistOilRate](2) = 123456789.0f;  // too wide for fix(8,0)
  s->PlotCodes[0] = 0;                            // nothing requested: no plot

  const std::string stars = Blanks(23) + std::string(82, '*');
  // The inside of the box is 80 wide, so the 12 characters of the run title are followed by 68
  // blanks.
  const std::string sides = Blanks(23) + "*" + Blanks(80) + "*";
  const Lines expected = {
      "1",
      stars,
      sides,
      Blanks(23) + "*" + "TEST RUN ONE" + Blanks(68) + "*",
      sides,
      stars,
      kEmpty,
      kEmpty,
      kEmpty,
      kEmpty,
      kEmpty,
      Blanks(50) + std::string(29, '*'),
      Blanks(50) + "*  TOTAL    RUN    SUMMARY  *",
      Blanks(50) + std::string(29, '*'),
      kEmpty,
      Blanks(4) + " TIME STEP" + Blanks(14) + "PRODUCTION" + Blanks(19) + "INJECTION" + Blanks(5) +
          "PV WT AQUIFER INFLUX      CUM PRODUCTION" + Blanks(7) + "CUM INJECTION",
      Blanks(4) + std::string(10, '-') + " " + std::string(37, '-') + " " + std::string(16, '-') +
          "   AVG  " + std::string(14, '-') + " " + std::string(24, '-') + " " + std::string(15, '-'),
      Blanks(18) + "OIL     GAS     WATER    GOR   WATER   GAS   WATER    RES   RATE    CUM     OIL" +
          "     GAS    WATER    GAS    WATER",
      Blanks(41) + "SCF/  /OIL" + Blanks(20) + "PRES",
      Blanks(5) + "NO.  DAYS   STB/D  MSCF/D   STB/D   STB   RATIO  MSCF/D   STB/D   PSIA" +
          "  MSTB/D  MMSTB    MSTB   MMSCF   MSTB    MMSCF   MSTB",
      Blanks(4) + "---- ----- -------- ------- ------- ------ ----- -------- ------- ------ ------ " +
          "------- ------- ------- ------- ------- ------- ",
      //  step  days  oil       gas     water   GOR   WOR  gas inj  w inj  pres  aq rate aq cum
      "      1    10.    1000.    800.    25.5   800.   0.0    -250.  -1500.  2990.   -1.5     -2." +
          std::string("     10.      8.      0.     -3.    -15."),
      "      2    21. ********      0.     0.0     0.   0.0       0.      0.     0.    0.0      0." +
          std::string("      0.      0.      0.      0.      0."),
  };
  // Halves round away from zero: 20.5 days print as 21. and -2.5 as -3.
  EXPECT_EQ(Print(*s), expected);
}

TEST(RunSummary, ThousandEntriesPrintAsConsecutiveLines) {
  // The numbers below, such as the 1000 of the last line, hold only for the released array sizes.
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  auto s = NewReservoirState();
  FillProduction(*s, MaxTimeSteps);
  const Lines lines = Print(*s);
  // Also the index of the first table line. The count shows that the headings are not repeated for
  // a long history, as nothing but entries follows them.
  const int first = 21;  // after the title page, table heading and column titles
  ASSERT_EQ(lines.size(), static_cast<size_t>(first + MaxTimeSteps));
  for (int e = 1; e <= MaxTimeSteps; ++e) {
    const std::string& l = lines[first + e - 1];
    // The assertion stops at the first wrong line, since one shifted line would make all later
    // ones fail as well.
    ASSERT_EQ(l.substr(0, 7), Blanks(3) + Listing::FormatInt(e, 4)) << e;
  }
  EXPECT_EQ(lines.back().substr(0, 14), "   1000 10000.");
}

// The number of plot lines is NLR + 1, NLR being the intervals raised to a
// multiple of ten, plus one.
int PlotLineCount(const Lines& lines, int plotStart) {
  const int top = FindLine(lines, kRuler, plotStart);
  const int bottom = FindLine(lines, kRuler, top + 1);
  // Both rulers are left out of the count. For 50 intervals this gives 50 + 1 + 1 = 52; 111
  // intervals are first raised to 120, which gives 122.
  return bottom - top - 1;
}

TEST(RunSummary, PlotLengthFromHistoryOrLinesPerStep) {
  auto s = NewReservoirState();
  FillProduction(*s, 37);
  s->PlotCodes[0] = 1;
  Lines lines = Print(*s);
  ASSERT_EQ(PlotTitles(lines).size(), 1u);
  EXPECT_EQ(PlotLineCount(lines, 0), 52);  // NL 50

  // Three lines for each of the 37 steps ask for 111 intervals, in place of the 50 taken from the
  // length of the history.
  s->PlotLinesPerStep = 3;
  lines = Print(*s);
  EXPECT_EQ(PlotLineCount(lines, 0), 122);  // NL 111, NLR 121

  // Without lines per step the length grows in stages: 50 intervals up to 50 entries, 100 up to
  // 100, 150 up to 250, 200 up to 400 and 250 beyond. A negative value counts as not given. The
  // last case would overflow 32 bits when multiplied, so the result stops at the largest int32_t.
  const struct {
    int32_t entries, perStep, intervals;
  } cases[] = {{1, 0, 50},     {50, 0, 50},   {51, 0, 100},  {100, 0, 100}, {101, 0, 150},
               {250, 0, 150},  {251, 0, 200}, {400, 0, 200}, {401, 0, 250}, {1000, 0, 250},
               {37, 3, 111},   {37, -2, 50},  {1000, 2147483647, 2147483647}};
  for (const auto& c : cases) {
    EXPECT_EQ(RunSummaryPlotIntervals(c.entries, c.perStep), c.intervals)
        << c.entries << " entries, " << c.perStep << " lines per step";
  }
}

TEST(RunSummary, PlotsInCodeOrderSkippingEmptyQuantities) {
  auto s = NewReservoirState();
  FillProduction(*s, 5);
  for (int32_t p = 0; p < PlotCodeCount; ++p) s->PlotCodes[p] = 1;
  s->PlotCodes[7] = 2;  // any code of 1 or more asks for the plot
  Lines lines = Print(*s);
  // No gas, water, injection or aquifer: those plots are skipped.
  EXPECT_EQ(PlotTitles(lines), (std::vector<std::string>{" OIL PROD RATE (STB/D)   ",
                                                         "PV WT AVG RES P (PSIA)   ",
                                                         " CUM OIL PROD  (MSTB)    "}));
  // The time axis runs from 0 to the last elapsed time: 50 days, DT = 1.
  const int oil = FindLine(lines, Blanks(30) + "FIELDWIDE PERFORMANCE RESULTS:  OIL PROD RATE (STB/D)   ");
  // The oil rate is 1000 at every step and so equals the top of the scale, which puts its mark in
  // the last column, after 100 blanks.
  EXPECT_EQ(lines[oil + 2 + 1 + 11], Blanks(10) + "    10.0 +" + std::string(100, ' ') + "*+");

  // Injection and aquifer influx are negative: plotted from the smallest value to 0.
  for (int32_t e = 1; e <= 5; ++e) {
    s->StepHistory[HistWaterInjRate](e) = -100.0f * static_cast<float>(e);
    s->StepHistory[HistAquiferCum](e) = -0.5f;
  }
  // The oil rate still has values, so its plot disappears because of the code alone. Cumulative
  // oil has a code of its own and stays.
  s->PlotCodes[0] = 0;
  lines = Print(*s);
  EXPECT_EQ(PlotTitles(lines), (std::vector<std::string>{"WATER INJ RATE (STB/D)   ",
                                                         "PV WT AVG RES P (PSIA)   ",
                                                         "AQ INFLUX CUM  (MMSTB)   ",
                                                         " CUM OIL PROD  (MSTB)    "}));
  const int winj = FindLine(lines, Blanks(30) + "FIELDWIDE PERFORMANCE RESULTS: WATER INJ RATE (STB/D)   ");
  // Six labels of 20 characters each, from the smallest value -500 up to 0 in steps of 100. The
  // scale is not turned round for injection.
  EXPECT_EQ(lines[winj + 1], "0  " + Blanks(13) + "-500.00" + Blanks(13) + "-400.00" + Blanks(13) +
                                 "-300.00" + Blanks(13) + "-200.00" + Blanks(13) + "-100.00" +
                                 Blanks(16) + "0.00");
  const int aq = FindLine(lines, Blanks(30) + "FIELDWIDE PERFORMANCE RESULTS: AQ INFLUX CUM  (MMSTB)   ");
  EXPECT_EQ(lines[aq + 1].substr(0, 23), "0  " + Blanks(15) + "-0.50");
}

TEST(RunSummary, NoHistoryNoPlots) {
  auto s = NewReservoirState();
  for (int32_t p = 0; p < PlotCodeCount; ++p) s->PlotCodes[p] = 1;
  s->StepHistory[HistOilRate](1) = 5.0f;  // stale beyond the history: not used
  const Lines lines = Print(*s);
  // The title page and the table headings are printed even without a single entry.
  EXPECT_EQ(lines.size(), 21u);
  EXPECT_TRUE(PlotTitles(lines).empty());
}

}  // namespace
}  // namespace quarling
