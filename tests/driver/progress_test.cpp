// The progress line: its text, and that the real executable shows it under a
// pseudo-terminal (through script(1)), not in a pipe and not with --quiet.
#include "driver/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/deck_builder.h"
#include "support/e2e.h"

namespace quarling {
namespace {

TEST(Progress, TheLineShowsStepDayPercentPaceAndTimeLeft) {
  // 300 days in 2 s: the 365 days left take about 2.4 s.
  EXPECT_EQ(ProgressLine::Text(12, 365.0f, 730.0f, 10, 300.0f, 2.0),
            "step 12  day 365.0  50% of TMAX  5.0 steps/s  about 2 s left");
  EXPECT_EQ(ProgressLine::Text(500, 100.0f, 3650.0f, 499, 99.0f, 99.0),
            "step 500  day 100.0  3% of TMAX  5.0 steps/s  about 59 min 10 s left");
  // No pace yet, and a TMAX of 0, give no division.
  EXPECT_EQ(ProgressLine::Text(1, 10.0f, 0.0f, 0, 0.0f, 0.0), "step 1  day 10.0  0% of TMAX");
}

TEST(Progress, ADisabledLineWritesNothing) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    ProgressLine line(out, false);
    auto s = NewReservoirState();
    for (int32_t n = 1; n <= 3; ++n) {
      s->NSTEP = n;
      line.Step(*s);
    }
  }
  EXPECT_EQ(std::ftell(out), 0L);
  std::fclose(out);
}

// The console of "quarling [extra] deck.dat out.lst" run in dir under a
// pseudo-terminal; false when script(1) cannot be run here.
bool RunUnderTerminal(const e2e::TempDir& dir, const std::string& extra, std::string& console) {
  const std::string command = "cd '" + dir.Path() + "' && script -qec '" + QUARLING_EXE + " " +
                              extra + " deck.dat out.lst' /dev/null < /dev/null 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) console.append(buf, n);
  return ::pclose(pipe) == 0;
}

std::string ManyStepDeck() {
  e2e::DeckSpec d;
  d.nn = 40;
  d.recurrent = e2e::Group(40, 0, 40, 5.0f, 1.0f, 5.0f);
  return e2e::BuildDeck(d);
}

TEST(Progress, ShownOnATerminalOnlyAndNotWithQuiet) {
  if (std::system("command -v script > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  {
    e2e::TempDir dir;
    dir.Write("deck.dat", ManyStepDeck());
    std::string console;
    ASSERT_TRUE(RunUnderTerminal(dir, "", console)) << console;
    EXPECT_NE(console.find("\rstep 2  day 10.0  0% of TMAX"), std::string::npos) << console;
    EXPECT_NE(console.find("Run ended: "), std::string::npos) << console;
    // The line is cleared before the end-of-run lines.
    const size_t ended = console.find("Run ended: ");
    EXPECT_EQ(console.rfind("steps/s", ended) < console.rfind('\r', ended), true) << console;
  }
  {
    e2e::TempDir dir;
    dir.Write("deck.dat", ManyStepDeck());
    std::string console;
    ASSERT_TRUE(RunUnderTerminal(dir, "--quiet", console)) << console;
    EXPECT_EQ(console.find("step 2  day"), std::string::npos) << console;
  }
  {
    e2e::TempDir dir;  // a pipe (the console goes to a file)
    const e2e::RunResult r = e2e::RunDeckIn(dir, ManyStepDeck());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console.find("step 2  day"), std::string::npos) << r.console;
  }
}

}  // namespace
}  // namespace quarling
