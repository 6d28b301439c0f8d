#pragma once
// Fluids in place and material balance: the initial fluid volumes, the
// in-place values after a step and the field rates, cumulatives, average
// pressure and balances.
#include <cstdint>

#include "deck/listing.h"
#include "flow/block_fluid.h"
#include "state/state.h"

namespace quarling {

// Once, at step 1 before the first solve: sets BOBLOCK, BWBLOCK, BGBLOCK and CT,
// prints the initial fluid volumes by layer and in total, and initialises the
// in-place values.
void ComputeInitialVolumes(Listing& listing, ReservoirState& s);

// The volume sums of the property update, kept for the in-place values.
void StoreVolumeSums(const VolumeSums& sums, StepState& step);

// After an accepted step: the in-place values move to the previous level and
// the new ones follow from the volume sums.
void UpdateInPlace(StepState& step);

// After ETI has been advanced: the step's produced and injected volumes, rates,
// cumulatives, average pressure, step and cumulative balances and ratios, from
// the pore volumes, pressures and block rates of the step.
void ComputeFieldBalances(const GridState& grid, const BlockState& blocks, const WellState& wells,
                          const AquiferState& aquifer, StepState& step);

// (V / E - 1) x 100, 0 when |E - V| < 0.0001; an expected value of 0 with V not
// 0 is reported as 100 percent with the sign of V.
float BalancePercent(float expected, float in_place);

}  // namespace quarling
