#pragma once
// Initial conditions: equilibrium or block-by-block pressures, saturations
// from the fluid contacts or block by block, the old-time-level copies.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

void SetInitialConditions(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
