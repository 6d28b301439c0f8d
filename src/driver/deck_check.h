#pragma once
// Runs on a deck held in any text stream, with the listing going to any text
// stream: the same sequence as a run of the program once its deck and listing
// are open, without the console dialogue and the two files.
//
// CheckDeck reads the deck without running it: the start-up listing, the run
// head, the input sections and the first recurrent-data group with its well
// update group, exactly as a run reads them, then the end-of-run sequence; no
// time step is taken. A restart run stops before its first group, since its
// state would come from a restart record. RunDeckText is the whole run: the
// time-step loop too (restart records read and written as the run head says).
//
// Both serve to exercise the input path and the restart reader on arbitrary
// input in memory (fuzzing) and to check a deck quickly. The restart files
// named by a deck with IREOPT of 0 or more are opened by the run head as in
// a real run.
#include <istream>
#include <ostream>

namespace quarling {

// Returns the exit status the run would have so far: 0 when the deck was read
// through its first recurrent-data group (or ended at the first line of it)
// without fatal errors, 1 otherwise. Console messages go to console.
int CheckDeck(std::istream& deck_text, std::ostream& listing_text, std::ostream& console);

// Returns the run's exit status (0 normal end, 1 otherwise).
int RunDeckText(std::istream& deck_text, std::ostream& listing_text, std::ostream& console);

}  // namespace quarling
