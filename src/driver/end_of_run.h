#pragma once
// The one end-of-run sequence every run passes through.
#include <ostream>

#include "deck/listing.h"
#include "driver/run_ending.h"
#include "driver/run_files.h"
#include "state/state.h"

namespace quarling {

// Fatal-error line or run summary, termination banner, all files closed,
// "Stop - Program terminated." on the console. Returns the exit status: 0
// for a normal end without fatal errors, 1 otherwise (also when the listing
// could not be written completely).
int EndOfRun(Listing& listing, ReservoirState& state, RunFiles& files, RunEnding ending,
             std::ostream& console);

// The closing console line of every run, also of one that ends before the
// listing exists.
void WriteStopLine(std::ostream& console);

}  // namespace quarling
