#pragma once
// Per-step reports of the driver: well bookkeeping and the well report, the
// summary-report schedule, the time-step summary line and the step history.
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Shared by the well report and the summary report: N reports every N steps
// without a time list (counter already increased for this step), and at every
// change time. Without a time list the counter is reset when the report is due.
bool ReportDue(const StepState& step, int32_t every, int32_t& counter);

// Per-layer cumulatives of every active well at every step, and the well report
// when it is due. Runs before ETI is advanced.
void WellBookkeeping(Listing& listing, ReservoirState& s);

// The periodic summary report when due: page title box, then the report with
// NSTEP + 1 as its step argument. True when the report was printed.
bool SummaryReportDue(Listing& listing, ReservoirState& s);

// The time-step summary line (with its heading on a new page whenever other
// output came between) and the step's history entry.
void StepSummaryLine(Listing& listing, StepState& step);

}  // namespace quarling
