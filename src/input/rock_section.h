#pragma once
// Rock-property input: porosity and permeabilities.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

void ReadRockPropertySection(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
