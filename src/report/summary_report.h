#pragma once
// The summary report and the initial-arrays report.
#include <cstdint>

#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// stepArgument is the number of the step just completed plus one; 1 selects
// the initial-arrays report (all distributions, no figures page, no character
// maps), any other value the summary report:
//   - the largest changes of P, SO, SW, SG against POLD, SOOLD, SWOLD, SGOLD;
//   - the banner and the field figures (ETI, stepArgument - 1, DELT, average
//     pressures, largest changes, the six material balances, rates,
//     cumulatives and ratios of the field balances; the producing GOR is held
//     in MCF/STB and printed in SCF/STB);
//   - the aquifer lines per rock region (PrintAquiferSummary);
//   - on a new page the distributions selected by MapCodes (0 none, 1 the
//     numbers, anything else the numbers and the character map): pressure
//     (with the datum-corrected pressure when DATUMGRAD > 0), SO, SW, SG,
//     PBOT, and the cumulative aquifer influx AQCUMSTB when AQMODEL > 0;
//   - the closing line.
// The caller prints the page title box before a periodic report.
void PrintSummaryReport(Listing& listing, ReservoirState& state, int32_t stepArgument,
                        SummaryReportMemory& memory);
// The run's own memory: state.SummaryMemory.
void PrintSummaryReport(Listing& listing, ReservoirState& state, int32_t stepArgument);

}  // namespace quarling
