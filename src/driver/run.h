#pragma once
// The program: console dialogue, files, run head, input sections, the
// time-step loop and the one end-of-run sequence. Returns the exit status:
// 0 for a run that ends normally, 1 for a run that ends through fatal input
// errors, a restart failure, a deck reading error or a file that cannot be
// opened.
#include <istream>
#include <ostream>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/run_ending.h"
#include "driver/run_files.h"
#include "state/state.h"

namespace quarling {

// The start of every run, up to the time-step loop: banner, title box,
// capacity report, page title box, run head, the input sections (not in a
// restart run) and the comment card before the recurrent data. Normal when
// the run goes on to the loop; otherwise how it ends.
RunEnding StartRun(DeckReader& deck, Listing& listing, ReservoirState& state, RunFiles& files,
                   std::ostream& console);

// How far a run goes: all of it, or through its first recurrent-data group
// with its well update group and no time step (a restart run stops before
// that group, since its state would come from a restart record).
enum class RunExtent { WholeRun, FirstGroup };

// The one run sequence once the deck and the listing are open: a new state,
// the start of the run, the results files, the time-step loop (or the first
// group), a deck reading error at any point reported and counted, and the
// end-of-run sequence. Returns the exit status.
int RunOnStreams(std::istream& deck_text, std::ostream& listing_text, RunFiles& files,
                 std::ostream& console, RunExtent extent);

int RunProgram(int argc, char** argv, std::istream& console_in, std::ostream& console_out);

}  // namespace quarling
