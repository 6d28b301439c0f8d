#include "flow/saturations.h"

#include "flow/block_fluid.h"
#include "flow/block_order.h"
#include "flow/bubble_point.h"
#include "flow/debug_line.h"
#include "state/divide.h"
#include "state/fluid.h"

namespace quarling {

namespace {

// W(k, n) by rows n = 1..7.
constexpr float kStageWeights[7][7] = {
    {1.0f},
    {0.1315789f, 1.0f},
    {0.03937504f, 0.1562574f, 1.0f},
    {0.01666967f, 0.05319914f, 0.1649183f, 1.0f},
    {0.008548779f, 0.02439484f, 0.05960527f, 0.1689312f, 1.0f},
    {0.004951595f, 0.0131954f, 0.02859375f, 0.06308716f, 0.1711121f, 1.0f},
    {0.003119874f, 0.007938293f, 0.01599814f, 0.03112642f, 0.06518731f, 0.1724276f, 1.0f},
};

// The oil and water flows into a block from its six neighbours (a neighbour
// outside the grid adds nothing).
struct BlockFlows {
  float oil, water;
};

BlockFlows FlowsInto(const ExplicitUpdateInputs& in, const BlockArray& P, int32_t i, int32_t j,
                     int32_t k) {
  const GridState& g = in.grid;
  const FlowState& f = in.flow;
  const float p = P(i, j, k);
  const float dpw = i > 1 ? P(i - 1, j, k) - p : 0.0f;
  const float dpe = i < g.NX ? P(i + 1, j, k) - p : 0.0f;
  const float dps = j > 1 ? P(i, j - 1, k) - p : 0.0f;
  const float dpn = j < g.NY ? P(i, j + 1, k) - p : 0.0f;
  const float dpt = k > 1 ? P(i, j, k - 1) - p : 0.0f;
  const float dpb = k < g.NZ ? P(i, j, k + 1) - p : 0.0f;
  const float fo = f.TMOW(i, j, k) * dpw + f.TMOE(i, j, k) * dpe + f.TMOS(i, j, k) * dps +
                   f.TMON(i, j, k) * dpn + f.TMOT(i, j, k) * dpt + f.TMOB(i, j, k) * dpb;
  const float fw = f.TMWW(i, j, k) * dpw + f.TMWE(i, j, k) * dpe + f.TMWS(i, j, k) * dps +
                   f.TMWN(i, j, k) * dpn + f.TMWT(i, j, k) * dpt + f.TMWB(i, j, k) * dpb;
  return {fo, fw};
}

// The fluid of a block at its new pressure: volume factors and new pore volume.
struct NewLevel {
  float bo, bw, bg, vp;
};

// The density and saturation lines of one block, before its update.
void PrintBlockDump(Listing& L, const ExplicitUpdateInputs& in, const BlockState& b, int32_t i,
                    int32_t j, int32_t k, NewLevel n, BlockFlows flows) {
  const float pv = in.grid.PV(i, j, k);
  const FlowState& f = in.flow;
  const WellState& w = in.wells;
  L.nl().nl().end();
  PrintDebugLine(L, i, j, k, {b.P(i, j, k), b.SO(i, j, k), b.SOOLD(i, j, k), b.SW(i, j, k),
                              b.SWOLD(i, j, k), b.SG(i, j, k), b.SGOLD(i, j, k), n.vp});
  PrintDebugLine(L, i, j, k, {f.GRAVO(i, j, k), w.QOBLOCK(i, j, k), f.GRAVW(i, j, k),
                              w.QWBLOCK(i, j, k)});
  PrintDebugLine(L, i, j, k, {flows.oil, flows.water, in.delt});
  const float oil_now = DivideOrZero(pv * b.SO(i, j, k), n.bo);
  const float oil_old = DivideOrZero(pv * b.SOOLD(i, j, k), f.BOBLOCK(i, j, k));
  PrintDebugLine(L, i, j, k, {oil_now, oil_old, oil_now - oil_old});
  const float water_now = DivideOrZero(pv * b.SW(i, j, k), n.bw);
  const float water_old = DivideOrZero(pv * b.SWOLD(i, j, k), f.BWBLOCK(i, j, k));
  PrintDebugLine(L, i, j, k, {water_now, water_old, water_now - water_old});
  const float gas_now = DivideOrZero(pv * b.SG(i, j, k), n.bg);
  const float gas_old = DivideOrZero(pv * b.SGOLD(i, j, k), f.BGBLOCK(i, j, k));
  PrintDebugLine(L, i, j, k, {gas_now, gas_old, gas_now - gas_old, f.GRAVG(i, j, k),
                              w.QGBLOCK(i, j, k)});
}

// SW, then SO and SG, of one block with pore volume (vp not 0).
void UpdateBlock(const ExplicitUpdateInputs& in, BlockState& b, int32_t i, int32_t j, int32_t k,
                 NewLevel n, BlockFlows flows) {
  const float pv = in.grid.PV(i, j, k);
  const FlowState& f = in.flow;
  const WellState& w = in.wells;
  const float water_in = DivideOrZero(pv * b.SWOLD(i, j, k), f.BWBLOCK(i, j, k)) +
                         (f.GRAVW(i, j, k) - (w.QWBLOCK(i, j, k) + in.aquifer.AQRATE(i, j, k)) +
                          flows.water) * in.delt;
  float sw = water_in * n.bw / n.vp;
  if (sw > 1.0f) {
    b.SW(i, j, k) = 1.0f;
    b.SG(i, j, k) = 0.0f;
    b.SO(i, j, k) = 0.0f;
    return;
  }
  const float oil_in = DivideOrZero(pv * b.SOOLD(i, j, k), f.BOBLOCK(i, j, k)) +
                       (f.GRAVO(i, j, k) - w.QOBLOCK(i, j, k) + flows.oil) * in.delt;
  float so = oil_in * n.bo / n.vp;
  float sg = 1.0f - (so + sw);
  if (sg <= 0.0f) {
    sg = 0.0f;
    so = 1.0f - sw;
  }
  b.SW(i, j, k) = sw;
  b.SO(i, j, k) = so;
  b.SG(i, j, k) = sg;
}

// The new level of block (i, j, k) and its update (none without pore
// volume), with its dump lines first when `dump` is given. Returns the new
// pore volume.
float UpdateBlockAtNewLevel(const ExplicitUpdateInputs& in, const PvtTables& pvt,
                            FluidRecordState* records, BlockState& b, int32_t i, int32_t j,
                            int32_t k, Listing* dump) {
  const int32_t e = BlockArray::Index(i, j, k);
  const int32_t r = in.tables.IPVT.data[e];
  const float p = b.P.data[e];
  const float pold = b.POLD.data[e];
  NewLevelRecord local;
  NewLevelRecord& level = ReadNewLevel(pvt, records, e, r, p, pold, local);
  const float cr = level.cr_old;
  NewLevel n;
  n.bo = RecordedOil(level, pvt, p, r, b.PBOT.data[e]).bo;
  n.bw = level.bw;
  n.bg = level.bg;
  n.vp = in.grid.PV(i, j, k) * (1.0f + cr * (p - pold));
  const BlockFlows flows = FlowsInto(in, b.P, i, j, k);
  if (dump != nullptr) PrintBlockDump(*dump, in, b, i, j, k, n, flows);
  if (n.vp != 0.0f) UpdateBlock(in, b, i, j, k, n, flows);
  return n.vp;
}

}  // namespace

float UpdateSaturations(const ExplicitUpdateInputs& inputs, BlockState& b, Listing* dump) {
  return UpdateSaturations(inputs, b, dump, nullptr);
}

float UpdateSaturations(const ExplicitUpdateInputs& inputs, BlockState& b, Listing* dump,
                        FlowWorkState* work) {
  // A copy of its own: no store to a block array can change what it holds.
  const ExplicitUpdateInputs in = inputs;
  const PvtTables pvt(in.tables, PressureSearch::Sorted);
  FluidRecordState* records = SyncedRecords(in.tables, work != nullptr ? &work->Records : nullptr);
  float total_pore_volume = 0.0f;
  if (dump != nullptr || work == nullptr || WorkerThreads() == 1) {
    ForBlocksKJI(in.grid, [&](int32_t i, int32_t j, int32_t k) {
      total_pore_volume += UpdateBlockAtNewLevel(in, pvt, records, b, i, j, k, dump);
    });
    return total_pore_volume;
  }
  // A block reads its neighbours' pressures only, which no block writes.
  BlockArray& vp = work->PoreVolumeTerms;
  ParallelForBlocks(in.grid, [&](int32_t i, int32_t j, int32_t k) {
    vp(i, j, k) = UpdateBlockAtNewLevel(in, pvt, records, b, i, j, k, nullptr);
  });
  ForBlocksKJI(in.grid, [&](int32_t i, int32_t j, int32_t k) { total_pore_volume += vp(i, j, k); });
  return total_pore_volume;
}

float StageWeight(int32_t k, int32_t n) {
  if (n < 1 || n > 7 || k < 1 || k > n) return 0.0f;
  return kStageWeights[n - 1][k - 1];
}

void WeightStage(const GridState& grid, const TableState& tables, float w, BlockState& b) {
  WeightStage(grid, tables, w, b, nullptr);
}

void WeightStage(const GridState& grid, const TableState& tables, float w, BlockState& b,
                 FlowWorkState* work) {
  FluidRecordState* records = SyncedRecords(tables, work != nullptr ? &work->Records : nullptr);
  // Each block reads and writes its own values only: any block order gives
  // the same numbers.
  ParallelForBlocks(grid, [&](int32_t i, int32_t j, int32_t k) {
    b.SO(i, j, k) = b.SOOLD(i, j, k) + w * (b.SO(i, j, k) - b.SOOLD(i, j, k));
    b.SW(i, j, k) = b.SWOLD(i, j, k) + w * (b.SW(i, j, k) - b.SWOLD(i, j, k));
    b.SG(i, j, k) = b.SGOLD(i, j, k) + w * (b.SG(i, j, k) - b.SGOLD(i, j, k));
    if (tables.REPRS == 0) UpdateBubblePoint(records, tables, b, i, j, k);
  });
}

void ApplyGasDisappearance(const GridState& g, BlockState& b) {
  const float trace = 0.0001f;
  // The neighbours' SGOLD is read, never written: any block order gives the
  // same numbers.
  ParallelForBlocks(g, [&](int32_t i, int32_t j, int32_t k) {
    if (!(b.SO(i, j, k) > 0.0f)) return;
    const float p = b.P(i, j, k);
    if (p > b.POLD(i, j, k) || p < b.PBOT(i, j, k)) return;
    if (i < g.NX && b.SGOLD(i + 1, j, k) > trace) return;
    if (i > 1 && b.SGOLD(i - 1, j, k) > trace) return;
    if (j < g.NY && b.SGOLD(i, j + 1, k) > trace) return;
    if (j > 1 && b.SGOLD(i, j - 1, k) > trace) return;
    if (k < g.NZ && b.SGOLD(i, j, k + 1) > trace) return;
    if (k > 1 && b.SGOLD(i, j, k - 1) > trace) return;
    b.SG(i, j, k) = 0.0f;
    b.SO(i, j, k) = 1.0f - b.SW(i, j, k);
  });
}

}  // namespace quarling
