#pragma once
// Grid geometry input: dimensions, block sizes, net thicknesses and depths.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Reads the grid section. Stops right after the NX NY NZ record when a
// dimension is outside 1..capacity, so that no array is touched.
void ReadGridSection(DeckReader& deck, Listing& listing, ReservoirState& state);

// Reports every dimension outside 1..capacity as a fatal error; false when
// any failed.
bool CheckGridDimensions(ReservoirState& state, Listing& listing);

}  // namespace quarling
