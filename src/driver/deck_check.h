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

#include <memory>
#include <string>
#include <vector>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// The errors a reading of the deck met, each "LINE n: text" with the deck
// line last read when the error was counted (a reading error names its own).
using DeckErrors = std::vector<std::string>;

// Reads the recurrent-data groups that follow in `deck`, each with its well
// update group, as the time-step loop would read them when their times fall
// due, without a time step: after a group the schedule moves to its last
// change time, and the scan ends at the end of the deck, at TMAX, or at the
// first reading error (the records after it cannot be placed). Messages go
// to `listing` only. Returns the number of groups read.
int32_t ReadRemainingGroups(DeckReader& deck, Listing& listing, ReservoirState& state);

// --check: reads the whole deck named `deck_name` (run head, input sections,
// every recurrent-data group) as a run would, printing nothing to a listing
// and writing no file; prints every reading error and fatal input error with
// its deck line and a one-line verdict on `console`. Returns 0 when the deck
// has none, 1 otherwise.
int CheckWholeDeck(const std::string& deck_name, std::ostream& console);

// Before step 1 of a run: the same reading of the rest of the deck (the file
// `deck_name`, from the line after `lines_read`) on a copy of `state`. Every
// error it meets is printed on `console`; the listing is not touched. Returns
// the number of errors.
int32_t ScanRestOfDeck(const std::string& deck_name, int64_t lines_read,
                       const ReservoirState& state, std::ostream& console);

}  // namespace quarling
