#pragma once
// Run control and solution method: step and time limits, the economic and
// pressure limits, the solver choice, automatic time-step criteria and the
// formulation.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

void ReadRunControl(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
