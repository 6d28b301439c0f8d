// --eclipse through the real executable, read back with opm-common's readers
// (ESmry, EGrid, EInit, ERst): the summary vectors at every step against the
// history and the well totals of --results, the grid and the static arrays
// against the listing, the restart arrays at every report against blocks.csv;
// the listing and every other output the same with and without the option;
// the summary tool on the files; start dates, restart runs, well names, and
// paths that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <opm/io/eclipse/EGrid.hpp>
#include <opm/io/eclipse/EInit.hpp>
#include <opm/io/eclipse/ERst.hpp>
#include <opm/io/eclipse/ESmry.hpp>

#include "deck/listing.h"
#include "support/csv.h"
#include "support/deck_builder.h"
#include "support/e2e.h"

namespace quarling {
namespace {

using e2e::FindLine;
using Row = e2e::CsvRow;

// Exact comparisons in the tests rest on this: strtof gives the float nearest to the printed text,
// so a field printed with enough digits returns the very float it came from. Text that is not a
// number, an empty field included, gives 0 without an error.
float F(const std::string& field) { return std::strtof(field.c_str(), nullptr); }
int I(const std::string& field) { return std::atoi(field.c_str()); }
// Splits a signed rate into production and injection: Positive(q) is the produced part and
// Positive(-q) the injected one, so at most one of them is not zero. A gas rate of -500 gives
// production 0 and injection 500.
float Positive(float v) { return v > 0.0f ? v : 0.0f; }

// Joins the lines again with one newline after each, the last included, so a deck can be edited as
// a single string and written into a test directory.
std::string DeckFile(const std::string& path) {
  std::string text;
  for (const std::string& line : e2e::ReadLines(path)) text += line + "\n";
  return text;
}

std::string Example(const std::string& name) {
  return DeckFile(std::string(QUARLING_EXAMPLES) + "/" + name);
}

// The data rows of a CSV file.
std::vector<Row> DataRows(const std::string& path) {
  std::vector<Row> rows = e2e::ReadCsv(path);
  // The function returns a value, so a fatal ASSERT cannot be used here. The failure is recorded
  // and the guard below keeps erase() away from an empty vector.
  EXPECT_FALSE(rows.empty()) << path;
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

// The ERst template getters the tests use (the library instantiates these).
const std::vector<float>& RealArray(Opm::EclIO::ERst& rst, const char* name, int report) {
  // The reference points into the reader's own storage, so rst must outlive its use.
  return rst.getRestartData<float>(name, report);
}

// Days since 1970-01-01 of a date (the readers give time points).
int64_t DaysOf(std::chrono::system_clock::time_point tp) {
  // The cast drops the part of an hour and the division the part of a day: 47 hours are day 1. For
  // times from 1970 on that is the day the time falls in.
  return std::chrono::duration_cast<std::chrono::hours>(tp.time_since_epoch()).count() / 24;
}
// The same day count from a calendar date. tm counts years from 1900 and months from 0, so
// 2000-01-01 is filled in as 100, 0, 1 and gives 946684800 / 86400 = 10957. timegm reads the
// fields as UTC, so the local time zone cannot shift the day.
int64_t DaysOf(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  return static_cast<int64_t>(timegm(&t)) / 86400;
}

// The waterflood example (an injector, a producer, an aquifer, summary
// reports) run three times: plain, with --results, and with --results and
// --eclipse.
struct Runs {
  // One directory per run, as the three runs use the same file names. The directories must live as
  // long as the results, because the tests go back to the files long after the runs have ended.
  e2e::TempDir plain_dir, results_dir, eclipse_dir;
  e2e::RunResult plain, results, eclipse;
  // The relative paths here and in Ecl repeat the values given to --results and --eclipse in
  // SetUpTestSuite. Change them together.
  std::string Csv(const std::string& name) const { return eclipse_dir.File("res/" + name); }
  std::string Ecl(const std::string& ext) const { return eclipse_dir.File("out/ecl/WF." + ext); }
};

// Runs the program three times for the whole suite rather than for each test, and shares the
// outcome through runs_. The tests must only read it, since a file changed by one of them would be
// seen by the others.
class EclipseRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    runs_ = new Runs;
    const std::string deck = Example("waterflood.dat");
    runs_->plain = e2e::RunDeckIn(runs_->plain_dir, deck);
    runs_->results_dir.Write("deck.dat", deck);
    runs_->results = e2e::RunExecutable(
        runs_->results_dir, {"--results", "res", "deck.dat", "listing.lst"}, "listing.lst");
    runs_->eclipse_dir.Write("deck.dat", deck);
    // Nothing here creates out/ecl beforehand, so the run also shows that the missing directories
    // of the base name are created.
    runs_->eclipse = e2e::RunExecutable(
        runs_->eclipse_dir,
        {"--results", "res", "--eclipse", "out/ecl/WF", "deck.dat", "listing.lst"},
        "listing.lst");
  }
  // Deleting the runs here lets the destructors of the temporary directories run once the last
  // test of the suite is done.
  static void TearDownTestSuite() {
    delete runs_;
    runs_ = nullptr;
  }
  static Runs* runs_;
};

Runs* EclipseRun::runs_ = nullptr;

TEST_F(EclipseRun, TheListingAndEveryOtherOutputAreTheSameWithAndWithoutTheOption) {
  // The exit statuses of the shared runs are checked in this test, not in SetUpTestSuite, so a
  // failed run shows most clearly here.
  const Runs& r = *runs_;
  ASSERT_EQ(r.plain.status, 0) << r.plain.console;
  ASSERT_EQ(r.results.status, 0) << r.results.console;
  ASSERT_EQ(r.eclipse.status, 0) << r.eclipse.console;
  // A successful run says nothing about its Eclipse files: the console text must equal that of the
  // plain run, character for character.
  EXPECT_EQ(r.eclipse.console, r.plain.console);
  EXPECT_EQ(r.eclipse_dir.Read("listing.lst"), r.plain_dir.Read("listing.lst"));
  for (const char* name :
       {"history.csv", "wells.csv", "well_totals.csv", "blocks.csv", "plots.html"}) {
    const std::string file = std::string("res/") + name;
    // Without this check two empty texts would pass the comparison below as equal.
    EXPECT_FALSE(r.results_dir.Read(file).empty()) << name;
    EXPECT_EQ(r.eclipse_dir.Read(file), r.results_dir.Read(file)) << name;
  }
  for (const char* ext : {"SMSPEC", "UNSMRY", "EGRID", "INIT", "UNRST"}) {
    EXPECT_TRUE(std::filesystem::exists(r.Ecl(ext))) << ext;
  }
  // The base name and its directory are the option's value, not file names.
  EXPECT_FALSE(r.eclipse_dir.Exists("--eclipse"));
}

TEST_F(EclipseRun, SummaryVectorsAreTheHistoryAndTheWellTotalsAtEveryStep) {
  const Runs& r = *runs_;
  Opm::EclIO::ESmry smry(r.Ecl("SMSPEC"));
  const std::vector<Row> history = DataRows(r.Csv("history.csv"));
  ASSERT_GT(history.size(), 100u);
  // One summary step for each history row is what lets a single index n address the same step in
  // both from here on.
  ASSERT_EQ(smry.numberOfTimeSteps(), history.size());
  EXPECT_EQ(DaysOf(smry.startdate()), DaysOf(2000, 1, 1));  // the default start

  // Reports an absent key by name before get() is called, since the reader throws for a key it
  // does not know and the exception alone would end the test.
  auto vec = [&](const std::string& key) -> const std::vector<float>& {
    EXPECT_TRUE(smry.hasKey(key)) << key;
    return smry.get(key);
  };
  // Field vectors: the history in the summary's units, injection and
  // aquifer influx positive.
  struct Field {
    const char* key;
    size_t column;  // history.csv column
    // Multiplier from the history column to the summary vector. It covers both scale and sign: a
    // cumulative of 12.5 in a column with factor 1000 must read 12500, and a negative injection
    // rate turns positive with -1.
    float factor;
  };
  const Field fields[] = {
      {"TIME", 1, 1.0f},        {"DAYS", 1, 1.0f},        {"FOPR", 2, 1.0f},
      {"FGPR", 3, 1.0f},        {"FWPR", 4, 1.0f},        {"FGOR", 5, 0.001f},
      {"FGIR", 7, -1.0f},       {"FPR", 9, 1.0f},         {"FOPT", 10, 1000.0f},
      {"FWPT", 11, 1000.0f},    {"FGPT", 12, 1000.0f},    {"FGIT", 13, -1000.0f},
      {"FAQR", 15, -1000.0f},   {"FAQT", 16, -1000000.0f}, {"FWCT", 17, 1.0f},
      {"FOIP", 18, 1.0f},       {"FGIP", 19, 1.0f}};
  for (const Field& f : fields) {
    const std::vector<float>& v = vec(f.key);
    ASSERT_EQ(v.size(), history.size()) << f.key;
    for (size_t n = 0; n < history.size(); ++n) {
      // The comparison is exact, so the factor must be applied in float as here. A zero column
      // with a negative factor gives -0.0, which still compares equal to 0.0.
      EXPECT_EQ(v[n], F(history[n][f.column]) * f.factor) << f.key << " at step " << history[n][0];
    }
  }
  // Derived from the time column, as the history has no column for years: 730.5 days are 2 years.
  const std::vector<float>& years = vec("YEARS");
  for (size_t n = 0; n < history.size(); ++n) {
    EXPECT_EQ(years[n], F(history[n][1]) / 365.25f);
  }
  EXPECT_GT(vec("FAQT").back(), 0.0f);  // the aquifer gives water
  // FWIP is not in the table above, so just its trend is checked: there must be more water in
  // place at the end than at the start.
  EXPECT_GT(vec("FWIP").back(), vec("FWIP").front());

  // Well vectors: the well's totals over its layers at every step, zero on
  // day 0; the field's water injection is that of the wells.
  std::map<int, std::vector<Row>> by_step;
  std::set<std::string> names;
  for (const Row& w : DataRows(r.Csv("well_totals.csv"))) {
    // Groups the rows by time step, since a step has one row for each well listed at that step.
    by_step[I(w[0])].push_back(w);
    names.insert(w[4]);
  }
  EXPECT_EQ(names, (std::set<std::string>{"INJ1", "PROD1"}));
  // Step 0 has no well rows, so for a history row of step 0 the loop below expects zero rates from
  // both wells.
  EXPECT_EQ(by_step.count(0), 0u);
  for (size_t n = 0; n < history.size(); ++n) {
    const int step = I(history[n][0]);
    float water_injection = 0.0f, water_injected = 0.0f;
    std::set<std::string> active;
    // operator[] adds an empty list for a step without wells. The loop then does nothing and both
    // water sums stay 0, which is what the field vectors must show for that step.
    for (const Row& w : by_step[step]) {
      const std::string& name = w[4];
      active.insert(name);
      // Rates and cumulatives are signed, production positive and injection negative. The table
      // below splits each into a pair of vectors, of which at least one is zero.
      const float qo = F(w[5]), qg = F(w[6]), qw = F(w[7]);
      const float co = F(w[8]), cg = F(w[9]), cw = F(w[10]);
      const float wopr = Positive(qo), wgpr = Positive(qg), wwpr = Positive(qw);
      // The gas/oil ratio is guarded because an injector produces no oil: 0/0 would be NaN, which
      // compares unequal even to itself. The expected value is then 0.
      const std::pair<const char*, float> expected[] = {
          {"WOPR", wopr},
          {"WWPR", wwpr},
          {"WGPR", wgpr},
          {"WGIR", Positive(-qg)},
          {"WWIR", Positive(-qw)},
          {"WOPT", Positive(co) * 1000.0f},
          {"WWPT", Positive(cw) * 1000.0f},
          {"WGPT", Positive(cg) * 1000.0f},
          {"WGIT", Positive(-cg) * 1000.0f},
          {"WWIT", Positive(-cw) * 1000.0f},
          {"WBHP", F(w[11])},
          {"WGOR", wopr > 0.0f ? wgpr / wopr : 0.0f},
          {"WWCT", F(w[12])}};
      for (const auto& [keyword, value] : expected) {
        EXPECT_EQ(vec(std::string(keyword) + ":" + name)[n], value)
            << keyword << ":" << name << " at step " << step;
      }
      // Float sums depend on the order of the terms. Here the injector is the one well with a
      // contribution, and adding 0 does not round, so the exact comparison with FWIR holds.
      water_injection += Positive(-qw);
      water_injected += Positive(-cw) * 1000.0f;
    }
    for (const std::string& name : names) {
      // A well without a row at this step must still have a value in its vector, and that value
      // must be zero.
      if (active.count(name) == 0) {
        EXPECT_EQ(vec("WOPR:" + name)[n], 0.0f) << name << " " << step;
      }
    }
    EXPECT_EQ(vec("FWIR")[n], water_injection) << "step " << step;
    EXPECT_EQ(vec("FWIT")[n], water_injected) << "step " << step;
  }
  // Guards against a pass on zeros alone: the injector and the producer must still have values at
  // the last step.
  EXPECT_GT(vec("WWIR:INJ1").back(), 0.0f);
  EXPECT_GT(vec("WBHP:PROD1").back(), 0.0f);
}

// The numbers of a listing line.
std::vector<float> Numbers(const std::string& line) {
  // Reads numbers until strtof can convert nothing more, so text after the numbers ends the list:
  // " 10.0 20.5 X" gives 10 and 20.5. The line must have at least one character, because reading
  // starts at the second.
  std::vector<float> values;
  const char* p = line.c_str() + 1;  // after the control character
  for (;;) {
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p) break;
    values.push_back(v);
    p = end;
  }
  return values;
}

// Checks the summary against the printed reports by a second route. Each report is found in the
// listing, matched to a summary step by its elapsed time, and its totals line is compared with
// sums over the two wells.
TEST_F(EclipseRun, EveryWellReportTotalIsTheSumOfTheSummaryWells) {
  const Runs& r = *runs_;
  Opm::EclIO::ESmry smry(r.Ecl("SMSPEC"));
  const std::vector<float>& time = smry.get("TIME");
  const std::vector<std::string>& listing = r.eclipse.listing;
  const std::string key = "WELL REPORT FOR TIME STEP NUMBER ";
  // Compared with whole lines, so the blanks, the control character among them, and the number of
  // dashes must match exactly. The totals stand on the line after it.
  const std::string dashes = "      " + std::string(108, '-');
  int reports = 0;
  // The search resumes one line below the heading just handled; starting at the same line would
  // find it again without end. A negative result ends the loop.
  for (int at = FindLine(listing, key); at >= 0; at = FindLine(listing, key, at + 1)) {
    const std::string& heading = listing[static_cast<size_t>(at)];
    // 14 is the length of "ELAPSED TIME =", so reading starts right after the equals sign; strtof
    // skips the blanks before the number.
    const float days = std::strtof(heading.c_str() + heading.find("ELAPSED TIME =") + 14, nullptr);
    // The heading prints rounded days while TIME holds the full float. A margin of 0.0006 covers a
    // value rounded to three decimals, which is off by 0.0005 at most.
    const auto row = std::find_if(time.begin(), time.end(),
                                  [&](float t) { return std::fabs(t - days) < 0.0006f; });
    ASSERT_NE(row, time.end()) << heading;
    const size_t n = static_cast<size_t>(row - time.begin());
    int end = at;
    while (end < static_cast<int>(listing.size()) && listing[static_cast<size_t>(end)] != dashes) ++end;
    ASSERT_LT(end + 1, static_cast<int>(listing.size()));
    // Cuts off the label of the totals line. Numbers() skips one more character, so reading starts
    // at index 19, and a longer label would need a larger offset.
    const std::vector<float> totals = Numbers(listing[static_cast<size_t>(end + 1)].substr(18));
    ASSERT_EQ(totals.size(), 6u);
    // In the order of the printed columns: oil, gas and water rates, then the three cumulatives.
    // Injection is subtracted because the listing prints net totals, and 0.001 brings the
    // cumulatives to the listing's thousands.
    float sum[6] = {};
    for (const char* well : {"INJ1", "PROD1"}) {
      auto v = [&](const char* kw) { return smry.get(std::string(kw) + ":" + well)[n]; };
      sum[0] += v("WOPR");
      sum[1] += v("WGPR") - v("WGIR");
      sum[2] += v("WWPR") - v("WWIR");
      sum[3] += v("WOPT") * 0.001f;
      sum[4] += (v("WGPT") - v("WGIT")) * 0.001f;
      sum[5] += (v("WWPT") - v("WWIT")) * 0.001f;
    }
    for (int c = 0; c < 6; ++c) {
      // The fixed part allows for a total printed with one decimal, which is off by up to 0.05.
      // The relative part allows for float rounding in large sums: at 200000 the margin is 0.051 +
      // 0.2.
      EXPECT_NEAR(sum[c], totals[static_cast<size_t>(c)], 0.051f + 1e-6f * std::fabs(sum[c]))
          << "column " << c << " of " << heading;
    }
    ++reports;
  }
  // If the heading text were never found, the loop would check nothing and still pass. This count
  // prevents that.
  EXPECT_GE(reports, 2);
}

TEST_F(EclipseRun, RestartArraysAtEveryReportAreTheBlocksOfBlocksCsv) {
  const Runs& r = *runs_;
  // blocks.csv by time: step 0, then each summary report.
  std::vector<std::pair<int, std::vector<Row>>> times;
  for (const Row& b : DataRows(r.Csv("blocks.csv"))) {
    // A new group starts whenever the step number changes, so the rows of one step must stand
    // together in the file. The position of a group is then its report number.
    if (times.empty() || times.back().first != I(b[0])) times.push_back({I(b[0]), {}});
    times.back().second.push_back(b);
  }
  ASSERT_GE(times.size(), 3u);
  Opm::EclIO::EGrid grid(r.Ecl("EGRID"));
  Opm::EclIO::ERst rst(r.Ecl("UNRST"));
  std::vector<int> expected_reports;
  // Reports must be numbered 0, 1, 2 and so on without gaps, whatever the time steps were.
  for (size_t n = 0; n < times.size(); ++n) expected_reports.push_back(static_cast<int>(n));
  EXPECT_EQ(rst.listOfReportStepNumbers(), expected_reports);
  for (size_t report = 0; report < times.size(); ++report) {
    const int seq = static_cast<int>(report);
    // Makes the arrays of this report available before any of them is asked for.
    rst.loadReportStepNumber(seq);
    const std::vector<int>& ih = rst.getRestartData<int>("INTEHEAD", seq);
    const std::vector<Row>& blocks = times[report].second;
    const float days = F(blocks.front()[1]);
    // Two different numbers are kept in the header: item 67 is the simulator's time step, item 68
    // the running number of the report.
    EXPECT_EQ(ih[67], times[report].first) << "the time step of report " << seq;
    EXPECT_EQ(ih[68], seq);
    // The header holds day, month and year in items 64 to 66, the reverse of the order of the
    // arguments.
    const int64_t date = DaysOf(ih[66], ih[65], ih[64]);
    // The date has no time of day, so the fraction of a day is dropped: 31.7 days after 2000-01-01
    // is 2000-02-01. DOUBHEAD, checked next, keeps the fraction.
    EXPECT_EQ(date, DaysOf(2000, 1, 1) + static_cast<int64_t>(std::floor(days))) << seq;
    EXPECT_NEAR(rst.getRestartData<double>("DOUBHEAD", seq)[0], days, 1e-3) << seq;
    const std::pair<const char*, size_t> arrays[] = {
        {"PRESSURE", 5}, {"SOIL", 6}, {"SWAT", 7}, {"SGAS", 8}, {"PBUB", 9}};
    for (const auto& [name, column] : arrays) {
      const std::vector<float>& values = RealArray(rst, name, seq);
      // The arrays have entries for active blocks alone, so positions must come from
      // active_index() and not from the block's place in the full grid.
      ASSERT_EQ(static_cast<int>(values.size()), grid.activeCells()) << name;
      for (const Row& b : blocks) {
        // Block numbers in the CSV file start at 1, those of the reader at 0. An inactive block
        // gives -1 and has no entry to compare.
        const int a = grid.active_index(I(b[2]) - 1, I(b[3]) - 1, I(b[4]) - 1);
        if (a < 0) continue;
        EXPECT_EQ(values[static_cast<size_t>(a)], F(b[column]))
            << name << " of block " << b[2] << "," << b[3] << "," << b[4] << " at report " << seq;
      }
    }
    // The solution gas/oil ratio of the undersaturated oil is that at its
    // bubble point, the same in every block of the waterflood.
    const std::vector<float>& rs = RealArray(rst, "RS", seq);
    // An array of zeros would also be the same in every block, so the value must first be shown to
    // be positive.
    EXPECT_GT(rs.front(), 0.0f);
    EXPECT_EQ(std::count(rs.begin(), rs.end(), rs.front()), static_cast<long>(rs.size()));
  }
}

TEST(EclipseGrid, TheGridAndStaticArraysHoldTheListingsDepthsAndPoreVolumes) {
  // Three by two blocks in two layers, the first block without porosity, and
  // the compressibility dump that prints every block's pore volume.
  e2e::DeckSpec d;
  d.nx = 3;
  d.ny = 2;
  d.nz = 2;
  d.dz = 15.0f;
  // The half foot cannot show in a listing column without decimals, so the tops must be compared
  // after the same rounding, as done further down.
  d.top = 5000.5f;
  d.debug[2] = 1;
  d.nn = 2;
  d.recurrent = e2e::Group(100, 1, 1, 1.0f, 1.0f, 1.0f,
                           e2e::NewWells(1, e2e::WellCards("PROD", 1, 3, 2, 2, 1, 20.0f, 0.0f,
                                                           0.0f, 0.0f)));
  std::string deck = e2e::BuildDeck(d);
  const std::string rock = "0.\nMODIFICATIONS\n0 0 0 0 0\n";  // KZ, then the rock modifications
  const size_t at = deck.find(rock);
  // The edit depends on the exact text BuildDeck writes. Stopping here gives a clear failure if
  // that text changes, where replace() would throw.
  ASSERT_NE(at, std::string::npos);
  // Turns the first modification count from 0 to 1 and adds its card: the ranges 1 1, 1 1, 1 1
  // select block (1,1,1) alone, and 0.0 is its new porosity.
  deck.replace(at, rock.size(), "0.\nMODIFICATIONS\n1 0 0 0 0\n1 1 1 1 1 1 0.0\n");
  e2e::TempDir dir;
  dir.Write("deck.dat", deck);
  const e2e::RunResult r =
      e2e::RunExecutable(dir, {"--eclipse", "GRID", "deck.dat", "listing.lst"}, "listing.lst");
  ASSERT_EQ(r.status, 0) << r.console;

  Opm::EclIO::EGrid grid(dir.File("GRID.EGRID"));
  EXPECT_EQ(grid.dimension(), (std::array<int, 3>{3, 2, 2}));
  // 3 x 2 x 2 = 12 blocks less the one without porosity.
  EXPECT_EQ(grid.activeCells(), 11);
  EXPECT_EQ(grid.active_index(0, 0, 0), -1);
  Opm::EclIO::EInit init(dir.File("GRID.INIT"));
  EXPECT_EQ(init.grid_dimension(), (std::array<int, 3>{3, 2, 2}));
  EXPECT_EQ(init.activeCells(), 11);
  const std::vector<float>& porv = init.getInitData<float>("PORV");
  const std::vector<float>& depth = init.getInitData<float>("DEPTH");
  const std::vector<float>& tops = init.getInitData<float>("TOPS");
  // PORV covers the full grid, 12 values with the inactive block among them, while DEPTH and TOPS
  // cover the 11 active blocks. Hence porv is indexed with g below and the other two with a.
  ASSERT_EQ(porv.size(), 12u);
  ASSERT_EQ(depth.size(), 11u);

  // The listing: the depths of the block tops (fix(8,0)), and the pore volume
  // of every block as the first value of its compressibility dump line
  // (I, J, K in int(3), then exp(15,6)).
  const int heading = FindLine(r.listing, "********** DEPTHS TO GRID BLOCK TOPS **********");
  ASSERT_GE(heading, 0);
  const int volumes = FindLine(r.listing, "******* INITIAL FLUID VOLUMES *******");
  ASSERT_GE(volumes, 0);
  for (int k = 1; k <= 2; ++k) {
    // Starting at the heading keeps an earlier line with the same layer label from being taken for
    // this one.
    const int layer = FindLine(r.listing, " K =" + Listing::FormatInt(k, 2), heading);
    ASSERT_GT(layer, heading);
    for (int j = 1; j <= 2; ++j) {
      // One line stands between the layer label and the first row, so row j = 1 is two lines below
      // the label.
      const std::vector<float> printed = Numbers(r.listing[static_cast<size_t>(layer + 1 + j)]);
      ASSERT_EQ(printed.size(), 3u);
      for (int i = 1; i <= 3; ++i) {
        const int g = grid.global_index(i - 1, j - 1, k - 1);
        std::array<double, 8> x, y, z;
        // Corners 0 to 3 are the top face and 4 to 7 the bottom one; corner 1 is the next in x and
        // corner 2 the next in y. The differences below therefore give thickness, length and
        // width.
        grid.getCellCorners({i - 1, j - 1, k - 1}, x, y, z);
        // A flat block of 100 x 100 x 15 ft whose top is the listing's.
        EXPECT_EQ(Listing::FormatFix(static_cast<float>(z[0]), 8, 0),
                  Listing::FormatFix(printed[static_cast<size_t>(i - 1)], 8, 0));
        EXPECT_NEAR(z[4] - z[0], 15.0, 1e-3);
        EXPECT_NEAR(x[1] - x[0], 100.0, 1e-3);
        EXPECT_NEAR(y[2] - y[0], 100.0, 1e-3);
        EXPECT_NEAR(x[0], 100.0 * (i - 1), 1e-3);
        char ijk[40];
        // Builds the start of a dump line: the control character and three numbers of width 3, ten
        // characters in all. The substr(10) below removes just these.
        std::snprintf(ijk, sizeof ijk, " %3d%3d%3d", i, j, k);
        const int dump = FindLine(r.listing, ijk, volumes);
        ASSERT_GT(dump, volumes) << ijk;
        // at(0) throws if the line holds no number, so a changed dump layout cannot go unnoticed.
        // Numbers() drops the first character of the value's field, which must therefore be a
        // padding blank.
        const float pv = Numbers(r.listing[static_cast<size_t>(dump)].substr(10)).at(0);
        // The margin grows with the volume, about 0.03 at 30000. For the block without porosity it
        // is 0, so its PORV must be exactly 0.
        EXPECT_NEAR(porv[static_cast<size_t>(g)], pv * 0.1780944f, 1e-6f * pv) << ijk;
        const int a = grid.active_index(i - 1, j - 1, k - 1);
        // The inactive block must have no pore volume in the listing either, and the arrays read
        // below have no entry for it.
        if (a < 0) {
          EXPECT_EQ(pv, 0.0f);
          continue;
        }
        EXPECT_NEAR(0.25 * (z[0] + z[1] + z[2] + z[3] + z[4] + z[5] + z[6] + z[7]) / 2.0,
                    depth[static_cast<size_t>(a)], 1e-3);
        // Half the thickness of 15 lies between top and centre: a top of 5000.5 goes with a depth
        // of 5008.
        EXPECT_EQ(tops[static_cast<size_t>(a)], depth[static_cast<size_t>(a)] - 7.5f);
      }
    }
  }
  // The static arrays of the active blocks.
  for (const auto& [name, value] : std::vector<std::pair<const char*, float>>{
           {"PORO", 0.2f}, {"PERMX", 100.0f}, {"PERMZ", 10.0f}, {"DX", 100.0f}, {"NTG", 1.0f}}) {
    const std::vector<float>& v = init.getInitData<float>(name);
    ASSERT_EQ(v.size(), 11u) << name;
    EXPECT_EQ(std::count(v.begin(), v.end(), value), 11) << name;
  }
  EXPECT_EQ(init.getInitData<int>("SATNUM"), std::vector<int>(11, 1));
  EXPECT_EQ(init.getInitData<int>("PVTNUM"), std::vector<int>(11, 1));
  // Transmissibility to the next block: none out of the last column, none
  // into the inactive block, the uniform value between two active blocks.
  const std::vector<float>& tranx = init.getInitData<float>("TRANX");
  // In numbers: 150000 x 150000 x 0.012656 / 30000000, about 9.492, and about 1.690 after the
  // conversion below. The result is compared exactly, and float rounding depends on the order of
  // the factors, so do not simplify the expression.
  const float uniform = 100.0f * 100.0f * 15.0f * 100.0f * 100.0f * 15.0f * 0.012656f /
                        (100.0f * 100.0f * 100.0f * 15.0f + 100.0f * 100.0f * 15.0f * 100.0f);
  // Zero-based indices: this is the block at I = 2, whose next block at I = 3 is active too.
  EXPECT_EQ(tranx[static_cast<size_t>(grid.active_index(1, 0, 0))], uniform * 0.1780944f);
  EXPECT_EQ(tranx[static_cast<size_t>(grid.active_index(2, 0, 0))], 0.0f);
  // The block lies in the bottom layer, with no block below it to flow to.
  EXPECT_EQ(init.getInitData<float>("TRANZ")[static_cast<size_t>(grid.active_index(1, 0, 1))], 0.0f);
}

TEST_F(EclipseRun, TheSummaryToolListsTheVectors) {
  const char* tool = "/usr/bin/summary";
  if (!std::filesystem::exists(tool)) {
    // GTEST_SKIP leaves the test at once, so a machine without the tool reports a skip and not a
    // failure.
    GTEST_SKIP() << "the summary tool of opm-common (Debian libopm-common-bin) is not installed";
  }
  // The error output is joined to the normal output, so the messages of a failing tool appear in
  // the text of the failed check.
  const std::string command = std::string(tool) + " -l " + runs_->Ecl("SMSPEC") + " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buf[4096];
  // Reads until the tool closes its end of the pipe. Closing earlier could cut the tool off while
  // it is still writing and change its exit status.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  EXPECT_EQ(::pclose(pipe), 0) << text;
  std::set<std::string> listed;
  // Splits the text at blanks and newlines. For a last word without a separator after it, end is
  // npos: substr takes the rest, and the next search from npos ends the loop. Whole words are
  // compared, so a key cannot match a part of a longer one.
  for (size_t at = 0; (at = text.find_first_not_of(" \n", at)) != std::string::npos;) {
    const size_t end = text.find_first_of(" \n", at);
    listed.insert(text.substr(at, end - at));
    at = end;
  }
  for (const char* key : {"TIME", "DAYS", "YEARS", "FOPR", "FWPR", "FGPR", "FGIR", "FWIR",
                          "FOPT", "FWPT", "FGPT", "FGIT", "FWIT", "FGOR", "FWCT", "FPR", "FOIP",
                          "FGIP", "FWIP", "FAQR", "FAQT", "WOPR:PROD1", "WWIR:INJ1",
                          "WBHP:PROD1", "WBHP:INJ1", "WGOR:PROD1", "WWCT:PROD1", "WWIT:INJ1"}) {
    EXPECT_EQ(listed.count(key), 1u) << key << "\n" << text;
  }
}

// --- Start date, restart runs, well names ------------------------------------

std::string TestDeck(const std::string& name) {
  return DeckFile(std::string(QUARLING_DECKS) + "/" + name);
}

TEST(EclipseRestart, ARestartRunWritesItsSummaryAndRestartArraysFromTheRestartStep) {
  e2e::TempDir plain, with;
  const std::string writer = TestDeck("restart_write.dat");
  const e2e::RunResult a = e2e::RunDeckIn(plain, writer);
  with.Write("deck.dat", writer);
  const e2e::RunResult b = e2e::RunExecutable(
      with, {"--eclipse", "BASE", "--start", "2015-06-30", "deck.dat", "listing.lst"},
      "listing.lst");
  ASSERT_EQ(a.status, 0) << a.console;
  ASSERT_EQ(b.status, 0) << b.console;
  // The restart files are the same with and without the option.
  EXPECT_EQ(with.Read("listing.lst"), plain.Read("listing.lst"));
  // Rules out that the comparison of the two restart files passes on empty texts.
  EXPECT_FALSE(plain.Read("RESTART1").empty());
  EXPECT_EQ(with.Read("RESTART1"), plain.Read("RESTART1"));
  Opm::EclIO::ESmry base(with.File("BASE.SMSPEC"));
  EXPECT_EQ(DaysOf(base.startdate()), DaysOf(2015, 6, 30));

  // The restart run resumes at step 10, in the same directory.
  with.Write("restart.dat", TestDeck("restart_read.dat"));
  const e2e::RunResult c = e2e::RunExecutable(
      with, {"--results", "res", "--eclipse", "second/RUN", "restart.dat", "restart.lst"},
      "restart.lst");
  ASSERT_EQ(c.status, 0) << c.console;
  EXPECT_NE(c.console.find("Restart run: no second/RUN.EGRID and second/RUN.INIT"),
            std::string::npos)
      << c.console;
  EXPECT_FALSE(with.Exists("second/RUN.EGRID"));
  EXPECT_FALSE(with.Exists("second/RUN.INIT"));
  Opm::EclIO::ESmry smry(with.File("second/RUN.SMSPEC"));
  std::vector<Row> history = DataRows(with.File("res/history.csv"));
  // Row 9 is read next and nine rows are erased, so there must be more than ten for any step after
  // the restart step to remain.
  ASSERT_GT(history.size(), 10u);
  // Confirms that the nine rows before it belong to steps 1 to 9. The erase below depends on this,
  // as the summary of the restart run must start at step 10.
  EXPECT_EQ(history[9][0], "10");
  history.erase(history.begin(), history.begin() + 9);  // the record's earlier steps
  const std::vector<float>& time = smry.get("TIME");
  const std::vector<float>& fopt = smry.get("FOPT");
  ASSERT_EQ(time.size(), history.size());
  for (size_t n = 0; n < history.size(); ++n) {
    EXPECT_EQ(time[n], F(history[n][1]));
    EXPECT_EQ(fopt[n], F(history[n][10]) * 1000.0f);
  }
  // The restart output is checked if there is one, and its absence is no failure. Numbering starts
  // at 1 because number 0 is the initial state, which a resumed run does not pass through.
  if (std::filesystem::exists(with.File("second/RUN.UNRST"))) {
    Opm::EclIO::ERst rst(with.File("second/RUN.UNRST"));
    EXPECT_EQ(rst.listOfReportStepNumbers().front(), 1);
  }
}

TEST(EclipseNames, BlankAndRepeatedWellNamesBecomeUniqueSummaryNames) {
  e2e::DeckSpec d;
  d.nn = 3;
  // Wells 1 and 2 share a name and well 3 has a blank one. They stand in different columns, which
  // keeps them apart as wells.
  const std::string wells = e2e::WellCards("PROD", 1, 1, 1, 1, 1, 20.0f, 0.0f, 0.0f, 0.0f) +
                            e2e::WellCards("PROD", 2, 3, 3, 1, 1, 20.0f, 0.0f, 0.0f, 0.0f) +
                            e2e::WellCards("", 3, 2, 2, 1, 1, 10.0f, 0.0f, 0.0f, 0.0f);
  d.recurrent = e2e::Group(100, 1, 1, 1.0f, 1.0f, 1.0f, e2e::NewWells(3, wells));
  e2e::TempDir dir;
  dir.Write("deck.dat", e2e::BuildDeck(d));
  const e2e::RunResult r = e2e::RunExecutable(
      dir, {"--results", "res", "--eclipse", "N", "deck.dat", "listing.lst"}, "listing.lst");
  ASSERT_EQ(r.status, 0) << r.console;
  Opm::EclIO::ESmry smry(dir.File("N.SMSPEC"));
  // The first holder of a name keeps it; the repeated and the blank name become W and the well
  // number.
  for (const char* name : {"PROD", "W2", "W3"}) {
    EXPECT_TRUE(smry.hasKey(std::string("WOPR:") + name)) << name;
    // A positive rate for each name shows that the three vectors carry data and are not just
    // listed.
    EXPECT_GT(smry.get(std::string("WOPR:") + name).back(), 0.0f) << name;
  }
  // well_totals.csv lists the mapping.
  std::map<std::string, std::string> mapping;
  // The file repeats the wells at each step, and later rows overwrite earlier ones, so the map
  // ends with one entry per well number. A blank deck name leaves nothing before the arrow.
  for (const Row& w : DataRows(dir.File("res/well_totals.csv"))) mapping[w[2]] = w[3] + "->" + w[4];
  EXPECT_EQ(mapping, (std::map<std::string, std::string>{
                         {"1", "PROD->PROD"}, {"2", "PROD->W2"}, {"3", "->W3"}}));
}

// --- Options and paths that cannot be used -----------------------------------

TEST(EclipseOptions, OptionsThatCannotBeUsed) {
  e2e::TempDir dir;
  // The deck ends in a reading error after the listing has been created, enough to tell whether a
  // run got past its options.
  dir.Write("deck.dat", "TITLE\nCOMMENT\n-1 -1\n");
  struct Bad {
    std::vector<std::string> args;
    std::string message;
  };
  // The values show where the limits are: an option is not taken as the base name, a path must end
  // in a real file name, 2001 has no 29 February, the month needs two digits, and 1899-12-31 is
  // refused although it is a calendar date.
  const Bad bad[] = {
      {{"--eclipse"}, "--eclipse needs a base name for its files"},
      {{"--eclipse", "--help", "deck.dat", "x.lst"}, "--eclipse needs a base name for its files"},
      {{"--eclipse", "out/", "deck.dat", "x.lst"}, "--eclipse needs a base name for its files"},
      {{"--eclipse", "out/..", "deck.dat", "x.lst"}, "--eclipse needs a base name for its files"},
      {{"--start"}, "--start needs a date YYYY-MM-DD"},
      {{"--eclipse", "E", "--start", "2001-02-29", "deck.dat", "x.lst"},
       "--start needs a date YYYY-MM-DD"},
      {{"--eclipse", "E", "--start", "2000-13-01", "deck.dat", "x.lst"},
       "--start needs a date YYYY-MM-DD"},
      {{"--eclipse", "E", "--start", "2000-1-01", "deck.dat", "x.lst"},
       "--start needs a date YYYY-MM-DD"},
      {{"--eclipse", "E", "--start", "1899-12-31", "deck.dat", "x.lst"},
       "--start needs a date YYYY-MM-DD"},
  };
  for (const Bad& b : bad) {
    const e2e::RunResult r = e2e::RunExecutable(dir, b.args);
    EXPECT_EQ(r.status, 1);
    // The whole console text is compared, so no prompt may appear: a bad option ends the run
    // before any file name is asked for.
    EXPECT_EQ(r.console, b.message + " - 'quarling --help' shows the usage\n");
  }
  EXPECT_FALSE(dir.Exists("x.lst"));
  EXPECT_FALSE(dir.Exists("out"));
  // A leap day is a date; the option's values are not file names.
  const e2e::RunResult leap = e2e::RunExecutable(
      dir, {"--start", "2000-02-29", "--eclipse", "E", "deck.dat", "x.lst"}, "x.lst");
  // The existence of the listing is the sign that the options were accepted. The status is left
  // out of the check because this deck ends in a reading error anyway.
  EXPECT_TRUE(leap.listing_exists) << leap.console;
  EXPECT_FALSE(dir.Exists("2000-02-29"));
}

// An Eclipse path that fails must cost the run its status and nothing else. In each case the
// simulation goes on to its end, and the listing must equal that of a run without the option.
TEST(EclipsePaths, APathThatCannotBeUsedEndsWithStatusOneAndACompleteListing) {
  const std::string deck = Example("waterflood.dat");
  e2e::TempDir plain;
  const e2e::RunResult a = e2e::RunDeckIn(plain, deck);
  ASSERT_EQ(a.status, 0);
  struct Case {
    std::vector<std::string> args;  // before the deck and listing names
    std::string listing;
    std::string message;
    // False unless a case sets it, so the first four cases can leave it out.
    bool directory_named_like_the_grid = false;
  };
  // In order: a directory below a regular file, a base name equal to the deck, one equal to the
  // listing, a listing named like a file derived from the base name, and a directory where the
  // grid file should go. Messages without a final newline are compared up to the point where they
  // are cut.
  const Case cases[] = {
      {{"--eclipse", "deck.dat/ecl/X"}, "listing.lst", "Cannot create Eclipse directory 'deck.dat/ecl': "},
      {{"--eclipse", "deck.dat"}, "listing.lst",
       "Eclipse base name 'deck.dat' is the input data file of the run - "
       "the run goes on without further Eclipse files\n"},
      {{"--eclipse", "listing.lst"}, "listing.lst",
       "Eclipse base name 'listing.lst' is the output data file of the run"},
      {{"--eclipse", "CASE"}, "CASE.SMSPEC",
       "Eclipse file 'CASE.SMSPEC' is the output data file of the run - "
       "the run goes on without further Eclipse files\n"},
      {{"--eclipse", "out/X"}, "listing.lst", "Cannot write Eclipse file 'out/X.EGRID': ", true},
  };
  for (const Case& c : cases) {
    // A new directory for each case, as files left by one case would change the outcome of the
    // next.
    e2e::TempDir dir;
    dir.Write("deck.dat", deck);
    if (c.directory_named_like_the_grid) std::filesystem::create_directories(dir.File("out/X.EGRID"));
    std::vector<std::string> args = c.args;
    args.push_back("deck.dat");
    args.push_back(c.listing);
    const e2e::RunResult r = e2e::RunExecutable(dir, args, c.listing);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.console.find(c.message), std::string::npos) << r.console;
    // 27 is the length of the closing line with its newline, so it must be the last thing printed,
    // after the message on the Eclipse files.
    EXPECT_EQ(r.console.substr(r.console.size() - 27), "Stop - Program terminated.\n");
    // Holds also for the listing called CASE.SMSPEC, which an Eclipse file of that name would have
    // overwritten.
    EXPECT_EQ(dir.Read(c.listing), plain.Read("listing.lst")) << c.message;
    EXPECT_EQ(dir.Read("deck.dat"), deck);
  }
}

TEST(EclipsePaths, AnEclipseFileNamedLikeARestartFileLeavesTheRestartFileAlone) {
  // Restart files named like the unified restart file of the base name R.
  std::string deck = TestDeck("restart_write.dat");
  size_t line = 0;
  // Each pass moves to the start of the next line, so after four passes line is the start of the
  // fifth.
  for (int n = 0; n < 4; ++n) line = deck.find('\n', line) + 1;  // the restart file names
  // Both names are padded to ten characters, the width of a name field on this card. The newline
  // lies outside the replaced range and stays.
  deck.replace(line, deck.find('\n', line) - line, "R.UNRST   R.UNRST   ");
  e2e::TempDir plain, with;
  const e2e::RunResult a = e2e::RunDeckIn(plain, deck);
  ASSERT_EQ(a.status, 0) << a.console;
  ASSERT_FALSE(plain.Read("R.UNRST").empty());
  with.Write("deck.dat", deck);
  const e2e::RunResult b =
      e2e::RunExecutable(with, {"--eclipse", "R", "deck.dat", "listing.lst"}, "listing.lst");
  EXPECT_EQ(b.status, 1);
  // A run that writes restart records reads no input restart file: the
  // name is the output file's.
  EXPECT_NE(b.console.find("Eclipse file 'R.UNRST' is the output restart file of the run"),
            std::string::npos)
      << b.console;
  EXPECT_EQ(with.Read("R.UNRST"), plain.Read("R.UNRST"));
  EXPECT_EQ(with.Read("listing.lst"), plain.Read("listing.lst"));
  // The base name is refused as a whole: even the grid file, whose own name collides with nothing,
  // is not written.
  EXPECT_FALSE(with.Exists("R.EGRID"));
}

}  // namespace
}  // namespace quarling
