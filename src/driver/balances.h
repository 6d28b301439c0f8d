#pragma once
// Fluids in place and material balance: the initial fluid volumes, the
// per-block volume sums of the property update, the in-place values after a
// step and the field rates, cumulatives, average pressure and balances.
#include <cstdint>

#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Barrels per cubic foot: the single-precision value of 1/5.615.
inline constexpr float BarrelsPerCubicFoot = 0.1780944f;

// Properties of one block evaluated at its pressure in its PVT region.
struct BlockFluid {
  float bo = 0, bw = 0, bg = 0;  // formation volume factors at P
  float rso = 0, rsw = 0;        // solution ratios at P, ft3/ft3
  float co = 0, cw = 0, cg = 0;  // phase compressibilities at P, 1/psi
  float cr = 0;                  // rock compressibility at P, 1/psi
};

// BO, BW, BG, RSO and RSW at P (undersaturated lookups for the oil with the
// block's bubble point), then the slopes at P (the undersaturated slopes when
// PBOT < P) and the phase and rock compressibilities.
BlockFluid EvaluateBlockFluid(const ReservoirState& s, int32_t i, int32_t j, int32_t k);

// CT = SO * CO + SW * CW + SG * CG + CR with the block's current saturations.
float TotalCompressibility(const ReservoirState& s, int32_t i, int32_t j, int32_t k,
                           const BlockFluid& f);

// The compressibility debug line: sp(1) 3 x int(3) and the values in exp(15,6),
// eight to a line.
void PrintDebugValues(Listing& listing, int32_t i, int32_t j, int32_t k, const float* values,
                      int count);

// Once, at step 1 before the first solve: sets BOBLOCK, BWBLOCK, BGBLOCK and CT,
// prints the initial fluid volumes by layer and in total, and initialises the
// in-place values.
void ComputeInitialVolumes(Listing& listing, ReservoirState& s);

// Adds one block to the oil, water, free-gas and solution-gas volume sums, with
// the block's PV and saturations and the given properties.
void AccumulateVolumes(ReservoirState& s, int32_t i, int32_t j, int32_t k, const BlockFluid& f);

// After an accepted step: the in-place values move to the previous level and
// the new ones follow from the volume sums.
void UpdateInPlace(ReservoirState& s);

// After ETI has been advanced: the step's produced and injected volumes, rates,
// cumulatives, average pressure, step and cumulative balances and ratios.
void ComputeFieldBalances(ReservoirState& s);

// (V / E - 1) x 100, 0 when |E - V| < 0.0001; an expected value of 0 with V not
// 0 is reported as 100 percent with the sign of V.
float BalancePercent(float expected, float in_place);

}  // namespace quarling
