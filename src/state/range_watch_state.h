#pragma once
// The watch over the physical range of the block saturations and over the
// cumulative material balances during a run; the end of the run reports what
// it saw on the console. The computation itself is never corrected.
#include "state/arrays.h"

namespace quarling {

// Likely cause of an out-of-range block.
enum RangeCause : int32_t {
  CauseAquiferOutflow = 0,  // the aquifer takes water out of the block
  CauseStepTooLong = 1,     // the explicit update moved more than the block holds
  CauseSolverTolerance = 2, // the pressure solve stopped at its iteration limit
};

// One kind of out-of-range block over the accepted steps of the run. Phases:
// 0 SO, 1 SW, 2 SG.
struct RangeWatchKind {
  int32_t Steps = 0;      // accepted steps with at least one such block
  int32_t FirstStep = 0;  // 0: none yet
  int32_t FirstBlock[3] = {};
  int32_t FirstPhase = 0;
  float FirstValue = 0.0f;
  float WorstExcess = 0.0f;  // how far the worst value lies outside its range
  float WorstValue = 0.0f;
  int32_t WorstPhase = 0;
  int32_t WorstStep = 0;
  int32_t WorstBlock[3] = {};
  int32_t WorstCause = CauseStepTooLong;
};

struct RangeWatchState {
  RangeWatchKind SaturationRange;  // a saturation below -0.001 or above 1.001
  RangeWatchKind ResidualWater;    // SW below SWR - 0.01 where an aquifer or water well acts
  int32_t StepOutOfRangeBlocks = 0;  // blocks of either kind in the last accepted step
  // Oil, gas, water: the first step whose cumulative balance exceeded 1 %
  // in size (0: none yet).
  int32_t BalanceFirstStep[3] = {};
};

}  // namespace quarling
