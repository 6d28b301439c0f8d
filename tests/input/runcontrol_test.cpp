// Run control and solution method: echo, per-region maxima, solver and
// formulation lines, debug notices and validation.
#include <gtest/gtest.h>

#include "support/capacities.h"

#include <sstream>
#include <string>
#include <vector>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "input/run_control.h"
#include "state/state.h"
#include "support/section.h"

namespace quarling {
namespace {

// Each test describes a deck as a few record strings, lets a helper struct run it through
// ReadRunControl, and checks the listing lines and the state that result. RunControlDeck supplies
// a valid default for each record, so a test changes just the ones it is about. RunControlRun owns
// the state and the captured lines, and does the reading in its constructor. Several tests index
// the listing by position, so the line counts of the standard echo matter to them too.
std::string Blanks(int n) { return std::string(n, ' '); }
// A line whose text starts at position n (position 1 is the control character).
std::string At(int n, const std::string& text) { return Blanks(n - 1) + text; }

// A plain bundle of records in which the strings hold data without the header cards. A
// default-constructed deck passes validation with no errors or warnings.
struct RunControlDeck {
  // Flags for LSOR, solution method, compressibility and density-saturation output, in that order.
  std::string debug = "0 0 0 0";
  // NN, the two DELT factors, TMAX, the WOR and GOR maxima, then the lowest and highest average
  // pressure. A zero WOR or GOR maximum makes the reader expect a region record as well.
  std::string limits = "100 1.5 0.5 365. 10. 5000. 500. 6000.";
  std::string region_maxima;  // records 5 and 6 when present
  // KSOL, MITER, OMEGA, TOL, TOL1, DSMAX and DPMAX. The last two are time step criteria and are
  // listed whatever solver is chosen.
  std::string solution = "2 100 1.7 0.01 0.5 0.05 100.";
  // Upstream weighting option, formulation option and THRUIN.
  std::string formulation = "0 0 0.";

  std::string Text() const {
    std::string t = "DEBUG FLAGS\n" + debug + "\nRUN CONTROL\n" + limits + "\n";
    // Inserted as it stands, so it must bring its own newline after each record; without one the
    // SOLUTION METHOD header would join the last value.
    t += region_maxima;
    t += "SOLUTION METHOD\n" + solution + "\nFORMULATION\n" + formulation + "\n";
    return t;
  }
};

struct RunControlRun {
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  std::vector<std::string> lines;

  explicit RunControlRun(const RunControlDeck& deck, int32_t nrock = 1) {
    // Must be set before the read, because it gives the number of values in a region maxima
    // record.
    state->NROCK = nrock;
    lines = testing::ReadSection(deck.Text(), [&](DeckReader& reader, Listing& listing) {
              ReadRunControl(reader, listing, *state);
            }).lines;
  }
  bool Has(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  // Counts exact matches, which lets a test tell a message printed once from one printed twice.
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : lines) n += (l == line);
    return n;
  }
};

// The ten characters before the text are what the substr(10) calls in the tests strip off.
std::string Message(const std::string& text) { return Blanks(5) + "-----" + text; }

TEST(RunControl, EchoOfTheStandardDeck) {
  // The position of each line in this echo is relied on elsewhere: counting from 0, the last limit
  // line is 9, the solver block starts at 12 and the time step criteria end at 21.
  RunControlRun run{RunControlDeck{}};
  const std::vector<std::string> expected = {
      "1",
      At(15, "RUN CONTROL PARAMETERS:"),
      At(20, "MAXIMUM NUMBER OF TIME-STEPS =  100"),
      At(20, "FACTOR FOR INCREASING DELT =     1.500   WHEN DSMAX AND DPMAX NOT EXCEEDED."),
      At(20, "FACTOR FOR DECREASING DELT =     0.500   WHEN DSMAX OR DPMAX IS EXCEEDED."),
      At(20, "MAXIMUM SIMULATION TIME =    365.000"),
      At(20, "MAXIMUM RESERVOIR WOR/TIME-STEP =     10. STB/STB"),
      At(20, "MAXIMUM RESERVOIR GOR/TIME-STEP =   5000. SCF/STB"),
      At(20, "MINIMUM AVERAGE RESERVOIR PRESSURE/TIME-STEP =    500."),
      At(20, "MAXIMUM AVERAGE RESERVOIR PRESSURE/TIME-STEP =   6000."),
      " ",
      " ",
      At(15, "SOLUTION METHOD IS LSORX:"),
      At(20, "MAXIMUM NUMBER OF ITERATIONS      (MITER) =        100"),
      At(20, "INITIAL ACCELERATION PARAMETER    (OMEGA) =     1.7000"),
      At(20, "MAXIMUM PRESSURE RESIDUAL           (TOL) =     0.0100"),
      At(20, "PARAMETER FOR CHANGING OMEGA       (TOL1) =     0.5000"),
      " ",
      At(15, "AUTOMATIC TIME STEP CRITERIA:"),
      At(20, "MAXIMUM ALLOWED SATURATION CHANGE (DSMAX) =     0.0500"),
      At(20, "MAXIMUM ALLOWED PRESSURE CHANGE   (DPMAX) =   100.0000"),
      " ",
      " ",
      " ",
      At(15, "IMPES FORMULATION SELECTED;  SINGLE-POINT UPSTREAM WEIGHTING."),
  };
  EXPECT_EQ(run.lines, expected);
  const ReservoirState& s = *run.state;
  EXPECT_EQ(s.FatalErrorCount, 0);
  EXPECT_EQ(s.WarningCount, 0);
  EXPECT_EQ(s.NN, 100);
  EXPECT_EQ(s.TMAX, 365.0f);
  EXPECT_EQ(s.KSOL, 2);
  EXPECT_EQ(s.MITER, 100);
  EXPECT_EQ(s.DPMAX, 100.0f);
}

// Covers KSOL 3 and 4; the standard echo covers 2 and the band test covers 1.
TEST(RunControl, SolverNamesFollowKsol) {
  const struct {
    const char* solution;
    const char* name;
  } cases[] = {{"3 100 1.7 0.01 0.5 0.05 100.", "SOLUTION METHOD IS LSORY:"},
               {"4 100 1.7 0.01 0.5 0.05 100.", "SOLUTION METHOD IS LSORZ:"}};
  for (const auto& c : cases) {
    RunControlDeck deck;
    deck.solution = c.solution;
    RunControlRun run{deck};
    EXPECT_TRUE(run.Has(At(15, c.name))) << c.solution;
    EXPECT_EQ(run.state->FatalErrorCount, 0);
  }
}

TEST(RunControl, ZeroFieldMaximaReadOneValuePerRockRegion) {
  RunControlDeck deck;
  // Both maxima are 0, so two extra records follow, WOR first, each with two values because the
  // run is made with two rock regions.
  deck.limits = "100 1.5 0.5 365. 0. 0. 500. 6000.";
  deck.region_maxima = "12. 25.\n3000. 4500.\n";
  RunControlRun run{deck, 2};
  const ReservoirState& s = *run.state;
  EXPECT_EQ(s.WORMAXREGION(1), 12.0f);
  EXPECT_EQ(s.WORMAXREGION(2), 25.0f);
  EXPECT_EQ(s.GORMAXREGION(1), 3000.0f);
  EXPECT_EQ(s.GORMAXREGION(2), 4500.0f);
  // The maxima follow the limit lines, WOR before GOR; the solver lines
  // follow and prove that both records were consumed.
  const std::vector<std::string> expected = {
      At(20, "MAXIMUM AVERAGE RESERVOIR PRESSURE/TIME-STEP =   6000."),
      " ",
      " ",
      At(15, "ROCK REGION SPECIFIED WOR MAXIMA:"),
      At(20, "ROCK REGION   1 WOR MAX (STB/STB) =      12."),
      At(20, "ROCK REGION   2 WOR MAX (STB/STB) =      25."),
      " ",
      " ",
      At(15, "ROCK REGION SPECIFIED GOR MAXIMA:"),
      At(20, "ROCK REGION   1 GOR MAX (SCF/STB) =    3000."),
      At(20, "ROCK REGION   2 GOR MAX (SCF/STB) =    4500."),
      " ",
      " ",
      At(15, "SOLUTION METHOD IS LSORX:"),
  };
  ASSERT_GE(run.lines.size(), 9 + expected.size());
  // Index 9 is the last limit line, so the comparison starts on known ground and runs on into the
  // solver heading.
  EXPECT_EQ(std::vector<std::string>(run.lines.begin() + 9, run.lines.begin() + 9 + expected.size()),
            expected);
  EXPECT_EQ(s.FatalErrorCount, 0);
}

TEST(RunControl, OnlyTheZeroMaximumReadsRegionValues) {
  RunControlDeck deck;
  deck.limits = "100 1.5 0.5 365. 10. 0. 500. 6000.";
  deck.region_maxima = "3000.\n";
  RunControlRun run{deck};
  EXPECT_EQ(run.state->GORMAXREGION(1), 3000.0f);
  // The field maximum of 10 is not copied into the region array, which stays at 0.
  EXPECT_EQ(run.state->WORMAXREGION(1), 0.0f);
  EXPECT_FALSE(run.Has(At(15, "ROCK REGION SPECIFIED WOR MAXIMA:")));
  EXPECT_TRUE(run.Has(At(20, "ROCK REGION   1 GOR MAX (SCF/STB) =    3000.")));
  // Had the reader also expected a WOR record, it would have taken 3000 for it and gone out of
  // step; reading KSOL as 2 shows that it did not.
  EXPECT_EQ(run.state->KSOL, 2);
}

TEST(RunControl, BandSolverStillValidatesTheIterationCount) {
  RunControlDeck deck;
  // An iteration count of 0 is not listed for the band solver, yet it is still checked and gives a
  // warning, not a fatal error.
  deck.solution = "1 0 1.5 0.01 0.5 0.05 100.";
  RunControlRun run{deck};
  EXPECT_TRUE(run.Has(At(15, "SOLUTION METHOD IS BAND.")));
  EXPECT_FALSE(run.Has(At(20, "MAXIMUM NUMBER OF ITERATIONS      (MITER) =         0")));
  EXPECT_TRUE(run.Has(Message("ALLOWED # OF LSOR ITER LESS THAN 1")));
  EXPECT_EQ(run.state->WarningCount, 1);
  EXPECT_EQ(run.state->FatalErrorCount, 0);
}

TEST(RunControl, ImproperSolutionMethodIsOneFatalError) {
  const struct {
    const char* ksol;
    const char* line;
  } cases[] = {{"5", " IMPROPER SOLUTION METHOD SPECIFIED,KSOL= 5"},
               {"0", " IMPROPER SOLUTION METHOD SPECIFIED,KSOL= 0"},
               {"-2", " IMPROPER SOLUTION METHOD SPECIFIED,KSOL= -2"}};
  for (const auto& c : cases) {
    RunControlDeck deck;
    // Only KSOL varies; the rest of the record stays valid, so the single fatal error can come
    // from nothing else.
    deck.solution = std::string(c.ksol) + " 100 1.7 0.01 0.5 0.05 100.";
    RunControlRun run{deck};
    // The line stands alone, straight after the limit lines.
    ASSERT_GE(run.lines.size(), 12u);
    EXPECT_EQ(run.lines[10], c.line);
    EXPECT_EQ(run.lines[11], " ");
    EXPECT_EQ(run.lines[12], At(15, "AUTOMATIC TIME STEP CRITERIA:"));
    EXPECT_EQ(run.state->FatalErrorCount, 1) << c.ksol;
    EXPECT_EQ(run.state->WarningCount, 0);
  }
}

TEST(RunControl, Validation) {
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  const std::string limits = "100 1.5 0.5 365. 10. 5000. 500. 6000.";
  const std::string solution = "2 100 1.7 0.01 0.5 0.05 100.";
  // A null record keeps the default from RunControlDeck, so each row departs from a valid deck in
  // one record. The pairs of rows around a limit show whether it is included: 1000 steps pass and
  // 1001 fail, FACT2 passes at 1.0 and fails at 0, and PAMAX equal to PAMIN fails. Bad iteration
  // settings such as OMEGA or TOL are warnings, while bad run limits and time step criteria are
  // fatal.
  const struct {
    const char* limits;
    const char* solution;
    const char* formulation;
    const char* message;  // nullptr: passes
    bool fatal;
  } cases[] = {
      {"0 1.5 0.5 365. 10. 5000. 500. 6000.", nullptr, nullptr, "MAX # OF TIME STEPS ERROR", true},
      {"1000 1.5 0.5 365. 10. 5000. 500. 6000.", nullptr, nullptr, nullptr, false},
      {"1001 1.5 0.5 365. 10. 5000. 500. 6000.", nullptr, nullptr, "MAX # OF TIME STEPS ERROR", true},
      {"100 0.99 0.5 365. 10. 5000. 500. 6000.", nullptr, nullptr, "FACT1 ERROR", true},
      {"100 1.0 1.0 365. 10. 5000. 500. 6000.", nullptr, nullptr, nullptr, false},
      {"100 1.5 0. 365. 10. 5000. 500. 6000.", nullptr, nullptr, "FACT2 ERROR", true},
      {"100 1.5 1.01 365. 10. 5000. 500. 6000.", nullptr, nullptr, "FACT2 ERROR", true},
      {"100 1.5 0.5 0. 10. 5000. 500. 6000.", nullptr, nullptr, "TMAX ERROR", true},
      {"100 1.5 0.5 365. -1. 5000. 500. 6000.", nullptr, nullptr, "WORMAX ERROR", true},
      {"100 1.5 0.5 365. 10. -1. 500. 6000.", nullptr, nullptr, "GORMAX ERROR", true},
      {"100 1.5 0.5 365. 10. 5000. 0. 6000.", nullptr, nullptr, "PAMIN ERROR", true},
      {"100 1.5 0.5 365. 10. 5000. 500. 500.", nullptr, nullptr, "PAMAX ERROR", true},
      {nullptr, "2 100 0.99 0.01 0.5 0.05 100.", nullptr, "OMEGA LT 1 OR OMEGA GT 2", false},
      {nullptr, "2 100 2.01 0.01 0.5 0.05 100.", nullptr, "OMEGA LT 1 OR OMEGA GT 2", false},
      {nullptr, "2 100 1.0 0.01 0.5 0.05 100.", nullptr, nullptr, false},
      {nullptr, "2 100 1.7 0. 0.5 0.05 100.", nullptr, "TOL LESS THAN OR EGUAL TO 0", false},
      {nullptr, "2 100 1.7 0.01 -0.1 0.05 100.", nullptr, "TOL1 IS NEGATIVE", false},
      {nullptr, "2 100 1.7 0.01 0. 0.05 100.", nullptr, nullptr, false},
      {nullptr, "2 100 1.7 0.01 0.5 0. 100.", nullptr, "DSMAX ERROR", true},
      {nullptr, "2 100 1.7 0.01 0.5 1.01 100.", nullptr, "DSMAX ERROR", true},
      {nullptr, "2 100 1.7 0.01 0.5 1.0 100.", nullptr, nullptr, false},
      {nullptr, "2 100 1.7 0.01 0.5 0.05 0.", nullptr, "DPMAX ERROR", true},
      {nullptr, nullptr, "2 0 0.", "UPSTREAM WEIGHTING OPTION ERROR", true},
      {nullptr, nullptr, "-1 0 0.", "UPSTREAM WEIGHTING OPTION ERROR", true},
      {nullptr, nullptr, "0 -1 0.", "FORMULATION OPTION ERROR", true},
      {nullptr, nullptr, "0 1 0.", "THRUIN ERROR", true},
      {nullptr, nullptr, "1 0 0.", nullptr, false},
  };
  for (const auto& c : cases) {
    RunControlDeck deck;
    if (c.limits) deck.limits = c.limits;
    if (c.solution) deck.solution = c.solution;
    if (c.formulation) deck.formulation = c.formulation;
    RunControlRun run{deck};
    // Joins the overridden records into a label, so a failure names its row in the table.
    const std::string what = std::string(c.limits ? c.limits : "") + "|" +
                             (c.solution ? c.solution : "") + "|" + (c.formulation ? c.formulation : "");
    const ReservoirState& s = *run.state;
    if (c.message == nullptr) {
      EXPECT_EQ(s.FatalErrorCount, 0) << what;
      EXPECT_EQ(s.WarningCount, 0) << what;
      // A passing row has no message to look for, and going on would pass a null pointer to
      // Message.
      continue;
    }
    // Exactly one match also catches a check that reports twice.
    EXPECT_EQ(run.Count(Message(c.message)), 1) << what;
    EXPECT_EQ(s.FatalErrorCount, c.fatal ? 1 : 0) << what;
    EXPECT_EQ(s.WarningCount, c.fatal ? 0 : 1) << what;
    // A message is an empty line followed by the dashed text, and ends the listing.
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines.back(), Message(c.message)) << what;
    EXPECT_EQ(run.lines[run.lines.size() - 2], " ") << what;
  }
}

TEST(RunControl, ValidationOrderWithSeveralFailures) {
  RunControlDeck deck;
  // All eight limits fail at once. The maxima are -1 rather than 0, because a 0 is valid and would
  // make the reader look for region records that this deck does not have. PAMAX fails at 0 since
  // it does not exceed PAMIN.
  deck.limits = "0 0.5 0. 0. -1. -1. 0. 0.";
  deck.solution = "2 0 3. 0. -1. 2. 0.";
  RunControlRun run{deck};
  std::vector<std::string> messages;
  for (const auto& l : run.lines)
    if (l.rfind(Blanks(5) + "-----", 0) == 0) messages.push_back(l.substr(10));
  const std::vector<std::string> expected = {
      "MAX # OF TIME STEPS ERROR", "FACT1 ERROR", "FACT2 ERROR", "TMAX ERROR",
      "WORMAX ERROR", "GORMAX ERROR", "PAMIN ERROR", "PAMAX ERROR",
      "ALLOWED # OF LSOR ITER LESS THAN 1", "OMEGA LT 1 OR OMEGA GT 2",
      "TOL LESS THAN OR EGUAL TO 0", "TOL1 IS NEGATIVE", "DSMAX ERROR", "DPMAX ERROR"};
  EXPECT_EQ(messages, expected);
  // Eight limits plus DSMAX and DPMAX make 10; the iteration count, OMEGA, TOL and TOL1 make the 4
  // warnings.
  EXPECT_EQ(run.state->FatalErrorCount, 10);
  EXPECT_EQ(run.state->WarningCount, 4);
}

TEST(RunControl, FormulationLines) {
  // The value sits in a field of ten characters that follows five blanks, hence the split between
  // Blanks(5) and a padded number.
  const std::string thruin = At(20, "USER SPEC THROUGHPUT, FRACTION  (THRUIN) =") + Blanks(5) + "    0.2500";
  const struct {
    const char* formulation;
    std::vector<std::string> tail;  // the listing after the time-step criteria
  } cases[] = {
      {"0 0 0.", {" ", " ", At(15, "IMPES FORMULATION SELECTED;  SINGLE-POINT UPSTREAM WEIGHTING.")}},
      {"1 0 0.", {" ", " ", At(15, "IMPES FORMULATION SELECTED;  TWO-POINT UPSTREAM WEIGHTING.")}},
      {"0 1 0.25",
       {" ", " ", At(15, "STABILISED IMPES FORMULATION:"), At(20, "SINGLE-POINT UPSTREAM WEIGHTING"),
        thruin, " "}},
      {"1 1 0.25",
       {" ", " ", At(15, "STABILISED IMPES FORMULATION:"), At(20, "TWO-POINT UPSTREAM WEIGHTING"),
        thruin, " "}},
  };
  for (const auto& c : cases) {
    RunControlDeck deck;
    deck.formulation = c.formulation;
    RunControlRun run{deck};
    // Checked first because the range built from begin() + 22 would be invalid on a shorter
    // listing.
    ASSERT_GE(run.lines.size(), 22 + c.tail.size());
    EXPECT_EQ(run.lines[21], " ");  // last line of the time-step criteria
    // Comparing up to the end also proves that nothing follows the formulation lines, such as a
    // validation message.
    EXPECT_EQ(std::vector<std::string>(run.lines.begin() + 22, run.lines.end()), c.tail)
        << c.formulation;
    EXPECT_EQ(run.state->FatalErrorCount, 0) << c.formulation;
  }
  // Other combinations print no formulation line (and are refused).
  RunControlDeck deck;
  // Weighting option 2 is out of range, and this suppresses the stabilised heading even though
  // formulation option 1 is valid by itself.
  deck.formulation = "2 1 0.25";
  RunControlRun run{deck};
  EXPECT_FALSE(run.Has(At(15, "STABILISED IMPES FORMULATION:")));
  EXPECT_EQ(run.state->FatalErrorCount, 1);
}

TEST(RunControl, DebugNoticesAreWarningsAndSetTheNextDebugSteps) {
  RunControlDeck deck;
  // The first three flags are step numbers, so 5 and 10 become the next debug steps and 0 leaves
  // that output off. The fourth is kept as a switch in DEBUGDENSAT.
  deck.debug = "5 10 0 1";
  RunControlRun run{deck};
  std::vector<std::string> messages;
  for (const auto& l : run.lines)
    if (l.rfind(Blanks(5) + "-----", 0) == 0) messages.push_back(l.substr(10));
  EXPECT_EQ(messages, (std::vector<std::string>{"LSOR DEBUG OUTPUT ON", "SOLN METHOD DEBUG OUTPUT ON",
                                                "DEN AND SAT DEBUG OUTPUT ON"}));
  const ReservoirState& s = *run.state;
  EXPECT_EQ(s.WarningCount, 3);
  EXPECT_EQ(s.FatalErrorCount, 0);
  EXPECT_EQ(s.NextLsorDebugStep, 5);
  EXPECT_EQ(s.NextSolnDebugStep, 10);
  EXPECT_EQ(s.NextCompDebugStep, 0);
  EXPECT_EQ(s.DEBUGDENSAT, 1);

  RunControlDeck comp;
  // The first deck leaves the third flag at 0, so its notice and step need a run of their own.
  comp.debug = "0 0 3 0";
  RunControlRun run2{comp};
  EXPECT_TRUE(run2.Has(Message("COMP AND FVF DEBUG OUTPUT ON")));
  EXPECT_EQ(run2.state->NextCompDebugStep, 3);
}

}  // namespace
}  // namespace quarling
