#pragma once
// The time-step loop: advances the state one IMPES step after another until
// the run is to end, and says why it ended.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/run_ending.h"
#include "driver/progress.h"
#include "driver/run_files.h"
#include "state/state.h"

namespace quarling {

// Runs the steps from FirstStep until the run is to end; the restart records
// are read from and written to the run's restart files.
RunEnding RunTimeStepLoop(DeckReader& deck, Listing& listing, ReservoirState& state,
                          RunFiles& files);
// The same, saying in `reason` which normal end it came to and at which step,
// and showing each accepted step on `progress` when given.
RunEnding RunTimeStepLoop(DeckReader& deck, Listing& listing, ReservoirState& state,
                          RunFiles& files, RunEndReason& reason, ProgressLine* progress = nullptr);

}  // namespace quarling
