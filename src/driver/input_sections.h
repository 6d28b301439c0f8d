#pragma once
// The input sections of a run that starts from the deck, in their fixed
// order, and the stop after input when fatal errors were found.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/run_ending.h"
#include "state/state.h"

namespace quarling {

// Runs grid, rock properties, transmissibilities, tables, initial
// conditions, run control and aquifers. Returns Normal when the run goes on
// to the time-step loop, InputErrors when it must end (oversized grid,
// fatal input errors, or a section that set InputAborted).
RunEnding RunInputSections(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
