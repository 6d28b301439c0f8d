#pragma once
// Grid geometry input: dimensions, block sizes, net thicknesses and depths.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Reads the grid section. The dimensions read are kept in DeckNX, DeckNY,
// DeckNZ; NX, NY, NZ hold them limited to 1..capacity, which is what the
// section stores. Records whose length follows a dimension are read to the
// deck's length, so an oversized grid leaves the deck in step.
void ReadGridSection(DeckReader& deck, Listing& listing, ReservoirState& state);

// Reports every dimension read (DeckNX, DeckNY, DeckNZ) outside 1..capacity as
// a fatal error; false when any failed.
bool CheckGridDimensions(ReservoirState& state, Listing& listing);

}  // namespace quarling
