/*
 * Rebuilds the lookup record for all MaxRegions slots, whatever NROCK and NPVT hold.
 */
#include "state/table_order.h"

#include "state/lookup.h"

namespace quarling {

void RecordTableOrder(TableState& t) {
  TableOrder& o = t.Order;
  for (int32_t r = 1; r <= MaxRegions; ++r) {
    o.SATGUIDE(r) = BuildTableGuide(t.SAT, r, t.NSAT(r));
    o.RSO(r) = OrderedEntries(t.RSO, r);
    // SWR 0.2 looks KROW up at 0.8.
    o.KROCW(r) = LinearLookup(r, t.SAT, t.KROW, t.NSAT(r), 1.0f - t.SWR(r));
  }
  o.recorded = 1;
}

}  // namespace quarling
