// The end-of-run sequence on a hand-built state: the fatal-error line, and the
// line before it that says what ended a run whose fatal errors do not come
// from its input.
#include "driver/end_of_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "state/state.h"
#include "support/text.h"

namespace quarling {
namespace {

using testing::SplitLines;

const char* const kFatalLine =
    "     -----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        1). RUN TERMINATED.-----";

TEST(EndOfRun, TheFatalLineFollowsWhatEndedARunThatWasNotEndedByItsInput) {
  struct Case {
    RunEnding ending;
    int32_t nstep;
    const char* reason;  // nullptr: no line before the fatal-error line
  } cases[] = {
      {RunEnding::InputErrors, 0, nullptr},
      {RunEnding::InputErrors, 4, nullptr},  // a recurrent-data or well error
      {RunEnding::DeckError, 3, nullptr},
      {RunEnding::FileError, 0,
       "     -----THE RUN WAS ENDED BY A FILE THAT CANNOT BE OPENED OR USED, NOT BY AN ERROR IN THE"
       " INPUT"},
      {RunEnding::RestartFailure, 10,
       "     -----THE RUN WAS ENDED BY A RESTART RECORD THAT COULD NOT BE READ OR USED IN TIME STEP"
       "   10, NOT BY AN ERROR IN THE INPUT"},
      {RunEnding::RestartWriteFailure, 5,
       "     -----THE RUN WAS ENDED BY A RESTART RECORD THAT COULD NOT BE WRITTEN IN TIME STEP    5,"
       " NOT BY AN ERROR IN THE INPUT"},
      {RunEnding::SolutionFailure, 12,
       "     -----THE RUN WAS ENDED BY A FAILURE OF THE PRESSURE SOLUTION IN TIME STEP   12, NOT BY"
       " AN ERROR IN THE INPUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ending));
    auto s = NewReservoirState();
    s->FatalErrorCount = 1;
    s->NSTEP = c.nstep;
    s->PostPlotCode = 0;  // no run summary after fatal errors all the same
    std::ostringstream out, console;
    Listing L(out);
    RunFiles files;
    EXPECT_EQ(EndOfRun(L, *s, files, c.ending, console), 1);
    const std::vector<std::string> lines = SplitLines(out.str());
    std::vector<std::string> expected;
    if (c.reason != nullptr) expected = {" ", c.reason};
    expected.insert(expected.end(), {" ", " ", kFatalLine, " ", " ", " "});
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    EXPECT_EQ(s->FatalErrorCount, 1);  // the line is not counted
  }
}

TEST(EndOfRun, ARunWithoutFatalErrorsHasNoReasonLine) {
  auto s = NewReservoirState();
  s->NSTEP = 7;
  s->PostPlotCode = -1;
  std::ostringstream out, console;
  Listing L(out);
  RunFiles files;
  // Five reads without the record: the restart code's own message has told.
  EXPECT_EQ(EndOfRun(L, *s, files, RunEnding::RestartFailure, console), 1);
  EXPECT_EQ(out.str().find("THE RUN WAS ENDED BY"), std::string::npos);
  EXPECT_EQ(out.str().find("FATAL INPUT ERRORS"), std::string::npos);
}

}  // namespace
}  // namespace quarling
