/*
 * Builds a region's table view for callers holding only its number.
 */
#include "state/relperm.h"

namespace quarling {

float ThreePhaseOilRelPerm(const TableState& t, int32_t r, float so, float sw) {
  // Null: no curve values held, so none are reused.
  return ThreePhaseOilRelPerm(SaturationTables(t, r), so, sw, nullptr);
}

}  // namespace quarling
