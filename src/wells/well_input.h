#pragma once
// Well update groups: the well table and the well update page.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Reads one well update group from the current position of the deck, stores
// its new-well definitions and rate changes in the well table, raises NWELLMAX
// to the highest new well number, and prints the well update page.
//
// A group whose counts NNEW and NCHG are both 0 consumes only its comment card
// and count record and prints nothing.
//
// A card that would place a well outside the well table or the grid (well
// number outside 1..MaxWells, a rate or back-pressure card number outside
// 0..MaxWells, I or J outside the grid, completed layers outside 1..NZ, a
// negative layer count, a rate change for a slot that was never defined, a
// negative NNEW or NCHG) is reported as a fatal input error and not stored;
// the rest of the group is still read so the deck stays in step. The caller
// ends the run when FatalErrorCount has grown. A completed layer of a new
// well in a block without pore volume is stored, with a warning.
//
// Reads NX, NY, NZ and PV; writes the well table members of WellState and NWELLMAX.
void ReadWellUpdate(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
