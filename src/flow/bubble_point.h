#pragma once
// Bubble-point tracking.
//
// REPRS 0: the bubble point of a block moves to the pressure at which its oil
// would hold its own solution gas and the free gas of the block dissolved in
// it; SG is not changed.
//
// REPRS 2: the free gas of a block with undersaturated oil re-dissolves as far
// as the oil takes it, conserving the block's stock-tank oil, water and gas.
// Dissolving gas shrinks the fluids, so the block's fluids fill its pore
// volume at a relaxed pressure P1, not at P; the block keeps P and records in
// VOID the volume PV * CT * (P - P1) that the next pressure solve gives back.
#include <cstdint>

#include "flow/block_fluid.h"
#include "state/block_state.h"
#include "state/flow_state.h"
#include "state/flow_work_state.h"
#include "state/grid_state.h"
#include "state/table_state.h"

namespace quarling {

// PBOT of block (I, J, K) from the oil and gas tables of its PVT region at
// min(P, PBOT); SG is not changed.
void UpdateBubblePoint(const TableState& tables, BlockState& blocks, int32_t i, int32_t j,
                       int32_t k);
// The same through the block's bubble-point record (none: nullptr).
void UpdateBubblePoint(FluidRecordState* records, const TableState& tables, BlockState& blocks,
                       int32_t i, int32_t j, int32_t k);

// Every block (independent: on the worker threads).
void UpdateAllBubblePoints(const GridState& grid, const TableState& tables, BlockState& blocks);
// The same through the records of `work`.
void UpdateAllBubblePoints(const GridState& grid, const TableState& tables, BlockState& blocks,
                           FlowWorkState* work);

// The flash of one block at pressure P (REPRS 2). On success PBOT, SO, SG,
// BOBLOCK, CT and VOID of the block are set; SW and P stay. False (the block
// unchanged, VOID 0) when the block is skipped or no relaxed pressure lies
// within 1E5 psi of P.
bool RedissolveBlockGas(const TableState& tables, const GridState& grid, BlockState& blocks,
                        FlowState& flow, int32_t i, int32_t j, int32_t k);

// REPRS 2 at acceptance: VOID = 0 everywhere, then every block with pore
// volume (independent of the others): a block below its bubble point takes
// PBOT = P; a block with oil, free gas and P above PBOT is flashed. Returns the
// volume sums of the fluids in place of every block after the flash, added I
// outermost, then J, then K.
VolumeSums RedissolveAllBlocks(const GridState& grid, const TableState& tables,
                               BlockState& blocks, FlowState& flow);
// The same on the worker threads, the shares of the sums kept in `work` and
// added in the order above.
VolumeSums RedissolveAllBlocks(const GridState& grid, const TableState& tables,
                               BlockState& blocks, FlowState& flow, FlowWorkState* work);

}  // namespace quarling
