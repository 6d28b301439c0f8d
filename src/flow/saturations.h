#pragma once
// The explicit saturation update of a time step, its stage weighting in the
// stabilised formulation, and the gas disappearance rule of an accepted step.
#include <cstdint>

#include "deck/listing.h"
#include "state/aquifer_state.h"
#include "state/block_state.h"
#include "state/flow_state.h"
#include "state/flow_work_state.h"
#include "state/grid_state.h"
#include "state/table_state.h"
#include "state/well_state.h"

namespace quarling {

// What the explicit update reads besides the block state.
struct ExplicitUpdateInputs {
  const GridState& grid;        // extent; PV at the old pressure
  const TableState& tables;     // PVT regions and tables
  const FlowState& flow;        // face conductances, gravity terms, old-level BOBLOCK, BWBLOCK, BGBLOCK
  const WellState& wells;       // QOBLOCK, QWBLOCK, QGBLOCK (production positive)
  const AquiferState& aquifer;  // AQRATE (negative into the reservoir)
  float delt;                   // step size, days
};

// New SO, SW, SG of every block (K outermost, then J, then I) from the oil and
// water balances at the new pressures: the old-level volumes plus the flows,
// gravity terms and sources over the step, divided by the new pore volume. A
// block without pore volume keeps its saturations. Returns the total pore
// volume at the new pressures. With `dump`, the density and saturation lines
// of every block go there.
float UpdateSaturations(const ExplicitUpdateInputs& in, BlockState& blocks, Listing* dump);
// The same, the blocks updated on the worker threads (without `dump`) with
// their pore volumes kept in `work` and summed in the order above.
float UpdateSaturations(const ExplicitUpdateInputs& in, BlockState& blocks, Listing* dump,
                        FlowWorkState* work);

// Stage weights W(k, n) of the stabilised formulation: the weight of stage k
// when a step has n stages (0 for k > n); the last stage always has weight 1.
float StageWeight(int32_t k, int32_t n);

// SO = SOOLD + weight * (SO - SOOLD), and the same for SW and SG, for every
// block; right after its weighting each block's bubble point is updated when
// REPRS is 0. The blocks are independent (on the worker threads).
void WeightStage(const GridState& grid, const TableState& tables, float weight, BlockState& blocks);
// The same with the bubble points through the records of `work`.
void WeightStage(const GridState& grid, const TableState& tables, float weight, BlockState& blocks,
                 FlowWorkState* work);

// After an accepted step, for every block (independent, on the worker
// threads: the neighbours' SGOLD is only read): SG = 0 and SO = 1 - SW
// in a block with oil whose pressure did not rise and is not below its bubble
// point, and whose existing neighbours all had SGOLD of at most 0.0001.
void ApplyGasDisappearance(const GridState& grid, BlockState& blocks);

}  // namespace quarling
