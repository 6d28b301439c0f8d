#include "flow/block_fluid.h"

namespace quarling {

namespace {

// The block's fluid from the properties at its pressure.
BlockFluid BlockFluidFrom(const Fluid& pvt) {
  BlockFluid f;
  f.bo = pvt.bo;
  f.bw = pvt.bw;
  f.bg = pvt.bg;
  f.rso = pvt.rso;
  f.rsw = pvt.rsw;
  f.co = -DivideOrZero(pvt.dbodp - f.bg * pvt.drsodp, f.bo);
  f.cw = -DivideOrZero(pvt.dbwdp - f.bg * pvt.drswdp, f.bw);
  f.cg = -DivideOrZero(pvt.dbgdp, f.bg);
  f.cr = pvt.cr;
  return f;
}

}  // namespace

BlockFluid EvaluateBlockFluid(const TableState& t, const BlockState& b, int32_t i, int32_t j,
                              int32_t k) {
  using F = FluidPart;
  const Fluid pvt = PvtTables(t, PressureSearch::Sorted).at<F::Volumes | F::Ratios | F::Slopes | F::RockCr>(
      b.P(i, j, k), t.IPVT(i, j, k), b.PBOT(i, j, k));
  return BlockFluidFrom(pvt);
}

BlockFluid EvaluateBlockFluid(const TableState& t, const BlockState& b, int32_t i, int32_t j,
                              int32_t k, NewLevelRecord& level) {
  using F = FluidPart;
  const PvtTables tables(t, PressureSearch::Sorted);
  const float p = b.P(i, j, k);
  const int32_t r = t.IPVT(i, j, k);
  Fluid pvt = tables.at<F::Ratios | F::Slopes | F::RockCr>(p, r, b.PBOT(i, j, k));
  pvt.bo = RecordedBo(level, tables, p, r, b.PBOT(i, j, k));
  pvt.bw = level.bw;
  pvt.bg = level.bg;
  level.cr_p = pvt.cr;
  level.has |= NewLevelRecord::kHasCrAtP;
  return BlockFluidFrom(pvt);
}

}  // namespace quarling
