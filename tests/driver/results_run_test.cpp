// --results through the real executable: the CSV values print as the run
// summary, the well reports and the summary-report distributions of the same
// run; the listing and the restart files are the same with and without the
// flag; the command-line options; a results directory that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "deck/listing.h"
#include "support/csv.h"
#include "support/deck_builder.h"
#include "support/e2e.h"

namespace quarling {
namespace {

using e2e::Columns;
using e2e::FindLine;
using e2e::ParseCsv;
using Row = e2e::CsvRow;

// history.csv: the seventeen quantities of the step history, then the water
// cut, the oil and gas in place, the oil recovery factor and the step's count
// of blocks out of their physical range.
constexpr size_t kHistoryColumns = 22;

// The data rows of a CSV file (the header row is checked and dropped).
std::vector<Row> DataRows(const std::string& path, size_t columns) {
  std::vector<Row> rows;
  for (const std::string& line : e2e::ReadLines(path)) {
    rows.push_back(ParseCsv(line));
    EXPECT_EQ(rows.back().size(), columns) << line;
  }
  EXPECT_FALSE(rows.empty()) << path;
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

float F(const std::string& field) { return std::strtof(field.c_str(), nullptr); }
int I(const std::string& field) { return std::atoi(field.c_str()); }
std::string Fix(const std::string& field, int w, int d) { return Listing::FormatFix(F(field), w, d); }
std::string Int(const std::string& field, int w) { return Listing::FormatInt(I(field), w); }

using testing::ReadFile;
using testing::WithLine;

// The bundled example with the run summary switched on (post-plot code 0).
std::string ExampleWithRunSummary() {
  const std::string deck = ReadFile(std::string(QUARLING_EXAMPLES) + "/waterflood.dat");
  return WithLine(deck, 2, "-1 0");
}

// The example run twice, without and with --results (into a directory two
// levels below the working directory, created by the run).
struct ExampleRuns {
  e2e::TempDir plain_dir, results_dir;
  e2e::RunResult plain, with;
  std::string Results(const std::string& name) const { return results_dir.File("out/run/" + name); }
};

class ResultsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    runs_ = new ExampleRuns;
    const std::string deck = ExampleWithRunSummary();
    runs_->plain = e2e::RunDeckIn(runs_->plain_dir, deck);
    runs_->results_dir.Write("deck.dat", deck);
    runs_->with = e2e::RunExecutable(runs_->results_dir,
                                     {"--results", "out/run", "deck.dat", "listing.lst"},
                                     "listing.lst");
  }
  static void TearDownTestSuite() {
    delete runs_;
    runs_ = nullptr;
  }
  static ExampleRuns* runs_;
};

ExampleRuns* ResultsRun::runs_ = nullptr;

TEST_F(ResultsRun, TheListingIsTheSameWithAndWithoutResults) {
  const ExampleRuns& r = *runs_;
  EXPECT_EQ(r.plain.status, 0) << r.plain.console;
  EXPECT_EQ(r.with.status, 0) << r.with.console;
  EXPECT_EQ(r.with.console, r.plain.console);
  ASSERT_TRUE(r.with.listing_exists);
  EXPECT_EQ(ReadFile(r.results_dir.File("listing.lst")), ReadFile(r.plain_dir.File("listing.lst")));
  // The names came from the arguments after the option and its directory.
  EXPECT_FALSE(r.results_dir.Exists("--results"));
  for (const char* name : {"history.csv", "wells.csv", "blocks.csv", "plots.html"}) {
    EXPECT_TRUE(std::filesystem::exists(r.Results(name))) << name;
  }
}

// Index of the first line at or after `from` equal to `line`; -1 when none is.
int FindExact(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
  for (int n = from < 0 ? 0 : from; n < static_cast<int>(lines.size()); ++n) {
    if (lines[static_cast<size_t>(n)] == line) return n;
  }
  return -1;
}

// A history.csv row laid out as the run summary prints its entry: at(4)
// int(4) sp(1) fix(6,0) sp(1) fix(8,0) sp(1) fix(7,0) fix(8,1) sp(1) fix(6,0)
// sp(1) fix(5,1) sp(1) fix(8,0) sp(1) fix(7,0) sp(1) fix(6,0) fix(7,1)
// fix(8,0) 5 x fix(8,0); the table puts the aquifer columns before the
// cumulatives, which the CSV keeps in the storage order of the history.
std::string SummaryTableLine(const Row& h) {
  std::string line = "   " + Int(h[0], 4) + " " + Fix(h[1], 6, 0) + " " + Fix(h[2], 8, 0) + " " +
                     Fix(h[3], 7, 0) + Fix(h[4], 8, 1) + " " + Fix(h[5], 6, 0) + " " +
                     Fix(h[6], 5, 1) + " " + Fix(h[7], 8, 0) + " " + Fix(h[8], 7, 0) + " " +
                     Fix(h[9], 6, 0) + Fix(h[15], 7, 1) + Fix(h[16], 8, 0);
  for (int q : {10, 12, 11, 13, 14}) line += Fix(h[static_cast<size_t>(q)], 8, 0);
  return line;
}

void ExpectHistoryAsRunSummary(const std::vector<std::string>& listing, const std::string& csv) {
  std::vector<Row> history = DataRows(csv, kHistoryColumns);
  ASSERT_FALSE(history.empty());
  // A run from the deck starts with day 0: nothing produced, the initial
  // average pressure and fluids in place. The run summary has no such entry.
  if (history.front()[0] == "0") {
    const Row& day0 = history.front();
    EXPECT_EQ(day0[1], "0");
    for (size_t q = 2; q < 17; ++q) {
      if (q != 9) {
        EXPECT_EQ(day0[q], "0") << q;
      }
    }
    EXPECT_GT(F(day0[9]), 0.0f);
    EXPECT_GT(F(day0[18]), 0.0f);
    history.erase(history.begin());
  }
  const int heading = FindLine(listing, "*  TOTAL    RUN    SUMMARY  *");
  ASSERT_GE(heading, 0);
  int at = FindExact(listing, SummaryTableLine(history[0]), heading);
  ASSERT_GE(at, 0) << SummaryTableLine(history[0]);
  for (size_t n = 0; n < history.size(); ++n, ++at) {
    EXPECT_EQ(history[n][0], std::to_string(n + 1));
    ASSERT_LT(at, static_cast<int>(listing.size()));
    EXPECT_EQ(listing[static_cast<size_t>(at)], SummaryTableLine(history[n])) << "step " << n + 1;
  }
  // The table has no entry beyond the last CSV row.
  ASSERT_LT(at, static_cast<int>(listing.size()));
  EXPECT_LT(listing[static_cast<size_t>(at)].size(), 20u) << listing[static_cast<size_t>(at)];
}

TEST_F(ResultsRun, HistoryRowsPrintAsTheRunSummaryTable) {
  ASSERT_TRUE(runs_->with.listing_exists);
  ExpectHistoryAsRunSummary(runs_->with.listing, runs_->Results("history.csv"));
}

// A wells.csv row laid out as the well report's layer line: sp(4) int(5)
// sp(2) chars(5) sp(1) 3 x int(3) fix(8,0) fix(8,0) fix(7,3) fix(9,1)
// fix(9,0) fix(9,1) fix(7,1) fix(7,3) fix(8,1) fix(8,0) fix(8,1); the GOR and
// WOR columns come from the row's rates.
std::string WellReportLine(const Row& w) {
  const float qo = F(w[7]), qg = F(w[8]), qw = F(w[9]);
  float gor = 0.0f, wor = 0.0f;
  if (qo != 0.0f) {
    gor = qg * 1000.0f / qo;
    wor = qw / qo;
  }
  std::string name = w[3];
  name.resize(5, ' ');
  return "    " + Int(w[2], 5) + "  " + name + " " + Int(w[4], 3) + Int(w[5], 3) + Int(w[6], 3) +
         Fix(w[13], 8, 0) + Fix(w[14], 8, 0) + Fix(w[15], 7, 3) + Fix(w[7], 9, 1) +
         Fix(w[8], 9, 0) + Fix(w[9], 9, 1) + Listing::FormatFix(gor, 7, 1) +
         Listing::FormatFix(wor, 7, 3) + Fix(w[10], 8, 1) + Fix(w[11], 8, 0) + Fix(w[12], 8, 1);
}

// Compares every well report of the listing with the wells.csv rows of its
// step; returns the steps of the reports.
std::vector<int> ExpectWellReportsFromCsv(const std::vector<std::string>& listing,
                                          const std::string& csv) {
  std::map<int, std::vector<Row>> by_step;
  for (const Row& w : DataRows(csv, 16)) by_step[I(w[0])].push_back(w);
  std::vector<int> steps;
  const std::string key = "WELL REPORT FOR TIME STEP NUMBER ";
  for (int at = FindLine(listing, key); at >= 0; at = FindLine(listing, key, at + 1)) {
    const std::string& heading = listing[static_cast<size_t>(at)];
    const int step = std::stoi(heading.substr(heading.find(key) + key.size(), 3));
    steps.push_back(step);
    EXPECT_TRUE(by_step.count(step)) << step;
    std::vector<std::string> expected;
    float totals[6] = {};
    for (const Row& w : by_step[step]) {
      // The report leaves out a layer without cumulatives; its totals do not.
      if (std::fabs(F(w[10])) + std::fabs(F(w[11])) + std::fabs(F(w[12])) > 0.0f) {
        expected.push_back(WellReportLine(w));
      }
      const int columns[6] = {7, 8, 9, 10, 11, 12};
      for (int c = 0; c < 6; ++c) totals[c] += F(w[static_cast<size_t>(columns[c])]);
    }
    const std::string dashes = "      " + std::string(108, '-');
    const int end = FindExact(listing, dashes, at);
    EXPECT_GT(end, at);
    if (end <= at || end + 1 >= static_cast<int>(listing.size())) break;
    std::vector<std::string> printed;
    for (int n = at + 1; n < end; ++n) {
      const std::string& line = listing[static_cast<size_t>(n)];
      if (line.size() > 9 && line.compare(0, 4, "    ") == 0 && line[8] >= '0' && line[8] <= '9') {
        printed.push_back(line);
      }
    }
    EXPECT_EQ(printed, expected) << "well report of step " << step;
    std::string total_line = "            TOTALS" + std::string(31, ' ');
    for (int c = 0; c < 3; ++c) total_line += Listing::FormatFix(totals[c], 9, 1);
    total_line += std::string(14, ' ');
    for (int c = 3; c < 6; ++c) total_line += Listing::FormatFix(totals[c], 8, 1);
    EXPECT_EQ(listing[static_cast<size_t>(end + 1)], total_line) << "step " << step;
  }
  return steps;
}

TEST_F(ResultsRun, WellRowsPrintAsTheWellReportLinesAndTotals) {
  const std::vector<Row> wells = DataRows(runs_->Results("wells.csv"), 16);
  std::map<int, std::string> days;
  for (const Row& w : wells) days[I(w[0])] = w[1];
  const std::vector<Row> history = DataRows(runs_->Results("history.csv"), kHistoryColumns);
  // Every step of the history after day 0 has its well rows, at the same
  // elapsed time.
  ASSERT_EQ(days.size() + 1, history.size());
  for (size_t n = 1; n < history.size(); ++n) {
    const Row& h = history[n];
    ASSERT_TRUE(days.count(I(h[0]))) << h[0];
    EXPECT_EQ(days[I(h[0])], h[1]);
  }
  EXPECT_GE(ExpectWellReportsFromCsv(runs_->with.listing, runs_->Results("wells.csv")).size(), 2u);
}

// The distribution rows of one array in a summary report: sp(1) int(3) sp(1)
// and one cell per column.
std::vector<std::string> DistributionRows(const std::map<std::string, Row>& blocks, int nx, int ny,
                                          int k, size_t column, int decimals) {
  std::vector<std::string> rows;
  for (int j = 1; j <= ny; ++j) {
    std::string line = " " + Listing::FormatInt(j, 3) + " ";
    for (int i = 1; i <= nx; ++i) {
      const std::string key = std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(k);
      line += Fix(blocks.at(key)[column], 8, decimals);
    }
    rows.push_back(line);
  }
  return rows;
}

TEST_F(ResultsRun, BlockRowsPrintAsTheDistributionsOfTheSummaryReports) {
  const std::vector<std::string>& listing = runs_->with.listing;
  const std::vector<Row> rows = DataRows(runs_->Results("blocks.csv"), 10);
  // The blocks by time (step 0, then each summary report) and by I,J,K.
  std::vector<std::pair<int, std::map<std::string, Row>>> times;
  int nx = 0, ny = 0, nz = 0;
  for (const Row& r : rows) {
    if (times.empty() || times.back().first != I(r[0])) times.push_back({I(r[0]), {}});
    times.back().second[r[2] + "," + r[3] + "," + r[4]] = r;
    nx = std::max(nx, I(r[2]));
    ny = std::max(ny, I(r[3]));
    nz = std::max(nz, I(r[4]));
  }
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(times.front().first, 0);
  for (const auto& t : times) EXPECT_EQ(static_cast<int>(t.second.size()), nx * ny * nz);

  // The summary reports carry the steps of the later times.
  std::vector<int> report_steps;
  const std::string key = "TIME STEP NUMBER             =";
  for (int at = FindLine(listing, key); at >= 0; at = FindLine(listing, key, at + 1)) {
    const std::string& line = listing[static_cast<size_t>(at)];
    report_steps.push_back(std::stoi(line.substr(line.find(key) + key.size(), 5)));
  }
  std::vector<int> block_steps;
  for (size_t n = 1; n < times.size(); ++n) block_steps.push_back(times[n].first);
  EXPECT_EQ(block_steps, report_steps);

  struct Array {
    const char* heading;
    size_t column;
    int decimals;
  };
  for (const Array& a : {Array{"***** RESERVOIR PRESSURE DISTRIBUTION *****", 5, 0},
                         Array{"*********  OIL SATURATION  *********", 6, 3},
                         Array{"******** WATER SATURATION *********", 7, 3}}) {
    const std::string heading = Columns({{15, a.heading}});
    size_t time = 0;
    for (int at = FindExact(listing, heading); at >= 0; at = FindExact(listing, heading, at + 1)) {
      ASSERT_LT(time, times.size()) << a.heading;
      for (int k = 1; k <= nz; ++k) {
        const int layer = FindExact(listing, " K =" + Listing::FormatInt(k, 2), at);
        ASSERT_GT(layer, at);
        const std::vector<std::string> expected =
            DistributionRows(times[time].second, nx, ny, k, a.column, a.decimals);
        const std::vector<std::string> printed(listing.begin() + layer + 4,
                                               listing.begin() + layer + 4 + ny);
        EXPECT_EQ(printed, expected) << a.heading << " at step " << times[time].first << " K " << k;
      }
      ++time;
    }
    EXPECT_EQ(time, times.size()) << a.heading;
  }
}

// --- Restart files ---------------------------------------------------------

std::string TestDeck(const std::string& name) { return testing::ReadDeck(name); }

TEST(ResultsRestart, RestartFilesAreTheSameAndARestartRunCarriesTheEarlierHistory) {
  const std::string writer = TestDeck("restart_write.dat");
  e2e::TempDir plain, with;
  const e2e::RunResult a = e2e::RunDeckIn(plain, writer);
  with.Write("deck.dat", writer);
  const e2e::RunResult b =
      e2e::RunExecutable(with, {"--results", "first", "deck.dat", "listing.lst"}, "listing.lst");
  ASSERT_EQ(a.status, 0) << a.console;
  ASSERT_EQ(b.status, 0) << b.console;
  EXPECT_EQ(with.Read("listing.lst"), plain.Read("listing.lst"));
  ASSERT_TRUE(plain.Exists("RESTART1"));
  EXPECT_EQ(with.Read("RESTART1"), plain.Read("RESTART1"));
  EXPECT_FALSE(with.Read("RESTART1").empty());

  // The restart run resumes at step 10: its history.csv starts with the nine
  // entries of the restart record, equal to those of the first run (which
  // also has day 0) but for the fluids in place and the count of blocks out
  // of range, which the record does not hold for its earlier steps.
  with.Write("restart.dat", TestDeck("restart_read.dat"));
  const e2e::RunResult c =
      e2e::RunExecutable(with, {"--results", "second", "restart.dat", "restart.lst"}, "restart.lst");
  ASSERT_EQ(c.status, 0) << c.console;
  const std::vector<Row> first = DataRows(with.File("first/history.csv"), kHistoryColumns);
  const std::vector<Row> second = DataRows(with.File("second/history.csv"), kHistoryColumns);
  ASSERT_GT(first.size(), 10u);
  ASSERT_GT(second.size(), 10u);
  EXPECT_EQ(first[0][0], "0");
  for (size_t n = 0; n < 9; ++n) {
    Row earlier = first[n + 1];
    earlier[18] = earlier[19] = earlier[21] = "";
    EXPECT_EQ(second[n], earlier) << n;
  }
  EXPECT_EQ(second[9][0], "10");
  EXPECT_NE(second[9][18], "");
  EXPECT_EQ(second[9][21], "0");
  ExpectHistoryAsRunSummary(c.listing, with.File("second/history.csv"));
  // Its wells.csv starts at the restart step.
  const std::vector<Row> wells = DataRows(with.File("second/wells.csv"), 16);
  ASSERT_FALSE(wells.empty());
  EXPECT_EQ(wells.front()[0], "10");
}

TEST(ResultsRestart, ARestartFileNamedLikeAResultsFileIsRefusedBeforeAnythingIsWritten) {
  // Restart files named wells.csv in the results directory itself: the run
  // head refuses the name, and neither the restart file nor any results file
  // is written.
  const std::string deck = WithLine(TestDeck("restart_write.dat"), 4, "wells.csv wells.csv ");
  e2e::TempDir plain, with;
  const e2e::RunResult a = e2e::RunDeckIn(plain, deck);
  with.Write("deck.dat", deck);
  const e2e::RunResult b =
      e2e::RunExecutable(with, {"--results", ".", "deck.dat", "listing.lst"}, "listing.lst");
  ASSERT_EQ(a.status, 0) << a.console;
  EXPECT_FALSE(plain.Read("wells.csv").empty());
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(e2e::FindLine(b.listing, "     -----OUTPUT RESTART FILE 'wells.csv' IS A RESULTS FILE "
                                     "('./wells.csv') OF THE RUN"),
            -1);
  EXPECT_NE(b.console.find("Output restart file 'wells.csv' is a results file ('./wells.csv') of "
                           "the run: a restart file must be a file of its own\n"),
            std::string::npos)
      << b.console;
  for (const char* name : {"wells.csv", "history.csv", "blocks.csv", "plots.html"}) {
    EXPECT_FALSE(with.Exists(name)) << name;
  }
}

// --- A step that a termination test ends -------------------------------------

TEST(ResultsTermination, TheLastStepHasItsWellRowsButNoHistoryRow) {
  e2e::DeckSpec d;
  d.post_plot = 0;
  d.nn = 6;
  d.recurrent = e2e::Group(100, 1, 1, 2.0f, 2.0f, 2.0f,
                           e2e::NewWells(1, e2e::WellCards("PROD", 1, 2, 2, 1, 1, 20.0f, 0.0f,
                                                           0.0f, 0.0f)));
  // A first run finds the average pressures; the second sets the minimum
  // between those of steps 3 and 4, so that the test ends the run at step 4.
  e2e::TempDir first;
  first.Write("deck.dat", e2e::BuildDeck(d));
  const e2e::RunResult a =
      e2e::RunExecutable(first, {"--results", "out", "deck.dat", "listing.lst"}, "listing.lst");
  ASSERT_EQ(a.status, 0) << a.console;
  const std::vector<Row> full = DataRows(first.File("out/history.csv"), kHistoryColumns);
  ASSERT_EQ(full.size(), 7u);  // day 0 and six steps
  const float p3 = F(full[3][9]), p4 = F(full[4][9]);
  ASSERT_GT(p3, p4);
  d.pamin = 0.5f * (p3 + p4);

  e2e::TempDir dir;
  dir.Write("deck.dat", e2e::BuildDeck(d));
  const e2e::RunResult r =
      e2e::RunExecutable(dir, {"--results", "out", "deck.dat", "listing.lst"}, "listing.lst");
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_GE(FindLine(r.listing, "MINIMUM AVERAGE RESERVOIR PRESSURE WAS NOT"), 0);
  EXPECT_EQ(DataRows(dir.File("out/history.csv"), kHistoryColumns).size(), 4u);
  ExpectHistoryAsRunSummary(r.listing, dir.File("out/history.csv"));
  EXPECT_EQ(ExpectWellReportsFromCsv(r.listing, dir.File("out/wells.csv")),
            (std::vector<int>{1, 2, 3, 4}));
}

// --- Options and a directory that cannot be used -----------------------------

TEST(ResultsOptions, HelpVersionAndOptionsThatCannotBeUsed) {
  e2e::TempDir dir;
  const e2e::RunResult help = e2e::RunExecutable(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.console.rfind("Usage: quarling [--force] [--quiet] [--threads N] [--results DIR]\n"
                                "                [--eclipse BASE [--start YYYY-MM-DD]] [DECK [LISTING]]\n",
                                0),
            0u)
      << help.console;
  EXPECT_NE(help.console.find("  --results DIR  "), std::string::npos);
  EXPECT_EQ(help.console.find("ENTER INPUT DATA FILE NAME"), std::string::npos);

  const e2e::RunResult version = e2e::RunExecutable(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.console, "QUARLING (RELEASE 1.1)\n");

  struct Bad {
    std::vector<std::string> args;
    std::string message;
  };
  const Bad bad[] = {
      {{"--results"}, "--results needs the name of a directory"},
      {{"--results", "--help", "deck.dat", "x.lst"}, "--results needs the name of a directory"},
      {{"--result", "out", "deck.dat", "x.lst"}, "Unknown option '--result'"},
      {{"--threads", "0", "deck.dat", "x.lst"}, "--threads needs a number of threads from 1 to 64"},
      {{"--threads", "65", "deck.dat", "x.lst"}, "--threads needs a number of threads from 1 to 64"},
      {{"--threads", "2x", "deck.dat", "x.lst"}, "--threads needs a number of threads from 1 to 64"},
      {{"--threads", "deck.dat"}, "--threads needs a number of threads from 1 to 64"},
      {{"deck.dat", "x.lst", "--threads"}, "--threads needs a number of threads from 1 to 64"},
  };
  for (const Bad& b : bad) {
    const e2e::RunResult r = e2e::RunExecutable(dir, b.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, b.message + " - 'quarling --help' shows the usage\n");
  }
  EXPECT_FALSE(dir.Exists("x.lst"));
  EXPECT_FALSE(dir.Exists("out"));
}

TEST(ResultsOptions, ADirectoryThatCannotBeCreatedEndsWithStatusOneAndACompleteListing) {
  const std::string deck = ExampleWithRunSummary();
  e2e::TempDir plain, with;
  const e2e::RunResult a = e2e::RunDeckIn(plain, deck);
  with.Write("deck.dat", deck);
  // A blank console answer takes the next name argument; the option and its
  // directory are passed over.
  with.Write("answers.txt", "\n\n");
  const e2e::RunResult b = e2e::RunExecutable(
      with, {"--results", "deck.dat/results", "deck.dat", "listing.lst"}, "listing.lst",
      with.File("answers.txt"));
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.console.find("Cannot create results directory 'deck.dat/results': "),
            std::string::npos)
      << b.console;
  EXPECT_EQ(b.console.substr(b.console.size() - 27), "Stop - Program terminated.\n");
  EXPECT_EQ(with.Read("listing.lst"), plain.Read("listing.lst"));
  EXPECT_EQ(with.Read("deck.dat"), deck);
}

}  // namespace
}  // namespace quarling
