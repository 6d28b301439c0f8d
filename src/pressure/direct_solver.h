#pragma once
// Direct solution of the pressure equation on a grid that extends in at most
// one direction.
#include <cstdint>

#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Solves the assembled equations (AW..AB, E, B) of the single line of the
// grid exactly and writes the new pressures into P: the x line when NX > 1,
// otherwise the z column when NZ > 1, otherwise the y line; a one-block grid
// gives P = B/E.
//
// Failures write their message to the listing, add 1 to FatalErrorCount and
// leave P unchanged; the caller ends the run when FatalErrorCount >= 1:
//   - one block with E(1,1,1) = 0;
//   - a grid extending in two or three directions;
//   - a zero pivot in the elimination of the line.
void GAUS1D(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ);

}  // namespace quarling
