#pragma once
// The physical-range watch: after every accepted step one pass over the
// blocks counts those whose saturations left their physical range, and the
// cumulative material balances are followed; the end of the run warns on
// the console about what it saw. The computation is not changed.
#include <ostream>

#include "state/state.h"

namespace quarling {

// Limits of the watch: a saturation below -0.001 or above 1.001; SW more
// than 0.01 below its region's SWR where an aquifer or a water well acts on
// the block; a cumulative balance above 1 percent in size.
inline constexpr float kSaturationLow = -0.001f;
inline constexpr float kSaturationHigh = 1.001f;
inline constexpr float kResidualWaterMargin = 0.01f;
inline constexpr float kBalanceWarningPercent = 1.0f;

// The watch of the step just accepted (NSTEP): sets StepOutOfRangeBlocks and
// keeps the counts, first and worst blocks and balance steps of the run.
void WatchPhysicalRange(ReservoirState& s);

// One warning line per kind the run showed: out-of-range saturations, water
// below its residual saturation, each cumulative balance that ends above 1
// percent. Nothing when none did.
void PrintRangeWarnings(const ReservoirState& s, std::ostream& console);

}  // namespace quarling
