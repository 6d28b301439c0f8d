#pragma once
// Aquifer section: the aquifer model and the per-block aquifer codes and
// parameters (pot, steady-state and Carter-Tracy models).
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

void ReadAquiferSection(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
