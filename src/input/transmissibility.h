#pragma once
// Transmissibilities and pore volumes, with their modifications.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

void ComputeTransmissibilities(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
