#include "flow/bubble_point.h"

#include "flow/block_order.h"
#include "state/divide.h"
#include "state/fluid.h"

namespace quarling {

void UpdateBubblePoint(const TableState& t, BlockState& b, int32_t i, int32_t j, int32_t k) {
  const int32_t r = t.IPVT(i, j, k);
  const float p = b.P(i, j, k);
  const float pb = b.PBOT(i, j, k);
  const float pt = p < pb ? p : pb;
  const PvtTables pvt(t);
  const Fluid at_pt = pvt.atSaturated<FluidPart::Bo | FluidPart::Rso | FluidPart::Bg>(pt, r);
  float drs = 0.0f;
  const float so = b.SO(i, j, k);
  // The solution gas-oil ratio the block's free gas would add if dissolved.
  if (so > 0.0f) drs = DivideOrZero(b.SG(i, j, k) * at_pt.bo, at_pt.bg * so);
  b.PBOT(i, j, k) = pvt.bubblePoint(at_pt.rso + drs, r);
}

void UpdateAllBubblePoints(const GridState& grid, const TableState& tables, BlockState& blocks) {
  ForBlocksIJK(grid,
               [&](int32_t i, int32_t j, int32_t k) { UpdateBubblePoint(tables, blocks, i, j, k); });
}

}  // namespace quarling
