// The start-up listing and the run head, run through the real executable:
// banner, title box, capacity report, page title box, restart and post-plot
// echoes, and the end of a deck that holds nothing but the run head.
#include <gtest/gtest.h>

#include "support/capacities.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/deck_builder.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using e2e::Columns;
using e2e::FindLine;

const std::string E = " ";  // an empty line: the blank control character only

std::string Stars(int n) { return std::string(static_cast<size_t>(n), '*'); }


// Expected lines of the start of every listing for a given title (80 columns, blank padded).
std::vector<std::string> StartOfListing(const std::string& title80) {
  const std::string side30 = Columns({{30, "*"}, {98, "*"}});
  const std::string side24 = Columns({{24, "*"}, {105, "*"}});
  const std::string title = Columns({{24, "*"}, {25, title80}, {105, "*"}});
  std::vector<std::string> v = {
      E, E, Columns({{30, Stars(69)}}), side30, side30,
      Columns({{30, "*"}, {60, "QUARLING:"}, {98, "*"}}),
      Columns({{30, "*"}, {48, "VESTRALOMINE"}, {98, "*"}}),
      Columns({{30, "*"}, {57, "(RELEASE 1.1)"}, {98, "*"}}),
      side30, side30, Columns({{30, Stars(69)}}), E, E, E,
      // Title box.
      E, E, E, Columns({{24, Stars(82)}}), side24, title, side24, Columns({{24, Stars(82)}}), E, E,
      // Capacity report: labels from position 32, values right-aligned in 92..96.
      Columns({{37, "REDIMENSIONING INFORMATION:"}}),
      Columns({{32, "MAX X-DIRECTION GRID BLOCKS"}, {92, "   13"}}),
      Columns({{32, "MAX Y-DIRECTION GRID BLOCKS"}, {92, "   10"}}),
      Columns({{32, "MAX Z-DIRECTION GRID BLOCKS"}, {92, "    4"}}),
      Columns({{32, "MAX ROCK REGIONS"}, {92, "    3"}}),
      Columns({{32, "MAX ROCK REGION TABLE ENTRIES"}, {92, "   25"}}),
      Columns({{32, "MAX PVT REGIONS"}, {92, "    3"}}),
      Columns({{32, "MAX PVT REGION TABLE ENTRIES"}, {92, "   25"}}),
      Columns({{32, "MAX WELLS"}, {92, "   50"}}),
      Columns({{32, "MAX TIME STEPS"}, {92, " 1000"}}),
      Columns({{32, "MAX RESTART RECORDS"}, {92, "    5"}}),
      Columns({{32, "TOTAL BLOCKS USING 1D DIRECT SOLN METHODS"}, {92, "   13"}}),
      Columns({{32, "TOTAL BLOCKS USING 2D OR 3D DIRECT SOLN METHODS"}, {92, "    1"}}),
      Columns({{32, "TOTAL BLOCKS USING ITERATIVE SOLN METHOD"}, {92, "  520"}}),
      Columns({{32, "MAX NO OF BLOCKS IN 1D FOR LSOR"}, {92, "   13"}}),
      Columns({{32, "MAX NO OF BLOCKS IN 2D FOR L2SOR"}, {92, "    1"}}),
      // Page title box on a new page.
      "1", Columns({{24, Stars(82)}}), side24, title, side24, Columns({{24, Stars(82)}}), E, E,
  };
  return v;
}

std::string Pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

void ExpectLinesAt(const std::vector<std::string>& actual, size_t first,
                   const std::vector<std::string>& expected) {
  ASSERT_GE(actual.size(), first + expected.size());
  for (size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(actual[first + n], expected[n]) << "listing line " << first + n + 1;
  }
}

// The termination sequence after a fatal error: the fatal-error line with its
// count, then the termination banner, and nothing after it.
std::vector<std::string> FatalEnd(const std::string& count9) {
  return {E,
          E,
          Columns({{6, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =" + count9 +
                           "). RUN TERMINATED.-----"}}),
          E,
          E,
          E,
          E,
          Columns({{4, Stars(40) + " QUARLING (RELEASE 1.1) SIMULATION TERMINATED " + Stars(40)}}),
          E,
          E};
}

TEST(RunHeadListing, RunHeadOnlyDeckShowsEveryEchoThenTheDeckErrorAndEndsWithStatus1) {
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  e2e::TempDir dir;
  const e2e::RunResult r = e2e::RunDeckIn(dir, testing::ReadDeck("run_head_only.dat"));
  EXPECT_EQ(r.status, 1);
  ASSERT_TRUE(r.listing_exists);

  std::vector<std::string> expected =
      StartOfListing(Pad80("RUN HEAD ONLY: RESTART RECORDS WRITTEN, POST-PLOT TABLE AND PLOTS"));
  const std::vector<std::string> head = {
      // Restart banner for IREOPT = 0.
      E, Columns({{52, "***** RESTART OPTION *****"}}), E,
      Columns({{45, "RESTART OPTION HAS BEEN ACTIVATED."}}), E, E,
      // Restart codes.
      E, Columns({{31, "RESTART CODES:"}}),
      Columns({{26, "RESTART OPTION (IREOPT)"}, {70, "    0"}}),
      Columns({{26, "NUMBER OF RESTART ENTRIES (IRNUM)"}, {70, "    3"}}),
      Columns({{26, "RESTART TIME STEP (IRSTRT)"}, {70, "    0"}}),
      Columns({{26, "MAXIMUM NUMBER OF TIME STEPS (NN)"}, {70, "  100"}}),
      Columns({{26, "MAXIMUM NUMBER OF DAYS (TMAX)"}, {70, "     365.0"}}), E,
      // Restart file name (ten characters, blanks kept) and the schedule.
      E, Columns({{26, "INPUT RESTART FILE"}, {70, "RSTIN     "}}), E,
      Columns({{26, "RESTART TIME STEPS:"}, {45, "          1          5         10"}}),
      Columns({{26, "RESTART TIMES (DAYS):"}, {47, "      10.00      50.00    1234.50"}}), E, E,
      // Post-plot options with the sixteen code lines.
      E, Columns({{50, "***** POST-PLOT OPTIONS *****"}}), E,
      Columns({{40, "POST-PLOT TABLE WILL BE WRITTEN."}}), E,
      Columns({{40, "PLOT LINES/TIME STEP =     5"}}),
      Columns({{40, "OIL PROD RATE CODE   =     1"}}),
      Columns({{40, "GAS PROD RATE CODE   =     2"}}),
      Columns({{40, "WATER PROD RATE CODE =     3"}}),
      Columns({{40, "PROD G/O RATIO CODE  =     4"}}),
      Columns({{40, "PROD W/O RATIO CODE  =     5"}}),
      Columns({{40, "GAS INJ RATE CODE    =     6"}}),
      Columns({{40, "WATER INJ RATE CODE  =     7"}}),
      Columns({{40, "PV WT AVG RES P CODE =     8"}}),
      Columns({{40, "AQ INFLUX RATE CODE  =     9"}}),
      Columns({{40, "AQ INFLUX CUM  CODE  =    10"}}),
      Columns({{40, "CUM OIL PROD CODE    =    11"}}),
      Columns({{40, "CUM GAS PROD CODE    =    12"}}),
      Columns({{40, "CUM WATER PROD CODE  =    13"}}),
      Columns({{40, "CUM GAS INJ CODE     =    14"}}),
      Columns({{40, "CUM WATER INJ CODE   =    15"}}), E, E,
      // The grid section finds the end of the deck at once.
      E};
  expected.insert(expected.end(), head.begin(), head.end());
  ExpectLinesAt(r.listing, 0, expected);

  // The deck reading error, counted as the one fatal error, then the end.
  const int error_line = FindLine(r.listing, "-----DECK READING ERROR");
  ASSERT_EQ(error_line, static_cast<int>(expected.size()));
  EXPECT_EQ(r.listing[static_cast<size_t>(error_line)].rfind("     -----DECK READING ERROR", 0), 0u);
  const std::vector<std::string> end = FatalEnd("        1");
  ASSERT_EQ(r.listing.size(), static_cast<size_t>(error_line) + 1 + end.size());
  ExpectLinesAt(r.listing, static_cast<size_t>(error_line) + 1, end);

  // The console shows the same message, then the closing line.
  const std::string message = r.listing[static_cast<size_t>(error_line)].substr(10);
  EXPECT_NE(r.console.find(message), std::string::npos) << r.console;
  EXPECT_EQ(r.console.substr(r.console.size() - 27), "Stop - Program terminated.\n");

  // The output restart file exists (created empty); the input file of a run
  // that only writes records is neither opened nor created.
  EXPECT_FALSE(dir.Exists("RSTIN"));
  EXPECT_TRUE(dir.Exists("RSTOUT"));
  EXPECT_EQ(dir.Read("RSTOUT"), "");
}

// Everything a deck holds up to the end of the run head, for one IREOPT and post-plot code.
std::string Head(int ireopt, int post_plot, int irnum = 1, int irstrt = 4) {
  std::string deck = "TITLE\nCOMMENT\n" + std::to_string(ireopt) + " " + std::to_string(post_plot) + "\n";
  if (ireopt >= 0) {
    deck += std::to_string(irnum) + " " + std::to_string(irstrt) + " 20 100.0\n";
    deck += "RIN       ROUT\n";
    std::string steps, times;
    for (int n = 1; n <= std::max(irnum, 1); ++n) {
      steps += std::to_string(n) + " ";
      times += std::to_string(10 * n) + ". ";
    }
    deck += steps + "\n" + times + "\n";
  }
  if (post_plot == 1) deck += "0 15*1\n";
  return deck;
}

struct BannerCase {
  int ireopt;
  std::string banner_text;  // the line after the heading, empty when no banner is printed
  bool codes;               // the restart codes are echoed
};

void PrintTo(const BannerCase& c, std::ostream* os) { *os << "IREOPT " << c.ireopt; }

class RestartBanner : public ::testing::TestWithParam<BannerCase> {};

TEST_P(RestartBanner, PrintedByIreopt) {
  const BannerCase& c = GetParam();
  // A restart run goes straight to the comment card before the recurrent data
  // (and reads an existing input file).
  e2e::TempDir dir;
  if (c.ireopt >= 1) dir.Write("RIN", "");
  const e2e::RunResult r =
      e2e::RunDeckIn(dir, Head(c.ireopt, -1) + (c.ireopt >= 1 ? "COMMENT\n" : ""));
  ASSERT_TRUE(r.listing_exists);
  const size_t after_page_box = StartOfListing(Pad80("TITLE")).size();
  const int heading = FindLine(r.listing, "RESTART OPTION *****");
  if (c.banner_text.empty()) {
    EXPECT_EQ(heading, -1);
  } else {
    ASSERT_EQ(heading, static_cast<int>(after_page_box) + 1);
    ExpectLinesAt(r.listing, after_page_box,
                  {E, Columns({{52, "***** RESTART OPTION *****"}}), E, c.banner_text, E, E});
  }
  EXPECT_EQ(FindLine(r.listing, "RESTART CODES:") != -1, c.codes);
  EXPECT_EQ(FindLine(r.listing, "INPUT RESTART FILE") != -1, c.codes);
  if (c.codes) {
    EXPECT_NE(FindLine(r.listing, Columns({{26, "RESTART OPTION (IREOPT)"},
                                           {70, "    " + std::to_string(c.ireopt)}})),
              -1);
  }
  // No post-plot banner with a post-plot code of -1, and the termination banner still ends the listing.
  EXPECT_EQ(FindLine(r.listing, "POST-PLOT"), -1);
  ASSERT_GE(r.listing.size(), 3u);
  EXPECT_NE(r.listing[r.listing.size() - 3].find("SIMULATION TERMINATED"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    ByIreopt, RestartBanner,
    ::testing::Values(
        BannerCase{-1, Columns({{45, "RESTART OPTION HAS NOT BEEN ACTIVATED."}}), false},
        BannerCase{0, Columns({{45, "RESTART OPTION HAS BEEN ACTIVATED."}}), true},
        BannerCase{1, Columns({{41, "THIS IS A RESTART RUN BEGINNING AT TIME STEP    4"}}), true},
        // Beyond the range they act as -1 and 1, without a banner.
        BannerCase{-2, "", false}, BannerCase{2, "", true}),
    [](const ::testing::TestParamInfo<BannerCase>& info) {
      const int v = info.param.ireopt;
      return std::string(v < 0 ? "Minus" : "") + std::to_string(v < 0 ? -v : v);
    });

TEST(RunHeadListing, NoRestartFilesWithoutRestartOption) {
  e2e::TempDir dir;
  // IREOPT = -1: record 4 is not read, so the next line is taken by the grid section.
  e2e::RunDeckIn(dir, Head(-1, -1));
  EXPECT_FALSE(dir.Exists("RIN"));
  EXPECT_FALSE(dir.Exists("ROUT"));
}

TEST(RunHeadListing, RestartRunReadsNoInputSectionAndTakesTheCommentCard) {
  e2e::TempDir dir;
  dir.Write("RIN", "");  // a restart run reads an existing input file
  const e2e::RunResult r = e2e::RunDeckIn(dir, Head(1, -1) + "COMMENT BEFORE THE RECURRENT DATA\n");
  EXPECT_EQ(FindLine(r.listing, "DECK READING ERROR"), -1);
  EXPECT_EQ(FindLine(r.listing, "INITIALIZATION DATA"), -1);
  EXPECT_TRUE(dir.Exists("RIN"));
  EXPECT_TRUE(dir.Exists("ROUT"));
}

TEST(RunHeadListing, StepSeventeenCommentCardIsRequiredInARestartRun) {
  e2e::TempDir dir;
  dir.Write("RIN", "");
  const e2e::RunResult r = e2e::RunDeckIn(dir, Head(1, -1));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(FindLine(r.listing, "-----DECK READING ERROR"), -1);
}

TEST(RunHeadListing, OneScheduleValueIsReadAndEchoedWhenIrnumIsZero) {
  const e2e::RunResult r = e2e::RunDeck(Head(0, -1, 0));
  EXPECT_NE(FindLine(r.listing, Columns({{26, "NUMBER OF RESTART ENTRIES (IRNUM)"}, {70, "    0"}})), -1);
  const int steps = FindLine(r.listing, "RESTART TIME STEPS:");
  ASSERT_NE(steps, -1);
  ExpectLinesAt(r.listing, static_cast<size_t>(steps),
                {Columns({{26, "RESTART TIME STEPS:"}, {45, "          1"}}),
                 Columns({{26, "RESTART TIMES (DAYS):"}, {47, "      10.00"}}), E, E});
}

TEST(RunHeadListing, ScheduleLongerThanTheCapacityIsEchoedWholeAndIsFatal) {
  const e2e::RunResult r = e2e::RunDeck(Head(0, -1, 7));
  const int steps = FindLine(r.listing, "RESTART TIME STEPS:");
  ASSERT_NE(steps, -1);
  // Five values to a line; the rest continue with only the repeated group.
  ExpectLinesAt(r.listing, static_cast<size_t>(steps),
                {Columns({{26, "RESTART TIME STEPS:"},
                          {45, "          1          2          3          4          5"}}),
                 "          6          7",
                 Columns({{26, "RESTART TIMES (DAYS):"},
                          {47, "      10.00      20.00      30.00      40.00      50.00"}}),
                 "      60.00      70.00", E, E, E,
                 Columns({{6, "-----NO. OF RESTART ENTRIES CANNOT EXCEED     5"}})});
  // The deck stayed in step: the grid section then finds the end of the deck,
  // and both errors are counted.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(FindLine(r.listing, "(# =        2). RUN TERMINATED."), -1);
}

TEST(RunHeadListing, RestartRunWithAnOversizedScheduleStopsBeforeTheLoop) {
  e2e::TempDir dir;
  dir.Write("RIN", "");
  const e2e::RunResult r = e2e::RunDeckIn(dir, Head(1, -1, 6) + "COMMENT\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(FindLine(r.listing, "-----NO. OF RESTART ENTRIES CANNOT EXCEED     5"), -1);
  EXPECT_NE(FindLine(r.listing, "(# =        1). RUN TERMINATED."), -1);
}

TEST(RunHeadListing, PostPlotCodeZeroPrintsTheBannerButNoCodeLines) {
  const e2e::RunResult r = e2e::RunDeck(Head(-1, 0));
  const int banner = FindLine(r.listing, "POST-PLOT OPTIONS");
  ASSERT_NE(banner, -1);
  ExpectLinesAt(r.listing, static_cast<size_t>(banner - 1),
                {E, Columns({{50, "***** POST-PLOT OPTIONS *****"}}), E,
                 Columns({{40, "POST-PLOT TABLE WILL BE WRITTEN."}})});
  EXPECT_EQ(FindLine(r.listing, "PLOT LINES/TIME STEP"), -1);
}

TEST(RunHeadListing, TitleCardIsCutTo80Characters) {
  const std::string long_title = std::string(75, 'A') + "BCDEFGHIJK";
  const e2e::RunResult r = e2e::RunDeck(long_title + "\nCOMMENT\n-1 -1\n");
  const std::string boxed =
      Columns({{24, "*"}, {25, std::string(75, 'A') + "BCDEF"}, {105, "*"}});
  EXPECT_EQ(r.listing[19], boxed);
  EXPECT_EQ(r.listing[43], boxed);
}

TEST(RunHeadListing, OversizedGridIsCountedAndTheLaterSectionsStillRun) {
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  e2e::DeckSpec d;
  d.nx = 14;  // every record of the deck holds one value, so it reads in step
  d.recurrent = e2e::Group(10, 0, 1, 1.0f, 1.0f, 1.0f);
  const e2e::RunResult r = e2e::RunDeck(e2e::BuildDeck(d));
  EXPECT_EQ(r.status, 1);
  const int message = FindLine(r.listing, "-----NO. OF X-DIRECTION BLOCKS CANNOT EXCEED");
  ASSERT_NE(message, -1);
  EXPECT_EQ(r.listing[static_cast<size_t>(message)],
            Columns({{6, "-----NO. OF X-DIRECTION BLOCKS CANNOT EXCEED    13"}}));
  EXPECT_EQ(r.listing[static_cast<size_t>(message - 1)], E);
  // The later sections follow; the only error is the dimension, and the run
  // ends before the time-step loop.
  EXPECT_GT(FindLine(r.listing, "***** EMPIRICAL DATA TABLES *****"), message);
  EXPECT_EQ(FindLine(r.listing, "TIME   STEP   SUMMARY"), -1);
  const std::vector<std::string> end = FatalEnd("        1");
  ASSERT_GT(r.listing.size(), end.size());
  ExpectLinesAt(r.listing, r.listing.size() - end.size(), end);
}

TEST(RunHeadListing, TextWhereANumberBelongsIsADeckErrorOnListingAndConsole) {
  const e2e::RunResult r = e2e::RunDeck("TITLE\nCOMMENT\n-1 X\n");
  EXPECT_EQ(r.status, 1);
  const std::string line = e2e::LineContaining(r.listing, "-----DECK READING ERROR");
  ASSERT_FALSE(line.empty());
  EXPECT_NE(line.find("LINE 3"), std::string::npos) << line;
  EXPECT_NE(r.console.find(line.substr(10)), std::string::npos) << r.console;
  // Nothing of the run head after the failing record is printed.
  EXPECT_EQ(FindLine(r.listing, "RESTART OPTION"), -1);
}

}  // namespace
}  // namespace quarling
