#pragma once
// The aquifer lines of the summary report.
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// For each rock region R = 1..NROCK, whether or not the region has an aquifer:
//
//    AQUIFER MODEL FOR ROCK REGION   R:
//    AQUIFER INFLUX RATE (STB/D) =fix(9,1)   CUM. AQUIFER INFLUX (STB)    =exp(10,4)
//   (two empty lines)
//
// with the region's influx rate of the last step (AQREGRATE, STB/D) and its
// cumulative influx (AQREGCUM, STB); both are 0 in a run without aquifer and
// negative for influx into the reservoir.
void PrintAquiferSummary(Listing& listing, const ReservoirState& state);

}  // namespace quarling
