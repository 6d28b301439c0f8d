#include "flow/bubble_point.h"

#include "flow/block_fluid.h"
#include "flow/block_order.h"
#include "state/lookup.h"

namespace quarling {

void UpdateBubblePoint(const TableState& t, BlockState& b, int32_t i, int32_t j, int32_t k) {
  const int32_t r = t.IPVT(i, j, k);
  const float p = b.P(i, j, k);
  const float pb = b.PBOT(i, j, k);
  const float pt = p < pb ? p : pb;
  const float bot = LinearLookup(r, t.POT, t.BO, t.NOIL(r), pt);
  const float rst = LinearLookup(r, t.POT, t.RSO, t.NOIL(r), pt);
  const float bgt = LinearLookup(r, t.PGT, t.BG, t.NGAS(r), pt);
  float drs = 0.0f;
  const float so = b.SO(i, j, k);
  // The solution gas-oil ratio the block's free gas would add if dissolved.
  if (so > 0.0f) drs = QuotientOrZero(b.SG(i, j, k) * bot, bgt * so);
  b.PBOT(i, j, k) = LinearLookup(r, t.RSO, t.POT, t.NOIL(r), rst + drs);
}

void UpdateAllBubblePoints(const GridState& grid, const TableState& tables, BlockState& blocks) {
  ForBlocksIJK(grid,
               [&](int32_t i, int32_t j, int32_t k) { UpdateBubblePoint(tables, blocks, i, j, k); });
}

}  // namespace quarling
