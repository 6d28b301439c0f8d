#pragma once
// Reading a deck without running it: the start-up listing, the run head, the
// input sections and the first recurrent-data group with its well update
// group, read exactly as a run reads them, from any text stream into any
// listing stream, and then the end-of-run sequence. No time step is taken.
//
// Used to exercise the whole input path on arbitrary decks in memory (fuzzing)
// and to check a deck quickly. The restart files named by a deck with IREOPT
// of 0 or more are opened by the run head as in a real run; a restart run
// stops before its first group, since its state would come from a restart
// record.
#include <istream>
#include <ostream>

namespace quarling {

// Returns the exit status the run would have so far: 0 when the deck was read
// through its first recurrent-data group (or ended at the first line of it)
// without fatal errors, 1 otherwise. Console messages go to console.
int CheckDeck(std::istream& deck_text, std::ostream& listing_text, std::ostream& console);

}  // namespace quarling
