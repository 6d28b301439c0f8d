#pragma once
// The pressure part of a saturation stage: the pressure equation by the
// weighting UPSTREAMOPTION selects, and in stage 1 the solve by the method
// KSOL selects.
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Gravity conversion handed to the assembly: (lbm/ft3) x ft to psi.
inline constexpr float GravityConversion = 1.0f / 288.0f;

// The pressure equation by the weighting UPSTREAMOPTION selects (any other
// value assembles nothing).
void AssemblePressure(Listing& listing, ReservoirState& s);

// Stage 1 only: the pressure solve by the method KSOL selects (any other
// value solves nothing and P keeps its values). A solver error is counted in
// FatalErrorCount.
void SolvePressure(Listing& listing, ReservoirState& s);

}  // namespace quarling
