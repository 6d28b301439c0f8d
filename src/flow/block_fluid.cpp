/*
 * Turns table properties at a block's pressure into volume factors, solution ratios and
 * compressibilities. One overload reads the tables directly; the other assembles the same set from
 * the block's record and also passes it on to the face records. Both end in the same conversion,
 * so the compressibilities are formed alike.
 */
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
  // Gas leaving solution as pressure falls adds volume, hence the ratio term. With bo 1.25, dbodp
  // 0.0001, bg 0.005 and drsodp 0.1, co is 0.0004 / 1.25 = 0.00032.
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
                              int32_t k, NewLevelRecord& level, FluidRecordState* records) {
  const PvtTables tables(t, PressureSearch::Sorted);
  const int32_t e = BlockArray::Index(i, j, k);
  const float p = b.P.data[e];
  const float pbot = b.PBOT.data[e];
  const int32_t r = t.IPVT.data[e];
  // Only PBOT is compared here, so the caller must already have filled the record for this P and
  // region through ReadNewLevel.
  RecordedOil(level, tables, p, r, pbot);
  Fluid pvt;
  pvt.bo = level.bo, pvt.rso = level.rso, pvt.muo = level.muo;
  pvt.dbodp = level.dbodp, pvt.drsodp = level.drsodp;
  pvt.bw = level.bw, pvt.rsw = level.rsw, pvt.muw = level.muw;
  pvt.dbwdp = level.dbwdp, pvt.drswdp = level.drswdp;
  pvt.bg = level.bg, pvt.mug = level.mug, pvt.dbgdp = level.dbgdp;
  pvt.cr = level.cr_p;
  RecordFaceFluid(records, e, r, p, pbot, pvt);
  return BlockFluidFrom(pvt);
}

}  // namespace quarling
