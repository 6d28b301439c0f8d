// Runs with two-point upstream weighting through the whole time-step loop,
// made in process so that the final state can be inspected.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/input_sections.h"
#include "driver/run_files.h"
#include "driver/run_head.h"
#include "driver/time_step_loop.h"
#include "state/state.h"
#include "support/deck_builder.h"
#include "support/in_process.h"

namespace quarling {
namespace {

using e2e::BuildDeck;
using e2e::DeckSpec;
using e2e::Group;

using e2e::InProcess;
using e2e::RunInProcess;

// A 5 x 5 quarter five-spot: water injector at (1,1), oil producer at (5,5).
DeckSpec FiveSpot(int upstream) {
  DeckSpec d;
  d.nx = d.ny = 5;
  d.nn = 20;
  d.upstream = upstream;
  d.recurrent =
      Group(20, 1, 100, 5.0f, 1.0f, 1000.0f,
            e2e::NewWells(2, e2e::WellCards("INJ", 1, 1, 1, 1, 2, 0.0f, -50.0f, 0.0f, 0.0f) +
                                 e2e::WellCards("PROD", 2, 5, 5, 1, 1, 50.0f, 0.0f, 0.0f, 0.0f)));
  return d;
}

TEST(TwoPointRun, FiveSpotKeepsBalancesAndSymmetry) {
  const InProcess r = RunInProcess(BuildDeck(FiveSpot(1)));
  ASSERT_EQ(r.ending, RunEnding::Normal);
  EXPECT_NE(r.listing.find("IMPES FORMULATION SELECTED;  TWO-POINT UPSTREAM WEIGHTING."),
            std::string::npos);
  const ReservoirState& s = *r.s;
  ASSERT_EQ(s.NSTEP, 21);  // the pass after step NN ends the run
  EXPECT_LT(std::fabs(s.CumOilBalance), 0.01f);
  EXPECT_LT(std::fabs(s.CumWaterBalance), 0.01f);
  EXPECT_LT(std::fabs(s.OilBalance), 0.01f);
  EXPECT_LT(std::fabs(s.WaterBalance), 0.01f);
  EXPECT_NEAR(s.CumOil, 20.0f * 5.0f * 50.0f, 1.0f);  // STB
  for (int j = 1; j <= 5; ++j) {
    for (int i = 1; i < j; ++i) {
      EXPECT_NEAR(s.P(i, j, 1), s.P(j, i, 1), 0.01f) << i << " " << j;
      EXPECT_NEAR(s.SW(i, j, 1), s.SW(j, i, 1), 1.0e-5f) << i << " " << j;
    }
  }
  EXPECT_GT(s.SW(1, 1, 1), s.SW(5, 5, 1));  // the flood has moved
}

TEST(TwoPointRun, OptionOneRunsTheTwoPointAssembly) {
  // The same flood with single-point weighting: the injected water moves
  // differently behind the front, so the saturations must differ.
  const InProcess single = RunInProcess(BuildDeck(FiveSpot(0)));
  const InProcess two = RunInProcess(BuildDeck(FiveSpot(1)));
  ASSERT_EQ(single.ending, RunEnding::Normal);
  ASSERT_EQ(two.ending, RunEnding::Normal);
  float largest = 0.0f;
  for (int j = 1; j <= 5; ++j) {
    for (int i = 1; i <= 5; ++i) {
      largest = std::fmax(largest, std::fabs(single.s->SW(i, j, 1) - two.s->SW(i, j, 1)));
    }
  }
  EXPECT_GT(largest, 1.0e-4f);
}

}  // namespace
}  // namespace quarling
