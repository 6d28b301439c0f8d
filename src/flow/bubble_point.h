#pragma once
// Bubble-point tracking: the bubble point of a block moves to the pressure
// at which its oil would hold its own solution gas and the free gas of the
// block dissolved in it. Called only when REPRS is 0.
#include <cstdint>

#include "state/block_state.h"
#include "state/grid_state.h"
#include "state/table_state.h"

namespace quarling {

// PBOT of block (I, J, K) from the oil and gas tables of its PVT region at
// min(P, PBOT); SG is not changed.
void UpdateBubblePoint(const TableState& tables, BlockState& blocks, int32_t i, int32_t j,
                       int32_t k);

// Every block, I outermost, then J, then K.
void UpdateAllBubblePoints(const GridState& grid, const TableState& tables, BlockState& blocks);

}  // namespace quarling
