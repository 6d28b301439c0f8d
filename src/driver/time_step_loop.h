#pragma once
// The time-step loop: advances the state step by step until the run is to
// end, and says why it ended.
#include <ostream>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/run_ending.h"
#include "driver/run_files.h"
#include "state/state.h"

namespace quarling {

RunEnding RunTimeStepLoop(DeckReader& deck, Listing& listing, ReservoirState& state, RunFiles& files,
                          std::ostream& console);

}  // namespace quarling
