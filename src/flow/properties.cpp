#include "flow/properties.h"

#include "flow/block_order.h"
#include "flow/debug_line.h"

namespace quarling {

VolumeSums UpdateProperties(const TableState& t, const BlockState& b, GridState& g, FlowState& f,
                            Listing* dump) {
  const PvtTables pvt(t);
  VolumeSums sums;
  ForBlocksIJK(g, [&](int32_t i, int32_t j, int32_t k) {
    const float cr_old = RockCompressibility(pvt, t.IPVT(i, j, k), b.POLD(i, j, k));
    const BlockFluid fluid = EvaluateBlockFluid(t, b, i, j, k);
    g.PV(i, j, k) = g.PV(i, j, k) * (1.0f + cr_old * (b.P(i, j, k) - b.POLD(i, j, k)));
    f.BOBLOCK(i, j, k) = fluid.bo;
    f.BWBLOCK(i, j, k) = fluid.bw;
    f.BGBLOCK(i, j, k) = fluid.bg;
    AccumulateVolumes(sums, g.PV(i, j, k), b.SO(i, j, k), b.SW(i, j, k), b.SG(i, j, k), fluid);
    f.CT(i, j, k) = TotalCompressibility(b, i, j, k, fluid);
    if (dump != nullptr) {
      PrintDebugLine(*dump, i, j, k, {fluid.cr, fluid.co, fluid.rso, fluid.cw, fluid.rsw, fluid.cg});
    }
  });
  return sums;
}

}  // namespace quarling
