#pragma once
// The total run summary printed at the end of a run.
#include <cstdint>

#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Prints the title page with RunTitle, the total run summary table (one line
// per step history entry 1..HistoryLength, no page breaks), and one
// line-printer plot against time for each of the fifteen PlotCodes that is 1
// or more, in this order: oil, gas and water production rate, producing GOR
// and WOR, gas and water injection rate, average reservoir pressure, aquifer
// influx rate and cumulative influx, cumulative oil, gas and water
// production, cumulative gas and water injection. A production plot whose
// largest value is 0, an injection plot whose smallest value is 0 and an
// aquifer plot with an empty range are skipped; with no history entry there
// is nothing to plot.
//
// Each plot has HistoryLength lines times PlotLinesPerStep intervals when
// PlotLinesPerStep > 0, otherwise 50, 100, 150, 200 or 250 intervals for up to
// 50, 100, 250, 400 or more entries.
void PrintRunSummary(Listing& listing, const ReservoirState& state);

// The number of plot intervals for a history of `entries` steps.
int32_t RunSummaryPlotIntervals(int32_t entries, int32_t plotLinesPerStep);

}  // namespace quarling
