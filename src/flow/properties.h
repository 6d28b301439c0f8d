#pragma once
// The property update after the saturation stages of a step: pore volumes,
// formation volume factors and total compressibilities move to the new
// pressures, and the volume sums of the fluids in place are rebuilt.
#include "deck/listing.h"
#include "flow/block_fluid.h"
#include "state/block_state.h"
#include "state/flow_state.h"
#include "state/grid_state.h"
#include "state/table_state.h"

namespace quarling {

// For every block (I outermost, then J, then K): PV = PV * (1 + CR(POLD) *
// (P - POLD)); BOBLOCK, BWBLOCK, BGBLOCK and CT at P. Returns the volume sums
// of the blocks at the new level. With `dump`, the compressibility debug line
// of every block (CR, CO, RSO, CW, RSW, CG) goes there.
VolumeSums UpdateProperties(const TableState& tables, const BlockState& blocks, GridState& grid,
                            FlowState& flow, Listing* dump);
// The same, the blocks updated on the worker threads (without `dump`) with
// their shares kept in `work` and summed in the order above.
VolumeSums UpdateProperties(const TableState& tables, const BlockState& blocks, GridState& grid,
                            FlowState& flow, Listing* dump, FlowWorkState* work);

}  // namespace quarling
