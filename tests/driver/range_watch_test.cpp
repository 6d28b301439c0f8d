// The physical-range watch: unit cases on a small hand-built state (which
// blocks count, the first and worst block, the balances), and the aquifer
// outflow deck through the real executable (its console warnings, its
// history.csv column).
#include "driver/range_watch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace quarling {
namespace {

// Two blocks in a row with pore volume, SWR 0.2, every block inside its range.
std::unique_ptr<ReservoirState> TwoBlocks() {
  auto s = NewReservoirState();
  s->NX = 2, s->NY = 1, s->NZ = 1;
  s->NROCK = 1;
  s->SWR(1) = 0.2f;
  s->KSOL = 4, s->MITER = 100, s->SolverIterations = 10;
  for (int32_t i = 1; i <= 2; ++i) {
    s->PV(i, 1, 1) = 1000.0f;
    s->SO(i, 1, 1) = 0.7f, s->SW(i, 1, 1) = 0.3f, s->SG(i, 1, 1) = 0.0f;
  }
  return s;
}

std::string Warnings(const ReservoirState& s) {
  std::ostringstream out;
  PrintRangeWarnings(s, out);
  return out.str();
}

TEST(RangeWatch, CountsBlocksBeyondTheLimitsOnly) {
  struct Case {
    const char* what;
    float so, sw, sg, qw;
    int32_t aqcode;
    float aqrate;
    int32_t saturation_steps, residual_steps;
  } cases[] = {
      {"inside", 0.7f, 0.3f, 0.0f, 0.0f, 0, 0.0f, 0, 0},
      {"within the tolerance", 1.0009f, -0.0009f, 0.0f, 0.0f, 0, 0.0f, 0, 0},
      {"SO below -0.001", -0.0011f, 0.9f, 0.1011f, 0.0f, 0, 0.0f, 1, 0},
      {"SG above 1.001", 0.0f, 0.0f, 1.002f, 0.0f, 0, 0.0f, 1, 0},
      {"SW below SWR, nothing acts", 0.85f, 0.15f, 0.0f, 0.0f, 0, 0.0f, 0, 0},
      {"SW 0.0095 below SWR, a water well", 0.8095f, 0.1905f, 0.0f, 10.0f, 0, 0.0f, 0, 0},
      {"SW below SWR, a water well", 0.85f, 0.15f, 0.0f, 10.0f, 0, 0.0f, 0, 1},
      {"SW below SWR, an aquifer", 0.85f, 0.15f, 0.0f, 0.0f, 3, 5.0f, 0, 1},
      {"SW below 0 with an aquifer: both kinds", 1.1f, -0.1f, 0.0f, 0.0f, 3, 5.0f, 1, 1},
  };
  for (const Case& c : cases) {
    auto s = TwoBlocks();
    s->AQMODEL = c.aqcode != 0 ? 3 : 0;
    s->AQCODE(2, 1, 1) = c.aqcode;
    s->AQRATE(2, 1, 1) = c.aqrate;
    s->QWBLOCK(2, 1, 1) = c.qw;
    s->SO(2, 1, 1) = c.so, s->SW(2, 1, 1) = c.sw, s->SG(2, 1, 1) = c.sg;
    s->NSTEP = 4;
    WatchPhysicalRange(*s);
    EXPECT_EQ(s->SaturationRange.Steps, c.saturation_steps) << c.what;
    EXPECT_EQ(s->ResidualWater.Steps, c.residual_steps) << c.what;
    const int32_t out = c.saturation_steps + c.residual_steps > 0 ? 1 : 0;
    EXPECT_EQ(s->StepOutOfRangeBlocks, out) << c.what;
    EXPECT_EQ(Warnings(*s).empty(), out == 0) << c.what;
  }
}

TEST(RangeWatch, KeepsTheFirstAndTheWorstBlockAndTheLikelyCause) {
  auto s = TwoBlocks();
  // Step 3: block 1 a little negative in SO, no aquifer: the step was too long.
  s->NSTEP = 3;
  s->SO(1, 1, 1) = -0.002f, s->SW(1, 1, 1) = 1.0f;
  WatchPhysicalRange(*s);
  // Step 4: nothing out of range.
  s->NSTEP = 4;
  s->SO(1, 1, 1) = 0.7f, s->SW(1, 1, 1) = 0.3f;
  WatchPhysicalRange(*s);
  EXPECT_EQ(s->StepOutOfRangeBlocks, 0);
  // Step 5: both blocks; block 2 is worse and its aquifer takes water out.
  s->NSTEP = 5;
  s->AQMODEL = 11;
  s->AQCODE(2, 1, 1) = 11;
  s->AQRATE(2, 1, 1) = 40.0f;
  s->SO(1, 1, 1) = -0.01f, s->SW(1, 1, 1) = 1.01f;
  s->SW(2, 1, 1) = -0.3f, s->SO(2, 1, 1) = 1.3f;
  WatchPhysicalRange(*s);
  EXPECT_EQ(s->StepOutOfRangeBlocks, 2);
  const RangeWatchKind& k = s->SaturationRange;
  EXPECT_EQ(k.Steps, 2);
  EXPECT_EQ(k.FirstStep, 3);
  EXPECT_EQ(k.FirstBlock[0], 1);
  EXPECT_EQ(k.FirstValue, -0.002f);
  EXPECT_EQ(k.WorstStep, 5);
  EXPECT_EQ(k.WorstBlock[0], 2);
  EXPECT_EQ(k.WorstValue, -0.3f);
  EXPECT_EQ(k.WorstCause, CauseAquiferOutflow);
  EXPECT_EQ(Warnings(*s).rfind(
                "Warning: a saturation outside 0..1 in 2 step(s): first at step 3 in block (1,1,1), "
                "SO = -0.0020; worst SW = -0.3000 at step 5 in block (2,1,1); likely cause: "
                "aquifer outflow",
                0),
            0u)
      << Warnings(*s);

  // A solve stopped at MITER is the likely cause where no aquifer takes water.
  auto t = TwoBlocks();
  t->NSTEP = 1;
  t->SolverIterations = t->MITER;
  t->SG(1, 1, 1) = -0.01f;
  WatchPhysicalRange(*t);
  EXPECT_EQ(t->SaturationRange.WorstCause, CauseSolverTolerance);
  t->KSOL = 1;  // the direct solver has no iteration limit
  t->NSTEP = 2;
  t->SG(1, 1, 1) = -0.02f;
  WatchPhysicalRange(*t);
  EXPECT_EQ(t->SaturationRange.WorstCause, CauseStepTooLong);
}

TEST(RangeWatch, WarnsOfACumulativeBalanceThatEndsAboveOnePercent) {
  auto s = TwoBlocks();
  const float gas[] = {0.5f, 1.2f, 0.8f, -1.3f};  // above 1 % first at step 2
  for (int32_t n = 1; n <= 4; ++n) {
    s->NSTEP = n;
    s->CumGasBalance = gas[n - 1];
    s->CumOilBalance = n == 2 ? 1.5f : 0.2f;  // back below 1 % at the end
    s->CumWaterBalance = 1.0f;                // exactly 1 % is not above it
    WatchPhysicalRange(*s);
  }
  EXPECT_EQ(Warnings(*s),
            "Warning: the cumulative gas material balance ends at -1.30 % (above 1 % from step 2); "
            "see docs/deck.md, section 15, Choosing the numerical controls\n");
}

// The example waterflood before its aquifer was moved, with an aquifer
// permeability of 50 md: injection keeps the north edge above the aquifer's
// pressure, and the aquifer draws block (1,6,1) to SW -0.38.
TEST(RangeWatchRun, TheAquiferOutflowDeckWarnsWithItsBlockAndStep) {
  e2e::TempDir dir;
  std::string deck;
  for (const std::string& line :
       e2e::ReadLines(std::string(QUARLING_DECKS) + "/aquifer_outflow.dat")) {
    deck += line + "\n";
  }
  dir.Write("deck.dat", deck);
  const e2e::RunResult r =
      e2e::RunExecutable(dir, {"--results", "out", "deck.dat", "listing.lst"}, "listing.lst");
  EXPECT_EQ(r.status, 0) << r.console;
  const std::string saturation =
      "Warning: a saturation outside 0..1 in 77 step(s): first at step 34 in block (1,6,1), "
      "SW = -0.0024; worst SW = -0.3823 at step 71 in block (1,6,1); likely cause: aquifer "
      "outflow";
  const std::string residual =
      "Warning: water below the residual saturation SWR where an aquifer or a water well acts in "
      "106 step(s): first at step 5 in block (1,6,1), SW = 0.1862; worst SW = -0.3823 at step 71 "
      "in block (1,6,1); likely cause: aquifer outflow";
  const size_t at_saturation = r.console.find(saturation);
  const size_t at_residual = r.console.find(residual);
  const size_t at_stop = r.console.find("Stop - Program terminated.");
  ASSERT_NE(at_saturation, std::string::npos) << r.console;
  ASSERT_NE(at_residual, std::string::npos) << r.console;
  EXPECT_LT(at_saturation, at_residual);
  EXPECT_LT(at_residual, at_stop);
  EXPECT_EQ(r.console.find("material balance"), std::string::npos) << r.console;

  // history.csv: the last column counts the step's out-of-range blocks, none
  // before step 5, some from step 5 on while the aquifer draws water out.
  const std::vector<std::string> lines = e2e::ReadLines(dir.File("out/history.csv"));
  ASSERT_GT(lines.size(), 72u);
  EXPECT_EQ(lines[0].substr(lines[0].rfind(',') + 1), "out-of-range blocks (count)");
  EXPECT_EQ(lines[1].back(), ',');  // day 0 is not a step
  for (size_t n = 1; n <= 71; ++n) {
    const std::string count = lines[n + 1].substr(lines[n + 1].rfind(',') + 1);
    if (n < 5) {
      EXPECT_EQ(count, "0") << "step " << n;
    } else if (n == 5 || n == 71) {
      EXPECT_NE(count, "0") << "step " << n;
    }
  }
}

}  // namespace
}  // namespace quarling
