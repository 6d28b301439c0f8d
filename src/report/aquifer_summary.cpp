#include "report/aquifer_summary.h"

#include <algorithm>

namespace quarling {

// Prints one group of lines per rock region from the state; the clamp stops the loop at
// MaxRockRegions and makes a negative NROCK print nothing.
void PrintAquiferSummary(Listing& L, const ReservoirState& s) {
  const int32_t regions = std::clamp<int32_t>(s.NROCK, 0, MaxRockRegions);
  for (int32_t r = 1; r <= regions; ++r) {
    L.sp(1).text("AQUIFER MODEL FOR ROCK REGION ").integer(r, 3).text(":").nl();
    L.sp(1).text("AQUIFER INFLUX RATE (STB/D) =").fix(s.AQREGRATE(r), 9, 1).sp(3);
    L.text("CUM. AQUIFER INFLUX (STB)    =").exp(s.AQREGCUM(r), 10, 4).nl().nl().end();
  }
}

}  // namespace quarling
