#pragma once
// One IMPES time step after another: the explicit saturation update with its
// stage weighting, bubble-point tracking, the property update, the largest
// changes, the gas disappearance rule and the per-step bookkeeping, in the
// fixed order of the time-step loop.
#include <cstdint>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/run_ending.h"
#include "driver/run_files.h"
#include "state/state.h"

namespace quarling {

// Gravity conversion handed to the assembly: (lbm/ft3) x ft to psi.
inline constexpr float GravityConversion = 1.0f / 288.0f;

// Stage weights W(k, n) of the stabilised formulation: the weight of stage k
// when a step has n stages (0 for k > n); the last stage always has weight 1.
float StageWeight(int32_t k, int32_t n);

// Runs the steps from FirstStep until the run is to end; the restart records
// are read from and written to the run's restart files.
RunEnding RunSteps(DeckReader& deck, Listing& listing, ReservoirState& s, RunFiles& files);

// The pieces of a step, in the order the loop calls them.
void UpdateSaturations(Listing& listing, ReservoirState& s);
void WeightStage(ReservoirState& s);
void UpdateBubblePoint(ReservoirState& s, int32_t i, int32_t j, int32_t k);
void UpdateProperties(Listing& listing, ReservoirState& s);
// Largest pressure and saturation changes; false (after a fatal message) when
// a pressure or saturation is not a finite number.
bool FindLargestChanges(Listing& listing, ReservoirState& s);
void ApplyGasDisappearance(ReservoirState& s);
void RollOver(ReservoirState& s);

}  // namespace quarling
