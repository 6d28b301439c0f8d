// The results writer on a small hand-built state: the rows of wells.csv,
// history.csv and blocks.csv, the plot page, and the directory and file
// failures that stop the results without stopping the run.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "report/results.h"
#include "state/state.h"
#include "support/csv.h"
#include "support/e2e.h"

namespace quarling {
namespace {

using e2e::ReadCsv;
using Row = e2e::CsvRow;

// Reading back as float lets the tests compare with EXPECT_EQ: a field passes only if it was
// written with enough digits to restore the same float. An empty field reads as 0, so tests that
// care about blanks compare the text instead.
float F(const std::string& field) { return std::strtof(field.c_str(), nullptr); }

// Slots count from 1 and the array from 0. The name is padded with blanks up to WellNameLength and
// then terminated, so `name` must not be longer than that. The blanks have to go in first, or they
// would wipe out the name.
void SetName(ReservoirState& s, int32_t w, const char* name) {
  std::memset(s.WELLNAME[w - 1].text, ' ', WellNameLength);
  std::memcpy(s.WELLNAME[w - 1].text, name, std::strlen(name));
  s.WELLNAME[w - 1].text[WellNameLength] = '\0';
}

// Two-by-one blocks in two layers; slot 1 an injector in both layers of
// column (1, 1), slot 2 a producer in layer 2 of column (2, 1), slot 3 holds
// well number 4 (its rates are kept under 4), slot 4 is empty and slot 5 a
// well with no rate at all.
std::unique_ptr<ReservoirState> SmallState() {
  auto s = NewReservoirState();
  s->NX = 2;
  s->NY = 1;
  s->NZ = 2;
  s->IREOPT = -1;
  std::strcpy(s->RunTitle, "RESULTS TEST  ");
  for (int32_t k = 1; k <= 2; ++k)
    for (int32_t i = 1; i <= 2; ++i) {
      // The pressure encodes the block: i = 2 in layer 1 gives 3000 + 20 + 0.1 = 3020.1, so a row
      // that reads the wrong block shows it.
      s->P(i, 1, k) = 3000.0f + 10.0f * static_cast<float>(i) + 0.1f * static_cast<float>(k);
      s->SO(i, 1, k) = 0.7f;
      s->SW(i, 1, k) = 0.2f + 0.01f * static_cast<float>(i);
      // The three saturations add up to 1 in each block: 0.7 + 0.21 + 0.09 for i = 1 and 0.7 +
      // 0.22 + 0.08 for i = 2.
      s->SG(i, 1, k) = 0.1f - 0.01f * static_cast<float>(i);
      s->PBOT(i, 1, k) = 2000.0f;
    }
  // This is the highest slot to look at, not the number of wells: slot 4 lies within it and must
  // be passed over.
  s->NWELLMAX = 5;
  // `w` is the slot and `num` the well's number, which differ for slot 3. The completed layers are
  // `top` to `top + count - 1`, and J is 1 throughout as the grid has a single row.
  auto well = [&](int32_t w, int32_t num, const char* name, int32_t i, int32_t top, int32_t count) {
    s->WELLNUM(w) = num;
    SetName(*s, w, name);
    s->WELLI(w) = i;
    s->WELLJ(w) = 1;
    s->TOPLAYER(w) = top;
    s->NUMLAYERS(w) = count;
  };
  well(1, 1, "INJ1", 1, 1, 2);
  well(2, 2, "P,2", 2, 2, 1);
  well(3, 4, "FOUR", 2, 1, 1);
  well(5, 5, "IDLE", 1, 2, 1);
  // Injection is negative and production positive, for the cumulatives as well as the rates.
  s->QWLAYER(1, 1) = -1263.5f;
  s->QWLAYER(1, 2) = -1000.25f;
  s->QOLAYER(2, 2) = 1123.4f;
  s->QGLAYER(2, 2) = 932000.0f;
  s->QWLAYER(2, 2) = 3.3f;
  // The first index of a rate is the well number, that of a cumulative or a pressure the slot.
  // Slot 3 is the one place where the two differ, so swapping them would lose the 561.5 here or
  // the 2.5 below.
  s->QOLAYER(4, 1) = 561.5f;
  s->LayerCumWater(1, 1) = -0.5f;
  s->LayerCumWater(1, 2) = -0.25f;
  s->LayerCumOil(2, 2) = 1.1f;
  s->LayerCumGas(2, 2) = 0.9f;
  s->LayerCumOil(3, 1) = 2.5f;
  s->BHFPCALC(1, 1) = 3385.2f;
  s->BHFP(1, 1) = 5000.0f;
  s->PID(1, 1) = 1.5f;
  s->BHFPCALC(2, 2) = -1.0f;
  s->BHFP(2, 2) = 500.0f;
  s->PID(2, 2) = 0.25f;
  s->NSTEP = 3;
  s->ETI = 10.0f;
  s->DELT = 2.5f;
  // This is ETI + DELT, 10 + 2.5. Well rows carry this time, while block rows carry ETI.
  s->StepEndTime = 12.5f;
  return s;
}

class ResultsWriterTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, and `dir` calls tmp.File, so `tmp` has to
  // stay above it. The directory itself is not created here; tests that need it beforehand make it
  // themselves.
  e2e::TempDir tmp;
  std::ostringstream console;
  std::string dir = tmp.File("results");
  std::string File(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(ResultsWriterTest, WellRowsHoldTheWellReportValuesOfEveryCompletedLayer) {
  auto s = SmallState();
  ResultsWriter w(dir, console);
  ASSERT_TRUE(w.Open());
  w.WellStep(*s);
  ASSERT_TRUE(w.Finish(*s));
  // A run without trouble prints nothing, so any text on the console means a failure.
  EXPECT_EQ(console.str(), "");

  const std::vector<Row> rows = ReadCsv(File("wells.csv"));
  ASSERT_EQ(rows.size(), 6u);  // header, two layers of slot 1, one of slots 2, 3 and 5
  EXPECT_EQ(rows[0], (Row{"step", "days", "well", "name", "I", "J", "K", "oil rate (STB/D)",
                          "gas rate (MCF/D)", "water rate (STB/D)", "cumulative oil (MSTB)",
                          "cumulative gas (MMCF)", "cumulative water (MSTB)",
                          "calculated BHFP (psia)", "specified BHFP (psia)",
                          "PI (RB/D/psi per 1/cp)"}));
  const Row& inj2 = rows[2];
  EXPECT_EQ((Row{inj2[0], inj2[1], inj2[2], inj2[3], inj2[4], inj2[5], inj2[6]}),
            (Row{"3", "12.5", "1", "INJ1", "1", "1", "2"}));
  // The product is formed in float, as the exact comparison requires. A double constant could
  // differ in the last digit after rounding.
  EXPECT_EQ(F(inj2[9]), -1000.25f * 0.1780944f);
  EXPECT_EQ(F(inj2[12]), -0.25f);
  EXPECT_EQ(F(rows[1][13]), 3385.2f);
  EXPECT_EQ(F(rows[1][14]), 5000.0f);
  EXPECT_EQ(F(rows[1][15]), 1.5f);

  const Row& prod = rows[3];
  EXPECT_EQ(prod[3], "P,2");  // quoted in the file, whole when read back
  EXPECT_EQ(prod[6], "2");
  EXPECT_EQ(F(prod[7]), 1123.4f * 0.1780944f);
  EXPECT_EQ(F(prod[8]), 932000.0f * 0.001f);
  EXPECT_EQ(F(prod[9]), 3.3f * 0.1780944f);
  EXPECT_EQ(F(prod[10]), 1.1f);
  EXPECT_EQ(F(prod[11]), 0.9f);
  // The layer rows keep the -1 as it stands in the state, unlike the totals file, which shows 0
  // for it.
  EXPECT_EQ(F(prod[13]), -1.0f);

  // Slot 3 holds well number 4: rates under 4, cumulatives under the slot.
  const Row& four = rows[4];
  EXPECT_EQ(four[2], "4");
  EXPECT_EQ(four[3], "FOUR");
  EXPECT_EQ(F(four[7]), 561.5f * 0.1780944f);
  EXPECT_EQ(F(four[10]), 2.5f);
  EXPECT_EQ(rows[5][2], "5");  // a layer without rates or cumulatives still has its row
}

TEST_F(ResultsWriterTest, WellTotalRowsSumTheLayersAndNameTheWellsAsTheSummaryDoes) {
  auto s = SmallState();
  // Slot 5 comes after slot 1, so the first well keeps the name and the later one gets the
  // substitute.
  SetName(*s, 5, "INJ1");  // a second well of that name
  ResultsWriter w(dir, console);
  ASSERT_TRUE(w.Open());
  w.WellStep(*s);
  ASSERT_TRUE(w.Finish(*s));

  const std::vector<Row> rows = ReadCsv(File("well_totals.csv"));
  // One row for each well instead of each layer: slot 1 has two completed layers but a single row.
  ASSERT_EQ(rows.size(), 5u);  // header and slots 1, 2, 3 and 5
  EXPECT_EQ(rows[0], (Row{"step", "days", "well", "name", "summary name", "oil rate (STB/D)",
                          "gas rate (MCF/D)", "water rate (STB/D)", "cumulative oil (MSTB)",
                          "cumulative gas (MMCF)", "cumulative water (MSTB)",
                          "calculated BHFP (psia)", "water cut (fraction)", "GOR (SCF/STB)"}));
  const Row& inj = rows[1];
  EXPECT_EQ((Row{inj[0], inj[1], inj[2], inj[3], inj[4]}), (Row{"3", "12.5", "1", "INJ1", "INJ1"}));
  // Each layer is converted before the sum, about -225.0 - 178.1 = -403.2 STB/D. Adding first and
  // converting once could round differently and break the exact comparison.
  EXPECT_EQ(F(inj[7]), -1263.5f * 0.1780944f + -1000.25f * 0.1780944f);
  EXPECT_EQ(F(inj[10]), -0.75f);
  EXPECT_EQ(F(inj[11]), 3385.2f);  // the top layer's calculated pressure
  EXPECT_EQ(F(inj[12]), 0.0f);     // an injector has no water cut
  const Row& prod = rows[2];
  const float qo = 1123.4f * 0.1780944f, qg = 932000.0f * 0.001f, qw = 3.3f * 0.1780944f;
  EXPECT_EQ(prod[4], "P,2");
  EXPECT_EQ(F(prod[11]), 0.0f);  // not calculated (-1 in the well report)
  // The conversion factor cancels out: 3.3 / (1123.4 + 3.3) is about 0.0029.
  EXPECT_EQ(F(prod[12]), qw / (qo + qw));
  // The factor 1000 turns MCF into SCF: 932 MCF/D over about 200.07 STB/D is some 4658 SCF/STB.
  EXPECT_EQ(F(prod[13]), qg * 1000.0f / qo);
  EXPECT_EQ(rows[3][4], "FOUR");
  EXPECT_EQ(rows[4][3], "INJ1");
  EXPECT_EQ(rows[4][4], "W5");  // the name is taken: W and the well's number
}

TEST_F(ResultsWriterTest, HistoryRowsFollowTheStepHistoryAndCatchUpAfterARestart) {
  auto s = SmallState();
  auto& h = s->StepHistory;
  for (int32_t n = 1; n <= 4; ++n) {
    h[HistStep](n) = static_cast<float>(n);
    for (int32_t q = HistTime; q < HistoryQuantities; ++q) {
      // No two of these values are equal: neighbouring quantities are 1.1 apart, while the steps
      // shift a value by at most 1. A swapped column or row therefore cannot go unnoticed, and the
      // thirds need all their digits to be read back exactly.
      h[q](n) = static_cast<float>(q) * 1.1f + static_cast<float>(n) / 3.0f;
    }
  }
  s->InitialOil = 0.75f;
  s->OilInPlace = 691876.25f;
  s->GasInPlace = 13235.832f;
  ResultsWriter w(dir, console);
  ASSERT_TRUE(w.Open());
  s->StepOutOfRangeBlocks = 2;
  s->HistoryLength = 3;  // a restart record brought steps 1 and 2 along
  // The writer remembers how many history entries it has written, so this one call gives rows 1 to
  // 3. NSTEP is 3 in the small state, which makes the third row the step in progress.
  w.CompletedStep(*s);
  s->HistoryLength = 4;
  // Only row 4 is added. NSTEP stays at 3, so this row does not belong to the step in progress and
  // its state-dependent columns are left blank.
  w.CompletedStep(*s);
  w.CompletedStep(*s);  // nothing new
  ASSERT_TRUE(w.Finish(*s));

  const std::vector<Row> rows = ReadCsv(File("history.csv"));
  ASSERT_EQ(rows.size(), 5u);
  // The 17 quantities of the step history come first, in their own order, so a column number is
  // also a history index. Five derived or state-dependent columns follow.
  ASSERT_EQ(rows[0].size(), 22u);
  EXPECT_EQ(rows[0][0], "step");
  EXPECT_EQ(rows[0][16], "cumulative aquifer influx (MMSTB)");
  EXPECT_EQ((Row{rows[0][17], rows[0][18], rows[0][19], rows[0][20]}),
            (Row{"water cut (fraction)", "oil in place (STB)", "gas in place (MCF)",
                 "oil recovery factor (fraction)"}));
  EXPECT_EQ(rows[0][21], "out-of-range blocks (count)");
  for (int32_t n = 1; n <= 4; ++n) {
    const Row& r = rows[static_cast<size_t>(n)];
    ASSERT_EQ(r.size(), 22u);
    EXPECT_EQ(r[0], std::to_string(n));
    for (int32_t q = HistTime; q < HistoryQuantities; ++q) EXPECT_EQ(F(r[q]), h[q](n)) << n << " " << q;
    const float oil = h[HistOilRate](n), water = h[HistWaterRate](n);
    EXPECT_EQ(F(r[17]), water / (oil + water));
    // InitialOil times 1000 is in the unit of the cumulative oil, MSTB. With 0.75 the divisor is
    // 750.
    EXPECT_EQ(F(r[20]), h[HistCumOil](n) / (s->InitialOil * 1000.0f));
    // Only the step in progress (3) has its fluids in place and its count
    // of out-of-range blocks.
    EXPECT_EQ(r[18], n == 3 ? "691876.25" : "") << n;
    // The comparison is made on the text because a blank means "not known for this step" and must
    // not turn into a 0.
    EXPECT_EQ(r[19], n == 3 ? "13235.832" : "") << n;
    EXPECT_EQ(r[21], n == 3 ? "2" : "") << n;
  }
}

TEST_F(ResultsWriterTest, BlockRowsAtStepZeroAndAtASummaryReportInBlockOrder) {
  auto s = SmallState();
  s->ETI = 0.0f;
  ResultsWriter w(dir, console);
  ASSERT_TRUE(w.Open());
  // NSTEP is still 3 at this point, yet the rows must say step 0: the initial state does not take
  // its step from the counter.
  w.InitialState(*s);
  s->NSTEP = 7;
  s->ETI = 30.0f;
  // Changing one block between the two reports shows that the second one reads the state again.
  // The block is second in the order, so its new value is in row 4 + 2 = 6.
  s->P(2, 1, 1) = 2999.5f;
  w.SummaryReport(*s);
  ASSERT_TRUE(w.Finish(*s));

  const std::vector<Row> rows = ReadCsv(File("blocks.csv"));
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], (Row{"step", "days", "I", "J", "K", "P (psia)", "SO", "SW", "SG", "PBOT (psia)"}));
  const char* order[] = {"1,1,1", "2,1,1", "1,1,2", "2,1,2"};
  for (size_t n = 0; n < 8; ++n) {
    const Row& r = rows[n + 1];
    EXPECT_EQ(r[0], n < 4 ? "0" : "7");
    EXPECT_EQ(r[1], n < 4 ? "0" : "30");
    EXPECT_EQ(r[2] + "," + r[3] + "," + r[4], order[n % 4]);
  }
  const Row& second = rows[2];
  EXPECT_EQ(F(second[5]), 3020.1f);
  EXPECT_EQ(F(second[7]), 0.22f);
  EXPECT_EQ(F(second[8]), 0.08f);
  EXPECT_EQ(F(second[9]), 2000.0f);
  EXPECT_EQ(F(rows[6][5]), 2999.5f);
}

// The plot headings of a page, in order.
std::vector<std::string> PlotTitles(const std::string& page) {
  std::vector<std::string> titles;
  // Matches the end of the id in <title id="plot-1-title">. A "<" within a title is written as
  // &lt;, so the next "<" is the closing tag. The titles are returned still escaped.
  const std::string key = "-title\">";
  for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
    titles.push_back(page.substr(at + key.size(), page.find('<', at) - at - key.size()));
  }
  return titles;
}

TEST_F(ResultsWriterTest, PlotPageLeavesOutWhatStaysZero) {
  auto s = SmallState();
  auto& h = s->StepHistory;
  for (int32_t n = 1; n <= 3; ++n) {
    h[HistStep](n) = static_cast<float>(n);
    h[HistTime](n) = 5.0f * static_cast<float>(n);
    h[HistOilRate](n) = 300.0f;
    h[HistGasRate](n) = 250.0f;
    h[HistGOR](n) = 833.3f;
    h[HistWaterInjRate](n) = -400.0f;
    h[HistPressure](n) = 3000.0f - static_cast<float>(n);
    h[HistCumOil](n) = 1.5f * static_cast<float>(n);
    h[HistCumGas](n) = 1.25f * static_cast<float>(n);
    h[HistCumWaterInj](n) = -2.0f * static_cast<float>(n);
  }
  s->HistoryLength = 3;
  ResultsWriter w(dir, console);
  ASSERT_TRUE(w.Open());
  for (int32_t n = 1; n <= 3; ++n) {
    // The well plots are built from what each WellStep call sees, the field plots from the step
    // history. The step and its end time have to move on together, or the wells would have three
    // points at one time.
    s->NSTEP = n;
    s->StepEndTime = h[HistTime](n);
    w.WellStep(*s);
  }
  w.CompletedStep(*s);
  ASSERT_TRUE(w.Finish(*s));
  const std::string page = tmp.Read("results/plots.html");
  // Headings use the well number, so slot 3 appears as Well 4. The idle well has no plot at all,
  // and quantities without values take their plots with them.
  EXPECT_EQ(PlotTitles(page),
            (std::vector<std::string>{"Field production rates",
                                      "Producing gas/oil and water/oil ratios",
                                      "Pore-volume weighted average reservoir pressure",
                                      "Field injection rates", "Cumulative production and injection",
                                      "Calculated flowing pressure of the top completed layer",
                                      "Well 1 INJ1: rates of all its completed layers",
                                      "Well 2 P,2: rates of all its completed layers",
                                      "Well 4 FOUR: rates of all its completed layers"}));
  // The run title ends in two blanks in the state, which must be cut off before the closing tag.
  EXPECT_NE(page.find("QUARLING (RELEASE 1.1) results: RESULTS TEST</h1>"), std::string::npos);
  EXPECT_NE(page.find("3 time steps in the step history, 15.000 days."), std::string::npos);
  // Zero quantities have no line: no water production, WOR, gas injection or aquifer.
  const size_t rates = page.find("id=\"plot-1\"");
  // The first plot is cut out on its own because well 2 does produce water, so a water line may
  // appear further down the page.
  const std::string field_rates = page.substr(rates, page.find("</svg>", rates) - rates);
  EXPECT_NE(field_rates.find("data-label=\"Oil (STB/D)\""), std::string::npos);
  EXPECT_EQ(field_rates.find("data-label=\"Water (STB/D)\""), std::string::npos);
  // The closing parenthesis is left out so that a legend text with "right axis" after the unit
  // would be found too.
  EXPECT_EQ(page.find("WOR (STB/STB"), std::string::npos);
  EXPECT_EQ(page.find("Gas injection"), std::string::npos);
  EXPECT_EQ(page.find("Aquifer"), std::string::npos);
  EXPECT_EQ(page.find("Well 5"), std::string::npos);
}

TEST_F(ResultsWriterTest, ARunWithoutStepsLeavesHeaderRowsAndAnEmptyPage) {
  auto s = SmallState();
  ResultsWriter w(tmp.File("a/b/c"), console);
  // Neither a, b nor c exists yet, so opening has to create the whole path.
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Finish(*s));
  for (const char* name : {"history.csv", "wells.csv", "blocks.csv"}) {
    EXPECT_EQ(e2e::ReadLines(tmp.File(std::string("a/b/c/") + name)).size(), 1u) << name;
  }
  const std::string page = tmp.Read("a/b/c/plots.html");
  // With no steps there is no last time, and the sentence ends after the count.
  EXPECT_NE(page.find("0 time steps in the step history."), std::string::npos);
  EXPECT_NE(page.find("class=\"empty\""), std::string::npos);
}

TEST_F(ResultsWriterTest, FilesOfTheseNamesAreReplacedAndNothingElseIsTouched) {
  std::filesystem::create_directories(dir);
  tmp.Write("results/history.csv", "old history\nold row\n");
  tmp.Write("results/notes.txt", "keep me\n");
  auto s = SmallState();
  ResultsWriter w(dir, console);
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.Finish(*s));
  // The old file had two lines. A single one shows that it was replaced, not appended to.
  EXPECT_EQ(e2e::ReadLines(File("history.csv")).size(), 1u);
  EXPECT_EQ(tmp.Read("results/notes.txt"), "keep me\n");
}

TEST_F(ResultsWriterTest, ADirectoryThatCannotBeCreatedStopsTheResultsWithAMessage) {
  tmp.Write("plain", "a file\n");
  auto s = SmallState();
  // The parent of this path is a regular file, so no directory can be made below it, whatever the
  // permissions.
  const std::string bad = tmp.File("plain/results");
  ResultsWriter w(bad, console);
  EXPECT_FALSE(w.Open());
  // Only the text up to the colon is fixed. The reason after it comes from the system and may
  // differ between platforms.
  EXPECT_EQ(console.str().rfind("Cannot create results directory '" + bad + "': ", 0), 0u)
      << console.str();
  EXPECT_NE(console.str().find(" - the run goes on without further results\n"), std::string::npos);
  // After a failed Open the later calls must do nothing: the run goes on calling them without
  // asking first, and each one repeating the message would flood the console.
  w.InitialState(*s);
  w.WellStep(*s);
  w.CompletedStep(*s);
  EXPECT_FALSE(w.Finish(*s));
  const std::string text = console.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);  // one message
  EXPECT_EQ(tmp.Read("plain"), "a file\n");
}

TEST_F(ResultsWriterTest, AResultsFileNeverReplacesAFileOfTheRun) {
  std::filesystem::create_directories(dir);
  tmp.Write("results/wells.csv", "the listing\n");
  auto s = SmallState();
  ResultsWriter w(dir, console);
  // The file has to be registered before the first write, as the existing listing would otherwise
  // be replaced. The second argument is the wording used for it in the message.
  w.ProtectFile(File("wells.csv"), "output data file");
  // Opening succeeds all the same, since it deals with the directory. The clash comes to light in
  // WellStep.
  ASSERT_TRUE(w.Open());
  w.WellStep(*s);
  EXPECT_FALSE(w.Ok());
  EXPECT_FALSE(w.Finish(*s));
  EXPECT_EQ(tmp.Read("results/wells.csv"), "the listing\n");
  EXPECT_NE(console.str().find("Results file '" + File("wells.csv") +
                               "' is the output data file of the run"),
            std::string::npos)
      << console.str();
}

// Writes to regular files fail beyond a file-size limit (EFBIG, with the
// signal the limit raises ignored) while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default this signal ends the process, so it has to be ignored before the limit is
    // lowered. A write beyond the limit then fails with an error code that the writer can report.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is lifted before the signal handler returns, the reverse of the constructor, so that
  // no write can meet the limit with the default action in force.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  // A copy would restore the limit when it is destroyed, while the first object still counts on
  // it.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = SIG_DFL;
};

TEST_F(ResultsWriterTest, AFailedWriteIsReportedAndTheResultsStop) {
  std::filesystem::create_directories(dir);
  auto s = SmallState();
  ResultsWriter w(dir, console);
  ASSERT_TRUE(w.Open());
  {
    const FileSizeLimit limit(16);  // less than the header row of wells.csv
    w.WellStep(*s);
  }
  EXPECT_FALSE(w.Ok());
  EXPECT_NE(console.str().find("Error writing results file '" + File("wells.csv") + "': "),
            std::string::npos)
      << console.str();
  EXPECT_FALSE(w.Finish(*s));
  // Once a write has failed, Finish does not add a plot page to an incomplete set of files.
  EXPECT_FALSE(std::filesystem::exists(File("plots.html")));
}

// A FIFO or a device in place of a results file is refused at the open,
// without waiting for a reader and without writing to it.
TEST_F(ResultsWriterTest, AResultsFileThatIsNotARegularFileIsRefused) {
  struct Case {
    const char* name;
    bool fifo;           // a FIFO; otherwise a symbolic link to /dev/null
    const char* reason;
  };
  for (const Case& c : {Case{"history.csv", true, "Not a regular file (a FIFO)"},
                        Case{"blocks.csv", false, "Not a regular file (a character device)"}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty directory, so the file left by the previous one cannot cause
    // the refusal.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (c.fifo) {
      // Opening a FIFO for writing normally waits until somebody reads it, so a plain open would
      // hang the test here.
      ASSERT_EQ(::mkfifo(File(c.name).c_str(), 0644), 0);
    } else {
      // The link is followed to the device. Writing there would succeed and lose the results
      // silently, which is why the type of the file is checked.
      std::filesystem::create_symlink("/dev/null", File(c.name));
    }
    console.str("");
    auto s = SmallState();
    ResultsWriter w(dir, console);
    ASSERT_TRUE(w.Open());
    // The refusal appears at this first step, even though neither of the two files is a well file.
    w.WellStep(*s);
    EXPECT_FALSE(w.Ok());
    EXPECT_EQ(console.str(), "Cannot write results file '" + File(c.name) + "': " + c.reason +
                                 " - the run goes on without further results\n");
    EXPECT_FALSE(w.Finish(*s));
    EXPECT_FALSE(std::filesystem::exists(File("plots.html")));
  }
}

}  // namespace
}  // namespace quarling
