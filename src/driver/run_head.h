#pragma once
// Start-up listing and the run head of the deck: banner, title box, capacity
// report, page title box, restart options with their schedule, post-plot
// options.
#include <cstdio>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/run_files.h"
#include "state/state.h"

namespace quarling {

void PrintBanner(Listing& listing);
// The run title box; with new_page it starts a new page (the page title box
// printed before well reports and periodic summary reports).
void PrintTitleBox(Listing& listing, const DriverState& state, bool new_page);
// The compiled capacities, with the region counts NROCK and NPVT as they
// stand before the table section reads the deck's.
void PrintCapacityReport(Listing& listing, const TableState& tables);

// Reads the title card into RunTitle.
void ReadRunTitle(DeckReader& deck, DriverState& state);

// The run head after the capacity report: the comment card, the restart
// options with their banner, codes, names and schedule, the restart files
// and the post-plot options. Opens file 25 when IREOPT is 0 or more and file
// 24 in a restart run; returns false (after reporting the reason on the
// listing and the console) when a restart name is refused (another file of
// the run, or input and output the same file in a restart run) or a restart
// file cannot be opened. Nothing is opened or created for a refused name.
bool ReadRunHead(DeckReader& deck, Listing& listing, ReservoirState& state, RunFiles& files,
                 std::ostream& console);

// IREOPT of 1 or more: the state comes from a restart record.
inline bool IsRestartRun(const ReservoirState& state) { return state.IREOPT >= 1; }
// IREOPT of 0 or more: restart records 4 to 7 are read and file 25 opened.
inline bool UsesRestartFiles(const ReservoirState& state) { return state.IREOPT >= 0; }

}  // namespace quarling
