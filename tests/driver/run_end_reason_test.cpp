// The console line that says why a run ended: one deck per way a run ends,
// run by the real executable, with the line it must print and its exit
// status; and the texts of the ends a small deck cannot reach, on a
// hand-built state.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/end_of_run.h"
#include "state/state.h"
#include "support/capacities.h"
#include "support/deck_builder.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using e2e::BuildDeck;
using e2e::DeckSpec;
using e2e::Group;

// The console lines that start with the end-reason prefix.
std::vector<std::string> EndLines(const std::string& console) {
  std::vector<std::string> found;
  for (const std::string& line : testing::SplitLines(console)) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test: a line that merely mentions the phrase further on is not counted.
    if (line.rfind("Run ended: ", 0) == 0) found.push_back(line);
  }
  return found;
}

// Sets only the three values that decide when a run stops; the rest of the deck keeps the DeckSpec
// defaults. An empty recurrent text gives a deck that ends right after its initial data.
DeckSpec Spec(int nn, float tmax, const std::string& recurrent) {
  DeckSpec d;
  d.nn = nn;
  d.tmax = tmax;
  d.recurrent = recurrent;
  return d;
}

TEST(RunEndReason, EveryWayARunEndsSaysSoOnOneConsoleLine) {
  // Its decks go past the released capacities (a grid or a step count).
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  // A case with a non-empty ends leaves the middle of the line unchecked. The pressure cases need
  // this because the computed average pressure stands between the two texts.
  struct Case {
    const char* name;
    DeckSpec deck;
    // 0 for the normal ends, including a stop at NN short of TMAX; 1 for the ends with fatal
    // errors.
    int status;
    std::string begins;  // the line starts with this text ...
    std::string ends;    // ... and ends with this one (empty: begins is the whole line)
  };
  // The grid width is the only thing wrong here: 14 blocks in x against the released capacity of
  // 13, so the run must stop before its first step.
  DeckSpec oversized = Spec(10, 3650.0f, Group(3, 0, 1, 10.0f, 1.0f, 10.0f));
  oversized.nx = 14;
  // The two pressure limits are set so that the first completed step already breaks them: the
  // average pressure lies below 5000 and above 1000, and both runs end at day 10.
  DeckSpec pamin = Spec(10, 3650.0f, Group(10, 0, 1, 10.0f, 1.0f, 10.0f));
  pamin.pamin = 5000.0f;
  DeckSpec pamax = Spec(10, 3650.0f, Group(10, 0, 1, 10.0f, 1.0f, 10.0f));
  pamax.pamax = 1000.0f;
  // Three steps of 10 days, so one group ends at day 30 and two in a row end at day 60.
  const std::string group = Group(3, 0, 1, 10.0f, 1.0f, 10.0f);
  // The days follow from the 10-day steps. With TMAX 25 the third step is cut to 5 days: 10, 20,
  // 25. With NN 2 the run stops at day 20 although its group lasts until day 100. With NN 3 and
  // two groups the last change time is day 60, not 30, so the second group has been read by then.
  const Case cases[] = {
      {"end of the deck before TMAX", Spec(10, 3650.0f, group), 0,
       "Run ended: end of the deck (no further recurrent-data group) after step 3, day 30 - before"
       " TMAX (3650 days): the deck holds no recurrent data past day 30",
       ""},
      {"end of the deck at TMAX", Spec(10, 30.0f, group + group), 0,
       "Run ended: TMAX (30 days) reached after step 3, day 30", ""},
      {"no recurrent data at all", Spec(10, 3650.0f, ""), 0,
       "Run ended: end of the deck (no further recurrent-data group) before the first step -"
       " before TMAX (3650 days): the deck holds no recurrent data past day 0",
       ""},
      {"TMAX", Spec(10, 25.0f, Group(10, 0, 1, 10.0f, 1.0f, 10.0f)), 0,
       "Run ended: TMAX (25 days) reached after step 3, day 25", ""},
      {"NN before TMAX and the last change time",
       Spec(2, 3650.0f, Group(10, 0, 1, 10.0f, 1.0f, 10.0f)), 0,
       "Run ended: NN (2 steps) reached after step 2, day 20 - before TMAX (3650 days) and before"
       " the last change time of the schedule (day 100): the reports due then were not printed;"
       " a larger NN lets the run go on",
       ""},
      {"NN at the step that read the next group", Spec(3, 3650.0f, group + group), 0,
       "Run ended: NN (3 steps) reached after step 3, day 30 - before TMAX (3650 days) and before"
       " the last change time of the schedule (day 60): the reports due then were not printed;"
       " a larger NN lets the run go on",
       ""},
      {"termination test PAMIN", pamin, 0,
       "Run ended: the termination test on the average pressure (",
       " psia below PAMIN 5000) after step 1, day 10"},
      {"termination test PAMAX", pamax, 0,
       "Run ended: the termination test on the average pressure (",
       " psia above PAMAX 1000) after step 1, day 10"},
      {"fatal input errors", oversized, 1, "Run ended: fatal input errors before the first step; ",
       " fatal error(s); see the listing 'listing.lst'"},
      {"deck reading error in a later group",
       Spec(10, 3650.0f, group + "GROUP: STEPS WELLFLAG NTIMES\nx 0 0\n"), 1,
       "Run ended: a deck reading error in step 4 (day 30); 1 fatal error(s); see the listing"
       " 'listing.lst'",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::RunResult r = e2e::RunDeck(BuildDeck(c.deck));
    EXPECT_EQ(r.status, c.status) << r.console;
    const std::vector<std::string> lines = EndLines(r.console);
    // This must be an ASSERT, since the checks below index lines[0]. It also demands that the
    // reason is printed once, not repeated.
    ASSERT_EQ(lines.size(), 1u) << r.console;
    if (c.ends.empty()) {
      EXPECT_EQ(lines[0], c.begins);
    } else {
      EXPECT_EQ(lines[0].substr(0, c.begins.size()), c.begins) << lines[0];
      // Guards the unsigned subtraction below: for a line shorter than the expected ending it
      // would wrap around and substr would throw.
      ASSERT_GE(lines[0].size(), c.ends.size()) << lines[0];
      EXPECT_EQ(lines[0].substr(lines[0].size() - c.ends.size()), c.ends) << lines[0];
    }
    // The line comes before the closing line.
    EXPECT_NE(r.console.find(lines[0] + "\nStop - Program terminated.\n"), std::string::npos);
  }
}

TEST(RunEndReason, AMissingDeckEndsTheRunBeforeTheListing) {
  // The directory is left without a deck, so the open fails; the message refers to the console
  // output above it instead of to a listing.
  e2e::TempDir dir;
  const e2e::RunResult r = e2e::RunExecutable(dir, {"missing.dat", "listing.lst"}, "listing.lst");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(EndLines(r.console),
            std::vector<std::string>{
                "Run ended: no run - the deck or the listing could not be opened (see above)"});
}

TEST(RunEndReason, TextsOfTheEndsASmallDeckDoesNotReach) {
  // No simulation runs here: the state holds just the values the texts quote. ProducingGOR is in
  // thousands of SCF/STB while GORMAX is in SCF/STB, so 2.5 is printed as 2500 and exceeds the
  // limit of 2000.
  auto s = NewReservoirState();
  s->NSTEP = 12;
  s->ETI = 62.5f;
  s->TMAX = 180.0f;
  s->WORMAX = 5.0f;
  s->ProducingWOR = 5.25f;
  s->GORMAX = 2000.0f;
  s->ProducingGOR = 2.5f;
  RunEndReason loop;
  loop.in_loop = true;
  loop.completed_step = 12;
  loop.cause = NormalEnd::TerminationTest;
  struct Case {
    RunEnding ending;
    // For a normal end, test picks the wording: 1 for WOR, 2 for GOR. A fatal count of 0 drops the
    // "fatal error(s)" part from the line, as the restart failure case shows.
    int32_t test, fatal;
    const char* line;
  } cases[] = {
      {RunEnding::Normal, 1, 0,
       "Run ended: the termination test on the field WOR (WOR 5.25 above WORMAX 5) after step 12,"
       " day 62.5"},
      {RunEnding::Normal, 2, 0,
       "Run ended: the termination test on the field GOR (GOR 2500 SCF/STB above GORMAX 2000)"
       " after step 12, day 62.5"},
      {RunEnding::RestartFailure, 0, 0,
       "Run ended: the restart record was not found or could not be used in step 12 (day 62.5);"
       " see the listing 'x.lst'"},
      {RunEnding::RestartWriteFailure, 0, 1,
       "Run ended: a restart record could not be written in step 12 (day 62.5); 1 fatal error(s);"
       " see the listing 'x.lst'"},
      {RunEnding::SolutionFailure, 0, 1,
       "Run ended: a failure of the pressure solution in step 12 (day 62.5); 1 fatal error(s); see"
       " the listing 'x.lst'"},
      {RunEnding::InputErrors, 0, 2,
       "Run ended: fatal input errors in the recurrent data in step 12 (day 62.5); 2 fatal"
       " error(s); see the listing 'x.lst'"},
  };
  // The state and the loop record are shared by the cases, so each pass must set both the fatal
  // count and the test code again. The cause stays TerminationTest throughout, and the failure
  // endings must not let it show in their text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    s->FatalErrorCount = c.fatal;
    loop.test = c.test;
    EXPECT_EQ(RunEndedLine(*s, c.ending, loop, "x.lst"), c.line);
  }
}

}  // namespace
}  // namespace quarling
