// Decks that fuzzing found to hurt the program, run through the executable:
// each must end with exit status 1 and a message that says what is wrong,
// before any time step is computed with the bad value.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/restart.h"
#include "support/e2e.h"

namespace quarling {
namespace {

std::string Deck(const std::string& name) {
  std::string text;
  for (const std::string& line : e2e::ReadLines(std::string(QUARLING_DECKS) + "/" + name)) {
    text += line + "\n";
  }
  return text;
}

// The run ended through a message of its own that names `about`, then the
// fatal-error line, before the bad value reached a step's arithmetic.
void ExpectRefused(const e2e::RunResult& r, const std::string& about) {
  EXPECT_EQ(r.status, 1) << r.console;
  const int fatal = e2e::FindLine(r.listing, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =");
  ASSERT_GE(fatal, 0) << "no fatal-error line";
  bool named = false;
  for (int n = 0; n < fatal; ++n) {
    const std::string& line = r.listing[static_cast<size_t>(n)];
    if (line.rfind("     -----", 0) == 0 && line.find(about) != std::string::npos) named = true;
  }
  EXPECT_TRUE(named) << "no message naming " << about << " before the fatal-error line";
  EXPECT_LT(e2e::FindLine(r.listing, "NOT A NUMBER"), 0) << "the bad value reached the step";
}

// A largest step size of 0: every step after the first is cut to 0 days and
// the step divides by its length (step_loop.cpp, RDELT = 1 / DELT).
TEST(Regress, ALargestStepSizeOfZeroIsRefused) {
  const e2e::RunResult r = e2e::RunDeck(Deck("regress_delt_max_zero.dat"));
  ExpectRefused(r, "DELT");
}

// IREOPT 2 acts as 1, a restart run; with IRSTRT 0 its loop starts at step 1,
// past the restart step, so the record is never read and the run goes on
// from an empty state and ends "normally".
TEST(Regress, ARestartRunFromStepZeroDoesNotRunWithoutItsRecord) {
  const e2e::RunResult r = e2e::RunDeck(Deck("regress_restart_run_from_step_0.dat"));
  ExpectRefused(r, "RESTART");
}

// A record of a stabilised run whose THRUIN is 0: the deck's run control
// refuses THRUIN <= 0, the restart record brings it in unchecked, and the
// throughput rule divides by it (step_control.cpp, ApplyThroughputRule).
TEST(Regress, ARestartRecordWithAThroughputFractionOfZeroIsRefused) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  const e2e::RunResult writer = e2e::RunDeckIn(dir, Deck("regress_restart_thruin_writer.dat"));
  ASSERT_EQ(writer.status, 0) << writer.console;
  std::string record = dir.Read("RSTOUT");
  ASSERT_EQ(record.size(), static_cast<size_t>(RestartRecordBytes));
  // Block 3 starts NX NY NZ DEBUGSOLN DEBUGLSOR DEBUGCOMP KSOL MITER
  // UPSTREAMOPTION FORMULATIONOPTION THRUIN.
  const size_t block3 =
      static_cast<size_t>(RestartHeaderBytes + RestartBlock1Bytes + RestartBlock2Bytes);
  const size_t formulation = block3 + 9 * restart_layout::kWord;
  const size_t thruin = block3 + 10 * restart_layout::kWord;
  ASSERT_EQ(static_cast<uint8_t>(record[formulation]), 1u);  // the stabilised formulation
  for (size_t b = 0; b < 4; ++b) record[thruin + b] = '\0';    // THRUIN = 0.0
  dir.Write("RSTOUT", record);

  dir.Write("deck.dat", Deck("regress_restart_thruin_zero.dat"));
  const e2e::RunResult r = e2e::RunExecutable(dir, {"deck.dat", "restart.lst"}, "restart.lst");
  ExpectRefused(r, "THRUIN");
}

}  // namespace
}  // namespace quarling
