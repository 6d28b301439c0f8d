// Well report, time-step summary and step history on the listing of the real
// executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/deck_builder.h"
#include "support/e2e.h"

namespace quarling {
namespace {

using e2e::BuildDeck;
using e2e::Columns;
using e2e::DeckSpec;
using e2e::Group;

std::vector<int> LinesWith(const std::vector<std::string>& listing, const std::string& text) {
  std::vector<int> at;
  for (int n = 0; n < static_cast<int>(listing.size()); ++n)
    if (listing[n].find(text) != std::string::npos) at.push_back(n);
  return at;
}

// The step number printed in a well report heading line.
int ReportStep(const std::string& line) {
  const std::string key = "WELL REPORT FOR TIME STEP NUMBER ";
  return std::stoi(line.substr(line.find(key) + key.size(), 3));
}

const std::string kTwoWells = e2e::NewWells(
    2, e2e::WellCards("PROD", 1, 2, 2, 1, 1, 4.0f, 0.0f, 0.0f, 0.0f) +
           e2e::WellCards("IDLE", 2, 3, 3, 1, 2, 0.0f, 0.0f, 0.0f, 0.0f));  // an injector at rate 0

TEST(WellReport, EveryFiveStepsWithTheLayoutOfItsLines) {
  DeckSpec d;
  d.nn = 10;
  d.recurrent = Group(100, 1, 5, 10.0f, 1.0f, 1000.0f, kTwoWells);
  const auto r = e2e::RunDeck(BuildDeck(d));
  ASSERT_EQ(r.status, 0) << r.console;
  const auto headings = LinesWith(r.listing, "WELL REPORT FOR TIME STEP NUMBER");
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(ReportStep(r.listing[headings[0]]), 5);
  EXPECT_EQ(ReportStep(r.listing[headings[1]]), 10);
  EXPECT_EQ(r.listing[headings[0]],
            Columns({{5, std::string(10, '*') + " WELL REPORT FOR TIME STEP NUMBER   5   ELAPSED TIME =" +
                             "   50.000 DAYS FROM BEGINNING OF SIMULATION " + std::string(10, '*')}}));
  // The heading box comes right after the page title box.
  EXPECT_EQ(r.listing[headings[0] - 4], Columns({{45, "*  WELL REPORT: QUARLING (RELEASE 1.1)  *"}}));
  EXPECT_EQ(r.listing[headings[0] - 6], Columns({{45, std::string(41, '*')}}));

  // One layer line: the producer; the idle injector has zero rates and
  // cumulatives and is left out. Oil 4 STB/D for 50 days is 0.2 MSTB.
  const int first = headings[0];
  const int totals = e2e::FindLine(r.listing, "TOTALS", first);
  ASSERT_GT(totals, first);
  int layer_lines = 0;
  for (int n = first; n < totals; ++n) {
    const std::string& l = r.listing[n];
    if (l.size() > 15 && l.substr(4, 5) == "    1") {
      ++layer_lines;
      EXPECT_EQ(l.substr(0, 26), "        1  PROD    2  2  1");
      EXPECT_EQ(l.substr(49, 9), "      4.0");   // oil rate, STB/D
      EXPECT_EQ(l.substr(90, 8), "     0.2");    // cumulative oil, MSTB
    }
    EXPECT_EQ(l.find("IDLE"), std::string::npos);
  }
  EXPECT_EQ(layer_lines, 1);
  EXPECT_EQ(r.listing[totals - 1], Columns({{7, std::string(108, '-')}}));
  EXPECT_EQ(r.listing[totals].substr(0, 58),
            Columns({{13, "TOTALS"}, {50, "      4.0"}}));
  EXPECT_EQ(r.listing[totals + 5],
            Columns({{5, std::string(49, '*') + "  END OF WELL REPORT  " + std::string(49, '*')}}));
}

// A closed reservoir with a well report every 5 steps and a summary report
// every 100: each due report prints only its totals and closing line, and the
// step lines go on under the one heading printed before step 1.
TEST(WellReport, NoActiveWellPrintsOnlyTotalsAndTheClosingLine) {
  DeckSpec d;
  d.nn = 12;
  d.tol = 0.01f;
  d.recurrent = "GROUP\n100 0 0\n5 100\n0 0 0 0 0 0\n10. 1. 1000.\n";
  const auto r = e2e::RunDeck(BuildDeck(d));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(LinesWith(r.listing, "WELL REPORT FOR TIME STEP NUMBER").empty());
  EXPECT_EQ(LinesWith(r.listing, "END OF WELL REPORT").size(), 2u);
  ASSERT_EQ(LinesWith(r.listing, "*   TIME   STEP   SUMMARY   *").size(), 1u);

  // The step lines 1..12 in order after the heading block.
  const int heading = LinesWith(r.listing, "*   TIME   STEP   SUMMARY   *")[0];
  std::vector<int> step_line(13, -1);
  for (int n = heading; n < static_cast<int>(r.listing.size()); ++n) {
    const std::string& l = r.listing[n];
    for (int step = 1; step <= 12; ++step) {
      char key[32];
      std::snprintf(key, sizeof key, "%4d%5d.", step, step * 10);
      if (l.rfind(key, 0) == 0) step_line[step] = n;
    }
  }
  EXPECT_EQ(step_line[1], heading + 10);
  for (int step = 2; step <= 12; ++step) {
    SCOPED_TRACE(step);
    ASSERT_GT(step_line[step], step_line[step - 1]);
    if (step != 5 && step != 10) {
      EXPECT_EQ(step_line[step], step_line[step - 1] + 1);
    }
  }
  // Between steps 4 and 5, and 9 and 10: the report of the step about to be
  // summarised, nothing more.
  const std::string blank = " ";
  const std::vector<std::string> report = {
      Columns({{7, std::string(108, '-')}}),
      Columns({{13, "TOTALS"}, {50, "      0.0      0.0      0.0"},
               {91, "     0.0     0.0     0.0"}}),
      blank, blank, blank, blank,
      Columns({{5, std::string(49, '*') + "  END OF WELL REPORT  " + std::string(49, '*')}}),
      blank, blank, blank, blank, blank, blank};
  for (int step : {5, 10}) {
    SCOPED_TRACE(step);
    const std::vector<std::string> between(r.listing.begin() + step_line[step - 1] + 1,
                                           r.listing.begin() + step_line[step]);
    EXPECT_EQ(between, report);
  }
}

TEST(TimeStepSummary, HeadingOncePerPageAndAfterOtherOutput) {
  DeckSpec d;
  d.nn = 6;
  d.recurrent = "GROUP\n100 0 0\n100 3\n0 0 0 0 0 0\n10. 1. 1000.\n";  // summary report every 3 steps
  const auto r = e2e::RunDeck(BuildDeck(d));
  ASSERT_EQ(r.status, 0) << r.console;
  const auto headings = LinesWith(r.listing, "*   TIME   STEP   SUMMARY   *");
  // Step 1, then after the summary reports of steps 3 and 6 (the last one is
  // printed before the line of step 6).
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_EQ(r.listing[headings[0] - 2], "1");
  const auto reports = LinesWith(r.listing, "TIME STEP NUMBER             =");
  ASSERT_EQ(reports.size(), 2u);
  // The report after step 3 shows step 3.
  EXPECT_NE(r.listing[reports[0]].find("TIME STEP NUMBER             =    3"), std::string::npos);
  // Summary line of step 1: step number, days and pressure columns.
  const int line1 = headings[0] + 10;
  EXPECT_EQ(r.listing[line1].substr(0, 10), "   1   10.");
  EXPECT_EQ(r.listing[line1].size(), 135u);
}

}  // namespace
}  // namespace quarling
