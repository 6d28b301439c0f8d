// The stabilised formulation through the real time-step loop, run in
// process: stage counts from the throughput of the previous step, one
// pressure solve and one assembly per stage, and the final stage as a full
// explicit update on the coefficients of the stage before.
//
// The reservoir is a line of five blocks flooded by an implicit water injector
// at I = 1 towards an implicit producer at I = 5. Step 1 always has a single
// stage; the throughput rule first acts on step 2, from the well rates of
// step 1, which do not depend on THRUIN. So a first run gives the ratio that
// step 2 will see, and later runs choose THRUIN against it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/input_sections.h"
#include "driver/run_files.h"
#include "driver/run_head.h"
#include "driver/step_control.h"
#include "driver/pressure_step.h"
#include "driver/time_step_loop.h"
#include "flow/saturations.h"
#include "pressure/pressure_equation.h"
#include "pressure/pressure_solver.h"
#include "state/state.h"
#include "support/deck_builder.h"
#include "support/in_process.h"
#include "wells/implicit_wells.h"
#include "wells/well_rates.h"

namespace quarling {
namespace {

using e2e::DeckSpec;

using e2e::InProcess;

// Reads the deck's head and input sections, lets `adjust` change the state,
// then runs the time-step loop.
InProcess RunLoop(const DeckSpec& d, const std::function<void(ReservoirState&)>& adjust = {}) {
  return e2e::RunInProcess(e2e::BuildDeck(d), adjust);
}

DeckSpec LineFlood(int nn) {
  DeckSpec d;
  d.nx = 5;
  d.ny = 1;
  d.nn = nn;
  d.formulation = 1;
  d.thruin = 1.0f;  // replaced before the loop
  d.ksol = 2;
  d.tol = 0.001f;  // above the float resolution of ~3000 psia
  d.dsmax = 1.0f;
  d.dpmax = 5000.0f;  // no step is repeated
  d.debug[0] = 1;     // a line for every pressure solve
  d.debug[1] = 1;     // a coefficient table for every assembly
  d.recurrent = e2e::Group(
      100, 1, 100, 10.0f, 1.0f, 1000.0f,
      e2e::NewWells(2, e2e::WellCards("INJ", 1, 1, 1, 1, -12, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 3500.0f) +
                           e2e::WellCards("PROD", 2, 5, 1, 1, -11, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 2500.0f)));
  return d;
}

std::function<void(ReservoirState&)> WithThruin(float thruin) {
  return [thruin](ReservoirState& s) { s.THRUIN = thruin; };
}

int CountLines(const std::string& listing, const std::string& text) {
  int n = 0;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
  return n;
}

// The time-step summary line of a step: 135 positions, the step number in
// positions 1 to 4.
std::string StepLine(const std::string& listing, int step) {
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (line.size() == 135 && line[9] == '.' && std::stoi(line.substr(1, 3)) == step) return line;
  }
  return "";
}

// The step-2 facts of the throughput rule, from a run that stops before
// simulating step 2 (NN = 1): the loop's last pass chose step 2's size.
struct StepTwo {
  float ratio = 0.0f, delt = 0.0f;
  int32_t stages = 0;
};

StepTwo StepTwoWith(float thruin) {
  const InProcess r = RunLoop(LineFlood(1), WithThruin(thruin));
  return {r.s->MaxThroughputRatio, r.s->DELT, r.s->StageCount};
}

TEST(Stabilised, StageCountAndStepSizeFollowTheThroughput) {
  const StepTwo plain = StepTwoWith(1.0e6f);  // so large a THRUIN leaves one stage
  ASSERT_EQ(plain.stages, 1);
  ASSERT_GT(plain.ratio, 0.0f);
  ASSERT_EQ(plain.delt, 10.0f);

  // 4 x THRUIN: sqrt(4) + 1 = 3 stages, the step keeps its size.
  const float four = plain.ratio / 4.0f;
  // About 100 x THRUIN, taken on the side where the rule counts 11 stages:
  // 7 stages on 7/11 of the step.
  float hundred = plain.ratio / 100.0f;
  while (static_cast<int32_t>(std::sqrt(plain.ratio / hundred) + 1.0f) < 11)
    hundred = std::nextafter(hundred, 0.0f);

  struct Case {
    float thruin;
    int32_t stages;
    float delt;
  } cases[] = {{four, 3, plain.delt}, {hundred, 7, plain.delt * 7.0f / 11.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stages);
    const StepTwo before = StepTwoWith(c.thruin);
    EXPECT_EQ(before.ratio, plain.ratio);
    EXPECT_EQ(before.stages, c.stages);
    EXPECT_EQ(before.delt, c.delt);

    // The loop runs those stages: the summary line of step 2 shows the last
    // stage, the step ends after the shortened size, the pressure equation is
    // assembled once per stage (one coefficient table each) and solved once.
    const InProcess r = RunLoop(LineFlood(2), WithThruin(c.thruin));
    ASSERT_EQ(r.ending, RunEnding::Normal);
    const std::string line = StepLine(r.listing, 2);
    ASSERT_FALSE(line.empty()) << r.listing;
    EXPECT_EQ(line.substr(130, 1), std::to_string(c.stages)) << line;
    EXPECT_EQ(r.s->StepHistory[HistTime](2), r.s->StepHistory[HistTime](1) + c.delt);
    EXPECT_EQ(CountLines(r.listing, "NODE      AT(I,J,K)"), 1 + c.stages);
    EXPECT_EQ(CountLines(r.listing, "HAS BEEN REACHED AFTER"), 2);
  }
}

// A THRUIN so small that the stage count would not fit an integer: seven
// stages on the smallest step the group allows, and the run goes on.
TEST(Stabilised, TinyThroughputFractionCutsTheStepToItsMinimum) {
  const StepTwo tiny = StepTwoWith(1.0e-30f);
  EXPECT_EQ(tiny.stages, 7);
  EXPECT_EQ(tiny.delt, 1.0f);  // DeltMin of the group
  const InProcess r = RunLoop(LineFlood(2), WithThruin(1.0e-30f));
  EXPECT_EQ(r.ending, RunEnding::Normal);
  EXPECT_EQ(r.s->StepHistory[HistTime](2), 11.0f);
}

// Step 2 of the three-stage run, made by hand from the state the loop left at
// its start: stage 1 solves, stage 2 only reassembles and updates, and the
// third stage's update on coefficients assembled from the stage-2
// saturations must be the loop's result.
void Stage(ReservoirState& s, Listing& L, bool solve) {
  ++s.StageIndex;
  ComputeWellRates(L, s);
  PressureSystem system(s, s);
  AssemblePressureEquation(AssemblyState{s, s, s, s, s, s}, system, L,
                           AssemblyStep{.RDELT = s.RDELT,
                                        .GRAVCONV = GravityConversion,
                                        .NSTEP = s.NSTEP,
                                        .NN = s.NN,
                                        .DEBUGSOLN = s.DEBUGSOLN,
                                        .NextSolnDebugStep = s.NextSolnDebugStep,
                                        .DEBUGDENSAT = s.DEBUGDENSAT});
  AddImplicitWellTerms(s, s.NWELLMAX);
  if (solve) {
    const SolverReport report = SolveLineOverRelaxationX(
        system, s.P, SolverSettings{s.OMEGA, s.TOL, s.TOL1, s.MITER}, s);
    s.OMEGA = report.omega;
    s.SolverIterations = report.iterations;
  }
  ComputeImplicitWellRates(s, s.NWELLMAX);
  UpdateSaturations({s, s, s, s, s, s.DELT}, s, nullptr);
}

TEST(Stabilised, LastOfThreeStagesIsAFullUpdateOnStageTwoSaturations) {
  const float thruin = StepTwoWith(1.0e6f).ratio / 4.0f;
  const InProcess loop = RunLoop(LineFlood(2), WithThruin(thruin));
  const InProcess start = RunLoop(LineFlood(1), WithThruin(thruin));
  const InProcess impes = RunLoop(LineFlood(2), WithThruin(1.0e6f));
  ASSERT_EQ(start.s->StageCount, 3);

  ReservoirState& s = *start.s;
  std::ostringstream out;
  Listing L(out);
  SaveOldLevelProperties(s, s, s);
  s.StageIndex = 0;
  Stage(s, L, true);
  WeightStage(s, s, StageWeight(s.StageIndex, s.StageCount), s);
  Stage(s, L, false);
  WeightStage(s, s, StageWeight(s.StageIndex, s.StageCount), s);
  const BlockArray so2 = s.SO;
  Stage(s, L, false);  // weight 1: the update stands as it is
  ApplyGasDisappearance(s, s);

  const ReservoirState& l = *loop.s;
  float moved = 0.0f, staged = 0.0f;
  for (int32_t i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.P(i, 1, 1), s.P(i, 1, 1));
    EXPECT_EQ(l.SW(i, 1, 1), s.SW(i, 1, 1));
    EXPECT_EQ(l.SO(i, 1, 1), s.SO(i, 1, 1));
    EXPECT_EQ(l.SG(i, 1, 1), s.SG(i, 1, 1));
    moved = std::fmax(moved, std::fabs(s.SO(i, 1, 1) - so2(i, 1, 1)));
    staged = std::fmax(staged, std::fabs(l.SW(i, 1, 1) - impes.s->SW(i, 1, 1)));
  }
  // The last stage is not a small correction, and the stages as a whole give
  // another answer than the single IMPES stage.
  EXPECT_GT(moved, 1.0e-4f);
  EXPECT_GT(staged, 1.0e-6f);
}

}  // namespace
}  // namespace quarling
