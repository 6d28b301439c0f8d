#include "driver/time_step_loop.h"

#include <optional>

#include "aquifer/aquifer_influx.h"
#include "driver/balances.h"
#include "driver/pressure_step.h"
#include "driver/range_watch.h"
#include "driver/restart.h"
#include "driver/run_head.h"
#include "driver/step_control.h"
#include "driver/step_reports.h"
#include "flow/block_order.h"
#include "flow/bubble_point.h"
#include "flow/debug_line.h"
#include "flow/properties.h"
#include "flow/saturations.h"
#include "report/eclipse_output.h"
#include "report/results.h"
#include "report/summary_report.h"
#include "wells/implicit_wells.h"
#include "wells/well_rates.h"

namespace quarling {

namespace {

// How a part of a step leaves the loop: no value when the step goes on,
// otherwise the reason the run ends.
using StepEnd = std::optional<RunEnding>;

// Steps 3 and 4: the recurrent-data group when it is due (end of the deck
// ends the run), then the step size (TMAX reached ends the run).
StepEnd ReadRecurrentDataAndStepSize(DeckReader& deck, Listing& L, ReservoirState& s,
                                     NormalEnd& cause) {
  switch (ReadRecurrentData(deck, L, s)) {
    case ScheduleResult::EndOfDeck:
      cause = NormalEnd::EndOfDeck;
      return RunEnding::Normal;
    case ScheduleResult::FatalError:
      return RunEnding::InputErrors;
    case ScheduleResult::Continue:
      break;
  }
  if (s.FatalErrorCount > 0) return RunEnding::InputErrors;
  if (!ChooseStepSize(s)) {
    cause = NormalEnd::TimeLimit;
    return RunEnding::Normal;
  }
  return std::nullopt;
}

// Step 6: the initial fluid volumes and the initial summary report.
void ReportInitialState(Listing& L, ReservoirState& s, RunFiles& files) {
  ComputeInitialVolumes(L, s);
  PrintSummaryReport(L, s, 1);
  ForEachResultWriter(files, [&](auto& writer) { writer.InitialState(s); });
}

// Steps 14 and 15: the explicit saturation update of every block, then its
// stage weighting with the bubble points.
void UpdateStageSaturations(Listing& L, ReservoirState& s) {
  const ExplicitUpdateInputs inputs{s, s, s, s, s, s.DELT};
  s.TotalPoreVolume = UpdateSaturations(inputs, s, s.DEBUGDENSAT != 0 ? &L : nullptr, &s.FlowWork);
  WeightStage(s, s, StageWeight(s.StageIndex, s.StageCount), s, &s.FlowWork);
}

// Steps 8 to 16: the saturation stages of a step (one in IMPES): well rates,
// the pressure equation with its implicit well and aquifer terms, the solve
// in stage 1 only, implicit well rates and influx, the explicit update and
// its weighting. False when the solve counted a fatal error.
bool RunStages(Listing& L, ReservoirState& s) {
  s.StageIndex = 0;
  do {
    ++s.StageIndex;
    if (s.NWELLMAX != 0) ComputeWellRates(L, s);
    AssemblePressure(L, s);
    if (s.NWELLMAX != 0) AddImplicitWellTerms(s, s.NWELLMAX);
    if (s.AQMODEL != 0) AddAquiferTerms(s, s.NX, s.NY, s.NZ, s.DELT, s.ETI);
    if (s.StageIndex == 1) {
      SolvePressure(L, s);
      if (s.FatalErrorCount >= 1) return false;
    }
    if (s.NWELLMAX != 0) ComputeImplicitWellRates(s, s.NWELLMAX);
    if (s.AQMODEL != 0) ComputeAquiferInflux(s, s.NX, s.NY, s.NZ, s.DELT);
    UpdateStageSaturations(L, s);
  } while (s.StageIndex != s.StageCount);
  return true;
}

// Step 17: pore volumes, formation volume factors and compressibilities at
// the new pressures, and the volume sums of the fluids in place.
void UpdateBlockProperties(Listing& L, ReservoirState& s) {
  Listing* dump = s.NSTEP == s.NextCompDebugStep ? &L : nullptr;
  StoreVolumeSums(UpdateProperties(s, s, s, s, dump, &s.FlowWork), s);
}

// Step 18: false (after its fatal message) when a pressure or saturation is
// not a number.
bool MeasureLargestChanges(Listing& L, ReservoirState& s) {
  int32_t not_a_number[3] = {1, 1, 1};
  if (FindLargestChanges(s, s, s, not_a_number)) return true;
  ReportNotANumber(L, s, not_a_number);
  return false;
}

// Steps 5 to 19: the step, begun again with a reduced DELT while the repeat
// test asks for it. No value once the step is accepted.
StepEnd TakeStep(Listing& L, ReservoirState& s, RunFiles& files, NormalEnd& cause) {
  s.RepeatCount = 0;
  for (;;) {  // a repeated step resumes here with its reduced DELT
    s.RDELT = 1.0f / s.DELT;
    if (s.NSTEP == 1 && s.RepeatCount == 0) ReportInitialState(L, s, files);
    if (s.NSTEP == s.NN + 1) {
      cause = NormalEnd::StepLimit;
      return RunEnding::Normal;
    }
    SaveOldLevelProperties(s, s, s);
    if (!RunStages(L, s)) return RunEnding::SolutionFailure;
    UpdateBlockProperties(L, s);
    if (!MeasureLargestChanges(L, s)) return RunEnding::SolutionFailure;
    if (!TestRepeat(s, s)) return std::nullopt;
    RestoreOldLevel(s, s, s, s);
  }
}

// The density and saturation dump of an accepted step (K outermost).
void PrintDensityDump(Listing& L, const GridState& g, const BlockState& b) {
  ForBlocksKJI(g, [&](int32_t i, int32_t j, int32_t k) {
    PrintDebugLine(L, i, j, k, {b.POLD(i, j, k), b.SOOLD(i, j, k), b.SWOLD(i, j, k), b.SGOLD(i, j, k)});
    PrintDebugLine(L, i, j, k, {b.P(i, j, k), b.SO(i, j, k), b.SW(i, j, k), b.SG(i, j, k)});
  });
}

// Steps 20 to 24 of an accepted step: gas disappearance and bubble points,
// fluids in place, aquifer accumulation, well bookkeeping and report, the
// new elapsed time, field rates, cumulatives and balances.
void CompleteStep(Listing& L, ReservoirState& s, RunFiles& files) {
  ApplyGasDisappearance(s, s);
  if (s.REPRS == 0) UpdateAllBubblePoints(s, s, s, &s.FlowWork);
  // Re-dissolution changes the saturations: the in-place sums follow it.
  if (s.REPRS == 2) StoreVolumeSums(RedissolveAllBlocks(s, s, s, s, &s.FlowWork), s);
  UpdateInPlace(s);
  if (s.DEBUGDENSAT != 0) PrintDensityDump(L, s, s);
  if (s.AQMODEL != 0) AccumulateAquiferInflux(s, s.NSTEP);
  WellBookkeeping(L, s);
  ForEachResultWriter(files, [&](auto& writer) { writer.WellStep(s); });
  s.PrevDelt = s.DELT;
  s.ETI = s.ETI + s.DELT;
  ComputeFieldBalances(s, s, s, s, s);
}

void PrintCompressibilityDump(Listing& L, const GridState& g, const FlowState& f,
                              const BlockState& b) {
  ForBlocksKJI(g, [&](int32_t i, int32_t j, int32_t k) {
    PrintDebugLine(L, i, j, k, {g.PV(i, j, k), f.CT(i, j, k), f.BOBLOCK(i, j, k), b.SO(i, j, k),
                                f.BWBLOCK(i, j, k), b.SW(i, j, k), f.BGBLOCK(i, j, k), b.SG(i, j, k)});
  });
}

void AdvanceDebugSteps(const RunControlState& control, StepState& s) {
  if (s.NextLsorDebugStep == s.NSTEP) s.NextLsorDebugStep += control.DEBUGLSOR;
  if (s.NextSolnDebugStep == s.NSTEP) s.NextSolnDebugStep += control.DEBUGSOLN;
  if (s.NextCompDebugStep == s.NSTEP) s.NextCompDebugStep += control.DEBUGCOMP;
}

// The new time level becomes the old one; the block rates start again at 0.
// Each block's values only: the blocks may go in any order.
void RollOver(const GridState& g, BlockState& b, WellState& w) {
  ParallelForBlocks(g, [&](int32_t i, int32_t j, int32_t k) {
    w.QOBLOCK(i, j, k) = 0.0f;
    w.QWBLOCK(i, j, k) = 0.0f;
    w.QGBLOCK(i, j, k) = 0.0f;
    b.POLD(i, j, k) = b.P(i, j, k);
    b.SOOLD(i, j, k) = b.SO(i, j, k);
    b.SWOLD(i, j, k) = b.SW(i, j, k);
    b.SGOLD(i, j, k) = b.SG(i, j, k);
    b.PBOTOLD(i, j, k) = b.PBOT(i, j, k);
  });
}

// Steps 26 to 30: the periodic summary report, the compressibility dump, the
// debug schedules, the roll-over, the time-step summary line and history.
void ReportAndRollOver(Listing& L, ReservoirState& s, RunFiles& files) {
  if (SummaryReportDue(L, s)) {
    ForEachResultWriter(files, [&](auto& writer) { writer.SummaryReport(s); });
  }
  if (s.NSTEP == s.NextCompDebugStep) PrintCompressibilityDump(L, s, s, s);
  AdvanceDebugSteps(s, s);
  RollOver(s, s, s);
  StepSummaryLine(L, s);
  ForEachResultWriter(files, [&](auto& writer) { writer.CompletedStep(s); });
}

}  // namespace

RunEnding RunTimeStepLoop(DeckReader& deck, Listing& L, ReservoirState& s, RunFiles& files) {
  RunEndReason reason;
  return RunTimeStepLoop(deck, L, s, files, reason);
}

RunEnding RunTimeStepLoop(DeckReader& deck, Listing& L, ReservoirState& s, RunFiles& files,
                          RunEndReason& reason, ProgressLine* progress) {
  reason = RunEndReason{};
  reason.in_loop = true;
  // A normal end at the start of a step leaves the step before it as the last.
  auto end_at_start = [&](RunEnding ending) {
    if (ending == RunEnding::Normal) reason.completed_step = s.NSTEP - 1;
    return ending;
  };
  auto end_after_step = [&](NormalEnd cause) {
    reason.cause = cause;
    reason.completed_step = s.NSTEP;
    return RunEnding::Normal;
  };
  s.FirstStep = s.IREOPT == 1 ? s.IRSTRT : 1;
  if (IsRestartRun(s) && !CheckRestartRunLimits(L, s)) return RunEnding::InputErrors;
  RestartStore restart;  // the record buffer and scratch state of the run
  for (s.NSTEP = s.FirstStep; s.NSTEP <= s.NN + 1; ++s.NSTEP) {
    // Steps 1 and 2: the restart read at the restart step of a restart run,
    // then the restart write when the schedule says so, both before the
    // step's recurrent data.
    const RestartStepStart start = restart.ReadAtStepStart(files, L, s);
    if (start == RestartStepStart::Failed) return RunEnding::RestartFailure;
    if (start == RestartStepStart::SkipStep) continue;
    if (!restart.WriteAtStepStart(files, L, s)) return RunEnding::RestartWriteFailure;
    // Steps 3 and 4.
    if (const StepEnd end = ReadRecurrentDataAndStepSize(deck, L, s, reason.cause)) {
      return end_at_start(*end);
    }
    // Steps 5 to 19.
    if (const StepEnd end = TakeStep(L, s, files, reason.cause)) return end_at_start(*end);
    // Steps 20 to 24: the step is accepted.
    CompleteStep(L, s, files);
    WatchPhysicalRange(s);
    // Step 25: a failing termination test ends the run before the reports.
    if (!TestTermination(L, s, s)) {
      reason.test = FailingTerminationTest(s, s);
      return end_after_step(NormalEnd::TerminationTest);
    }
    // Steps 26 to 30.
    ReportAndRollOver(L, s, files);
    if (progress != nullptr) progress->Step(s);
    // Step 31.
    if (!(s.StepEndTime < s.TMAX)) return end_after_step(NormalEnd::TimeLimit);
  }
  reason.cause = NormalEnd::StepLimit;
  reason.completed_step = s.NN;
  return RunEnding::Normal;
}

}  // namespace quarling
