/*
 * Brings the blocks to their new pressure: pore volume, volume factors and total compressibility
 * are stored, and the fluids in place are summed. Each block reads its record, evaluates its fluid
 * from it and returns its shares. Pore volume is updated in place from POLD to P, so a second pass
 * over the same pressures would apply the change twice.
 */
#include "flow/properties.h"

#include "flow/block_order.h"
#include "flow/debug_line.h"

namespace quarling {

namespace {

// The new level of block (i, j, k): its pore volume, volume factors and
// total compressibility; returns its shares of the volume sums.
VolumeTerms UpdateBlockProperties(const TableState& t, const PvtTables& pvt,
                                  FluidRecordState* records, const BlockState& b, GridState& g,
                                  FlowState& f, int32_t i, int32_t j, int32_t k, Listing* dump) {
  const int32_t e = BlockArray::Index(i, j, k);
  // Backs the reference below when there are no synchronised records, so it must live as long as
  // that reference.
  NewLevelRecord local;
  NewLevelRecord& level =
      ReadNewLevel(pvt, records, e, t.IPVT.data[e], b.P.data[e], b.POLD.data[e], local);
  const float cr_old = level.cr_old;
  const BlockFluid fluid = EvaluateBlockFluid(t, b, i, j, k, level, records);
  // Uses the compressibility at POLD: a pore volume of 1000 with 4E-6 and a 50 psi drop becomes
  // 999.8. The volume shares below need this new value.
  g.PV(i, j, k) = g.PV(i, j, k) * (1.0f + cr_old * (b.P(i, j, k) - b.POLD(i, j, k)));
  f.BOBLOCK(i, j, k) = fluid.bo;
  f.BWBLOCK(i, j, k) = fluid.bw;
  f.BGBLOCK(i, j, k) = fluid.bg;
  const VolumeTerms terms =
      VolumeTermsOf(g.PV(i, j, k), b.SO(i, j, k), b.SW(i, j, k), b.SG(i, j, k), fluid);
  f.CT(i, j, k) = TotalCompressibility(b, i, j, k, fluid);
  if (dump != nullptr) {
    PrintDebugLine(*dump, i, j, k, {fluid.cr, fluid.co, fluid.rso, fluid.cw, fluid.rsw, fluid.cg});
  }
  return terms;
}

}  // namespace

VolumeSums UpdateProperties(const TableState& t, const BlockState& b, GridState& g, FlowState& f,
                            Listing* dump) {
  return UpdateProperties(t, b, g, f, dump, nullptr);
}

VolumeSums UpdateProperties(const TableState& t, const BlockState& b, GridState& g, FlowState& f,
                            Listing* dump, FlowWorkState* work) {
  const PvtTables pvt(t, PressureSearch::Sorted);
  FluidRecordState* records = SyncedRecords(t, work != nullptr ? &work->Records : nullptr);
  VolumeSums sums;
  // A dump forces the serial loop, since its lines must come out in block order.
  if (dump != nullptr || work == nullptr) {
    ForBlocksIJK(g, [&](int32_t i, int32_t j, int32_t k) {
      AddVolumeTerms(sums, UpdateBlockProperties(t, pvt, records, b, g, f, i, j, k, dump));
    });
    return sums;
  }
  // The blocks are independent; their shares are added in the order above.
  VolumeTermArray& terms = work->VolumeTerms;
  ParallelForBlocks(g, [&](int32_t i, int32_t j, int32_t k) {
    terms(i, j, k) = UpdateBlockProperties(t, pvt, records, b, g, f, i, j, k, nullptr);
  });
  // Float sums depend on the order of addition, so the shares are added serially to match the
  // other path.
  ForBlocksIJK(g, [&](int32_t i, int32_t j, int32_t k) { AddVolumeTerms(sums, terms(i, j, k)); });
  return sums;
}

}  // namespace quarling
