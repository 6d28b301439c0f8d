#include "flow/bubble_point.h"

#include <cmath>

#include "flow/block_order.h"
#include "state/divide.h"
#include "state/fluid.h"

namespace quarling {

namespace {

// The bubble point of oil saturation so with free gas sg at pressure pt in
// region r.
float BubblePointFrom(const TableState& t, int32_t r, float pt, float so, float sg) {
  const PvtTables pvt(t, PressureSearch::Sorted);
  const Fluid at_pt = pvt.atSaturated<FluidPart::Bo | FluidPart::Rso | FluidPart::Bg>(pt, r);
  float drs = 0.0f;
  // The solution gas-oil ratio the block's free gas would add if dissolved.
  if (so > 0.0f) drs = DivideOrZero(sg * at_pt.bo, at_pt.bg * so);
  return pvt.bubblePoint(at_pt.rso + drs, r);
}

}  // namespace

void UpdateBubblePoint(const TableState& t, BlockState& b, int32_t i, int32_t j, int32_t k) {
  UpdateBubblePoint(nullptr, t, b, i, j, k);
}

void UpdateBubblePoint(FluidRecordState* records, const TableState& t, BlockState& b, int32_t i,
                       int32_t j, int32_t k) {
  const int32_t e = BlockArray::Index(i, j, k);
  const int32_t r = t.IPVT.data[e];
  const float p = b.P.data[e];
  const float pb = b.PBOT.data[e];
  const float pt = p < pb ? p : pb;
  const float so = b.SO.data[e], sg = b.SG.data[e];
  if (records == nullptr || records->generation == 0) {
    b.PBOT.data[e] = BubblePointFrom(t, r, pt, so, sg);
    return;
  }
  BubblePointRecord& rec = records->bubble_point.data[e];
  const uint32_t pt_bits = FloatBits(pt), so_bits = FloatBits(so), sg_bits = FloatBits(sg);
  if (rec.pt != pt_bits || rec.so != so_bits || rec.sg != sg_bits || rec.region != r ||
      rec.generation != records->generation) {
    rec = {pt_bits, so_bits, sg_bits, r, records->generation, BubblePointFrom(t, r, pt, so, sg)};
  }
  b.PBOT.data[e] = rec.pbot;
}

void UpdateAllBubblePoints(const GridState& grid, const TableState& tables, BlockState& blocks) {
  UpdateAllBubblePoints(grid, tables, blocks, nullptr);
}

void UpdateAllBubblePoints(const GridState& grid, const TableState& tables, BlockState& blocks,
                           FlowWorkState* work) {
  FluidRecordState* records = SyncedRecords(tables, work != nullptr ? &work->Records : nullptr);
  // A block's bubble point reads its own values only.
  ParallelForBlocks(grid, [&](int32_t i, int32_t j, int32_t k) {
    UpdateBubblePoint(records, tables, blocks, i, j, k);
  });
}

namespace {

// Pressures further than this from P hold no relaxed pressure worth taking.
constexpr float kBracketLimit = 1.0e5f;

// What a block holds: stock-tank oil N and water W (ft3), all its gas G (SCF,
// free and dissolved in both liquids), at pressure p in pore volume pv.
struct BlockContents {
  const PvtTables& pvt;
  const TableState& t;
  int32_t r;
  float p, pv, cr;
  float n, w, g;
};

// The state of the block's fluids at a trial pressure p1: the bubble point
// PB1 and the misfit of their volume against the pore volume at p1.
struct TrialFlash {
  float pb = 0.0f;
  double misfit = 0.0;  // fluid volume / pore volume - 1
};

// The bubble point at which undersaturated oil at p1 holds rs (ft3/ft3). With
// RSLOPE 0 the oil table read backwards; otherwise RSO(PB) + RSLOPE (p1 - PB)
// = rs is solved for PB by bisection between 0 and p1, down to adjacent
// values.
float BubblePointHolding(const BlockContents& c, float rs, float p1) {
  if (c.t.RSLOPE(c.r) == 0.0f) return c.pvt.bubblePoint(rs, c.r);
  auto rs_at = [&](float pb) { return c.pvt.at<FluidPart::Rso>(p1, c.r, pb).rso; };
  float lo = 0.0f, hi = p1;
  if (!(hi > lo) || rs_at(lo) >= rs) return lo;
  for (;;) {
    const float mid = lo + (hi - lo) * 0.5f;
    if (!(mid > lo && mid < hi)) break;
    if (rs_at(mid) < rs) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

// The block's fluids brought to pressure p1 with all their gas: the gas the
// water holds at p1 stays in it, the oil takes what it can (up to its
// saturated ratio at p1), the rest is free.
//
// The misfit and the free gas are carried in double: both are small
// differences of large terms (the fluid volume against the pore volume, the
// gas against the oil's share of it), and in single precision their round-off
// (about 1E-7 of the pore volume) would move the root by 1E-7 / CT, hundredths
// of a psi, and the sign test of the bisection would wander there. The
// properties themselves are the single-precision table values.
TrialFlash FlashAt(const BlockContents& c, float p1) {
  using F = FluidPart;
  const Fluid f = c.pvt.atSaturated<F::Rso | F::Bw | F::Rsw | F::Bg>(p1, c.r);
  const float pv1 = c.pv * (1.0f + c.cr * (p1 - c.p));
  const double n = c.n;
  const double go = static_cast<double>(c.g) - static_cast<double>(c.w) * f.rsw;
  TrialFlash out;
  double gf = 0.0;
  if (go <= n * f.rso) {
    const float pb = BubblePointHolding(c, static_cast<float>(go / n), p1);
    out.pb = pb < p1 ? pb : p1;
    // Round-off of the inverse lookup may leave the oil holding a trace more
    // than there is: no negative free gas.
    gf = std::fmax(go - n * c.pvt.at<F::Rso>(p1, c.r, out.pb).rso, 0.0);
  } else {
    out.pb = p1;
    gf = go - n * f.rso;
  }
  const float bo = c.pvt.at<F::Bo>(p1, c.r, out.pb).bo;
  const double volume = n * bo + static_cast<double>(c.w) * f.bw + gf * f.bg;
  // No pore volume left at p1: the fluids do not fit.
  out.misfit = pv1 > 0.0f ? volume / pv1 - 1.0 : 1.0;
  return out;
}

bool Opposite(double a, double b) { return (a > 0.0) != (b > 0.0) || b == 0.0; }

// The relaxed pressure: the root of the misfit, bracketed from p in steps of
// 1, 2, 4 ... psi toward the sign change (the misfit falls as the pressure
// rises: the fluids shrink faster than the pores), then bisected to adjacent
// values, taking the end with the smaller misfit. False without a bracket
// within kBracketLimit of p.
bool FindRelaxedPressure(const BlockContents& c, float& p1, TrialFlash& at_p1) {
  const TrialFlash at_p = FlashAt(c, c.p);
  if (at_p.misfit == 0.0) {
    p1 = c.p;
    at_p1 = at_p;
    return true;
  }
  const float direction = at_p.misfit > 0.0 ? 1.0f : -1.0f;
  float a = c.p, b = c.p;
  TrialFlash fa = at_p, fb = at_p;
  for (float step = 1.0f;; step = step * 2.0f) {
    if (step > kBracketLimit) return false;
    b = c.p + direction * step;
    fb = FlashAt(c, b);
    if (Opposite(fa.misfit, fb.misfit)) break;
    a = b;
    fa = fb;
  }
  for (;;) {
    const float mid = a + (b - a) * 0.5f;
    if (mid == a || mid == b) break;
    const TrialFlash fm = FlashAt(c, mid);
    if (Opposite(fa.misfit, fm.misfit)) {
      b = mid;
      fb = fm;
    } else {
      a = mid;
      fa = fm;
    }
  }
  const bool take_a = std::fabs(fa.misfit) <= std::fabs(fb.misfit);
  p1 = take_a ? a : b;
  at_p1 = take_a ? fa : fb;
  return true;
}

}  // namespace

bool RedissolveBlockGas(const TableState& t, const GridState& g, BlockState& b, FlowState& f,
                        int32_t i, int32_t j, int32_t k) {
  using F = FluidPart;
  const float pv = g.PV(i, j, k);
  const float p = b.P(i, j, k), pbot = b.PBOT(i, j, k);
  const float so = b.SO(i, j, k), sw = b.SW(i, j, k), sg = b.SG(i, j, k);
  if (!(pv > 0.0f) || !(so > 0.0f) || !(sg > 0.0f) || !(p > pbot) || sw >= 1.0f) return false;
  const int32_t r = t.IPVT(i, j, k);
  const PvtTables pvt(t, PressureSearch::Sorted);
  const Fluid at_p = pvt.at<F::Bo | F::Rso | F::Bw | F::Rsw | F::Bg | F::RockCr>(p, r, pbot);
  if (!(at_p.bo > 0.0f) || !(at_p.bw > 0.0f) || !(at_p.bg > 0.0f)) return false;
  const float n = pv * so / at_p.bo;
  const float w = pv * sw / at_p.bw;
  const float g_all = pv * sg / at_p.bg + n * at_p.rso + w * at_p.rsw;
  const BlockContents c{pvt, t, r, p, pv, at_p.cr, n, w, g_all};

  float p1 = p;
  TrialFlash at_p1;
  if (!FindRelaxedPressure(c, p1, at_p1)) return false;

  // The block stays at P holding the oil's solution ratio of P1. With RSLOPE
  // 0 that ratio depends on the bubble point only; otherwise the bubble point
  // at P that gives it is found again, or the block would hold more (or less)
  // gas at P than it has. Where dissolving would expand the fluids (P1 above
  // P) the oil at P can hold no more than its saturated ratio at P.
  float pb1 = at_p1.pb;
  if (t.RSLOPE(r) != 0.0f) {
    pb1 = BubblePointHolding(c, pvt.at<F::Rso>(p1, r, at_p1.pb).rso, p);
  }
  pb1 = pb1 < p ? pb1 : p;
  const Fluid oil = pvt.at<F::Bo | F::Rso>(p, r, pb1);
  b.PBOT(i, j, k) = pb1;
  b.SO(i, j, k) = n * oil.bo / pv;
  const float free_gas = g_all - n * oil.rso - w * at_p.rsw;
  b.SG(i, j, k) = free_gas > 0.0f ? free_gas * at_p.bg / pv : 0.0f;
  f.BOBLOCK(i, j, k) = oil.bo;
  f.CT(i, j, k) = TotalCompressibility(b, i, j, k, EvaluateBlockFluid(t, b, i, j, k));
  b.VOID(i, j, k) = pv * f.CT(i, j, k) * (p - p1);
  return true;
}

VolumeSums RedissolveAllBlocks(const GridState& grid, const TableState& tables,
                               BlockState& blocks, FlowState& flow) {
  return RedissolveAllBlocks(grid, tables, blocks, flow, nullptr);
}

VolumeSums RedissolveAllBlocks(const GridState& grid, const TableState& tables,
                               BlockState& blocks, FlowState& flow, FlowWorkState* work) {
  // Last step's terms have been used by its assemblies.
  for (float& v : blocks.VOID.data) v = 0.0f;
  // A block's flash reads and writes its own values only.
  ParallelForBlocks(grid, [&](int32_t i, int32_t j, int32_t k) {
    if (!(grid.PV(i, j, k) > 0.0f)) return;
    if (blocks.P(i, j, k) < blocks.PBOT(i, j, k)) {
      blocks.PBOT(i, j, k) = blocks.P(i, j, k);
      return;
    }
    RedissolveBlockGas(tables, grid, blocks, flow, i, j, k);
  });
  auto terms_of = [&](int32_t i, int32_t j, int32_t k) {
    const BlockFluid fluid = EvaluateBlockFluid(tables, blocks, i, j, k);
    return VolumeTermsOf(grid.PV(i, j, k), blocks.SO(i, j, k), blocks.SW(i, j, k),
                         blocks.SG(i, j, k), fluid);
  };
  VolumeSums sums;
  if (work == nullptr) {
    ForBlocksIJK(grid, [&](int32_t i, int32_t j, int32_t k) { AddVolumeTerms(sums, terms_of(i, j, k)); });
    return sums;
  }
  VolumeTermArray& terms = work->VolumeTerms;
  ParallelForBlocks(grid, [&](int32_t i, int32_t j, int32_t k) { terms(i, j, k) = terms_of(i, j, k); });
  ForBlocksIJK(grid, [&](int32_t i, int32_t j, int32_t k) { AddVolumeTerms(sums, terms(i, j, k)); });
  return sums;
}

}  // namespace quarling
