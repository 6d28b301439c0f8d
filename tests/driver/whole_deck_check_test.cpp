// --check and the scan of the deck before step 1: every error of the later
// recurrent-data groups with its deck line, a verdict, no file written; the
// same first error as the run itself on every prefix of an example.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/deck_builder.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using e2e::BuildDeck;
using e2e::DeckSpec;
using e2e::Group;
using e2e::NewWells;
using e2e::WellCards;

// Errors in groups 2 (a well outside the grid) and 3 (a layer below it).
std::string DeckWithErrorsInGroupsTwoAndThree() {
  DeckSpec d;
  d.nn = 50;
  d.recurrent =
      Group(2, 0, 1, 10.0f, 1.0f, 10.0f) +
      Group(2, 1, 1, 10.0f, 1.0f, 10.0f, NewWells(1, WellCards("P1", 1, 9, 1, 1, 1, 100, 0, 0, 0))) +
      Group(2, 1, 1, 10.0f, 1.0f, 10.0f, NewWells(1, WellCards("P2", 2, 1, 1, 7, 1, 100, 0, 0, 0)));
  return BuildDeck(d);
}

int Entries(const e2e::TempDir& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++n;
  return n;
}

TEST(WholeDeckCheck, ReportsTheErrorsOfEveryGroupWithTheirLinesAndWritesNoFile) {
  e2e::TempDir dir;
  dir.Write("deck.dat", DeckWithErrorsInGroupsTwoAndThree());
  const e2e::RunResult r = e2e::RunExecutable(dir, {"--check", "deck.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            "LINE 86: WELL LOCATION ERROR FOR WELL    1, I, J =    9    1\n"
            "LINE 98: WELL LAYER ERROR FOR WELL    2, TOP LAYER =    7, LAYERS =    1\n"
            "Deck check: 'deck.dat' has 2 error(s)\n");
  EXPECT_EQ(Entries(dir), 1);

  // A valid deck that names restart files: a verdict, and still no file.
  e2e::TempDir clean;
  clean.Write("deck.dat", testing::ReadDeck("restart_write.dat"));
  const e2e::RunResult ok = e2e::RunExecutable(clean, {"--check", "deck.dat"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.console.rfind("Deck check: 'deck.dat' reads without errors (", 0), 0u) << ok.console;
  EXPECT_EQ(Entries(clean), 1);
}

TEST(WholeDeckCheck, TheRunShowsTheErrorsAheadBeforeStepOneAndGoesOn) {
  const e2e::RunResult r = e2e::RunDeck(DeckWithErrorsInGroupsTwoAndThree());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find(
                "Deck check before step 1: LINE 86: WELL LOCATION ERROR FOR WELL    1, I, J =    9    1\n"
                "Deck check before step 1: LINE 98: WELL LAYER ERROR FOR WELL    2, TOP LAYER =    7,"
                " LAYERS =    1\n"
                "Deck check before step 1: 2 error(s) in the recurrent data ahead; the run goes on"
                " and stops where it reaches the first\n"),
            std::string::npos)
      << r.console;
  // The run itself stops at the first, in its listing.
  EXPECT_NE(e2e::FindLine(r.listing, "     -----WELL LOCATION ERROR FOR WELL    1"), -1);
  EXPECT_EQ(e2e::FindLine(r.listing, "WELL LAYER ERROR"), -1);
  // A valid deck shows nothing of the kind.
  DeckSpec valid;
  valid.recurrent = Group(2, 0, 1, 10.0f, 1.0f, 10.0f);
  EXPECT_EQ(e2e::RunDeck(BuildDeck(valid)).console.find("Deck check"), std::string::npos);
}

// The first deck reading error line of a console, or "" when none.
std::string FirstReadingError(const std::string& console) {
  for (const std::string& line : testing::SplitLines(console)) {
    if (line.rfind("DECK READING ERROR", 0) == 0) return line;
  }
  return "";
}

TEST(WholeDeckCheck, EveryPrefixOfAnExampleGivesTheRunsFirstError) {
  const std::vector<std::string> lines =
      testing::SplitLines(testing::ReadFile(std::string(QUARLING_EXAMPLES) + "/waterflood.dat"));
  ASSERT_GT(lines.size(), 100u);
  std::string prefix;
  for (size_t n = 0; n < lines.size(); ++n) {
    prefix += lines[n] + "\n";
    SCOPED_TRACE("lines 1 to " + std::to_string(n + 1));
    e2e::TempDir dir;
    dir.Write("deck.dat", prefix);
    const e2e::RunResult check = e2e::RunExecutable(dir, {"--check", "deck.dat"});
    const e2e::RunResult run = e2e::RunDeckIn(dir, prefix);
    EXPECT_EQ(check.status, run.status) << check.console << run.console;
    // The check reads the recurrent data without running the steps between
    // the groups, so where the record name gives the time step of a group,
    // the check's step is not the run's: the rest of the message must agree.
    const auto without_step = [](std::string text) {
      const std::string mark = "AT TIME STEP ";
      for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t digits = at + mark.size();
        size_t end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        text.replace(digits, end - digits, "n");
      }
      return text;
    };
    const std::string first = FirstReadingError(run.console);
    if (!first.empty()) {
      EXPECT_EQ(without_step(testing::SplitLines(check.console).front()), without_step(first))
          << check.console;
    }
  }
}

}  // namespace
}  // namespace quarling
