#pragma once
// The empirical data tables section: region counts and distributions, the rock
// tables, and per PVT region the bubble-point parameters (block bubble points
// PBOT, PBOTOLD), undersaturated slopes, oil, water and gas tables (the gas
// table read or generated), rock compressibility, densities, the derived slope
// tables and the compressibility checks. Echoes everything to the listing and
// counts its messages in FatalErrorCount and WarningCount.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

void ReadTableSection(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
