#pragma once
// The pressure-equation assembly, written once for every upstream-weighting
// rule. The rules differ only in which relative permeability a face takes
// for a phase; everything else (properties, heads, mobilities, conductances,
// coefficients, sums, accumulation, inactive rows, debug output) is shared.
//
// An upstream rule is a callable
//   float rule(const BlockArray& kr, const FaceSite& site, float dphi)
// giving the relative permeability of one phase on one face from that phase's
// per-block array kr and its potential difference dphi = (P(n) - P(c)) + head;
// dphi < 0 means the central block is upstream.
#include <cstdint>

#include "deck/listing.h"
#include "pressure/pressure_equation.h"
#include "pressure/redissolution_term.h"
#include "state/divide.h"
#include "state/fluid.h"
#include "state/fluid_records.h"
#include "state/lookup.h"
#include "state/parallel.h"
#include "state/region.h"
#include "state/relperm.h"

namespace quarling::assembly_detail {

// The face between the central block c = (i, j, k) and its neighbour
// n = (in, jn, kn); c and n are also given as element numbers of a BlockArray
// (BlockArray::Index), the form the arrays are read in.
struct FaceSite {
  int32_t face;
  int32_t i, j, k;
  int32_t in, jn, kn;
  int32_t c, n;
};

// Single-point upstream weighting: the upstream block's value; a tie
// (dphi = 0) goes to the neighbour.
struct SinglePointUpstream {
  float operator()(const BlockArray& kr, const FaceSite& f, float dphi) const {
    return dphi < 0.0f ? kr.data[f.c] : kr.data[f.n];
  }
};

// Two-point upstream weighting: the upstream block's value extrapolated half a
// block towards the face from the block behind it (the block on the far side
// of the upstream block, along the same line), never more than the upstream
// value itself and never negative. The weight 0.5 is fixed, whatever the block
// sizes. The block behind is clamped into the grid, so at the grid edge it is
// the upstream block itself and the value is the single-point one. A block
// without pore volume has all relative permeabilities 0, so as the block
// behind it makes the extrapolation exceed the upstream value, and the
// upstream value is taken.
struct TwoPointUpstream {
  int32_t NX, NY, NZ;

  float operator()(const BlockArray& kr, const FaceSite& f, float dphi) const {
    // The face lies along one axis; pos is the central block's index on it,
    // d = +1 or -1 the step from c to n, last the grid's extent.
    int32_t pos, d, last;
    if (f.in != f.i) {
      pos = f.i, d = f.in - f.i, last = NX;
    } else if (f.jn != f.j) {
      pos = f.j, d = f.jn - f.j, last = NY;
    } else {
      pos = f.k, d = f.kn - f.k, last = NZ;
    }
    // The block behind is one element step (n - c) further out. The upstream
    // block is inside the grid and the step is one block, so clamping the
    // index into 1..last leaves the upstream block itself when the step
    // would leave the grid.
    const int32_t step = f.n - f.c;
    int32_t up, behind;
    if (dphi < 0.0f) {
      // Central block upstream: the block behind lies one step away from n.
      const int32_t b = pos - d;
      up = f.c;
      behind = (b >= 1 && b <= last) ? f.c - step : f.c;
    } else {
      // Neighbour upstream (ties included): one step beyond n, away from c.
      const int32_t b = pos + 2 * d;
      up = f.n;
      behind = (b >= 1 && b <= last) ? f.n + step : f.n;
    }
    const float a_up = kr.data[up];
    float value = a_up + 0.5f * (a_up - kr.data[behind]);
    if (a_up < value) value = a_up;
    if (value < 0.0f) value = 0.0f;
    return value;
  }
};

// The six faces of one block in face order: each refers to the terms of that
// face where they are, in the visit's own storage, in the work storage of
// the lower faces, or to no face (all 0), so that no face is copied.
struct BlockFaces {
  const FaceTerms* face[FaceCount];
  const FaceTerms& operator[](int32_t f) const { return *face[f]; }
};
inline constexpr FaceTerms kNoFace{};

// The terms a block's visit evaluates itself: its faces towards upper
// neighbours, and its lower faces whose neighbour another thread visits.
// Each is written whole by EvaluateFacePair before it is read.
struct OwnFaceTerms {
  FaceTerms face[FaceCount];
};

// The per-block sums over the faces, and the flow part of the right-hand side.
struct BlockSums {
  float gravo, gravw, gravg, bflow;
};

// Pass 1 for block element c with pore volume: relative permeabilities and
// capillary pressures at its saturations, in its rock region. The curves at
// one saturation share its point in SAT; the three-phase oil value takes
// KROW at SO, KRW at SW and KRG at SG from here.
inline void EvaluateSaturationFunctions(const AssemblyState& st, int32_t c) {
  const TableState& t = st.tables;
  const SaturationTables sat(t, t.IROCK.data[c]);
  const float so = st.blocks.SO.data[c], sw = st.blocks.SW.data[c], sg = st.blocks.SG.data[c];
  const TablePoint at_sw = sat.point(sw), at_sg = sat.point(sg);
  const BlockCurveValues block{sg, sat.at(t.KROW, so), sat.value(t.KRW, at_sw),
                               sat.value(t.KRG, at_sg)};
  FlowState& f = st.flow;
  f.KROWBLOCK.data[c] = block.krow;
  f.KRWBLOCK.data[c] = block.krw;
  f.KRGBLOCK.data[c] = block.krg;
  f.KROBLOCK.data[c] = ThreePhaseOilRelPerm(sat, so, sw, &block);
  f.PCOWBLOCK.data[c] = sat.value(t.PCOW, at_sw);
  f.PCGOBLOCK.data[c] = sat.value(t.PCGO, at_sg);
}

// Pass 1 for a block without pore volume: no flow, no capillary pressure.
inline void ClearSaturationFunctions(FlowState& f, int32_t c) {
  f.KROWBLOCK.data[c] = 0.0f;
  f.KRWBLOCK.data[c] = 0.0f;
  f.KRGBLOCK.data[c] = 0.0f;
  f.KROBLOCK.data[c] = 0.0f;
  f.PCOWBLOCK.data[c] = 0.0f;
  f.PCGOBLOCK.data[c] = 0.0f;
}

// What the faces read of one active block (BlockValues, kept in the work
// storage): its state, capillary pressures, formation volume factors, and its
// fluid properties at its own pressure, PVT region and bubble point. The
// properties are pure functions of those, so each block is evaluated once per
// assembly and reused on every face it belongs to; the numbers are the same as
// evaluating them per face.
inline void EvaluateBlockValues(const AssemblyState& st, FluidRecordState* records, int32_t c,
                                BlockValues& b) {
  const TableState& t = st.tables;
  const int32_t v = t.IPVT.data[c];
  const float p = st.blocks.P.data[c];
  const Fluid fluid = ReadFaceFluid(PvtTables(t, PressureSearch::Sorted), records, c, v, p,
                                    st.blocks.PBOT.data[c]);
  const float rhosco = RegionEntry(t.RHOSCO, v);
  const float rhoscw = RegionEntry(t.RHOSCW, v);
  const float rhoscg = RegionEntry(t.RHOSCG, v);
  b.p = p;
  b.depth = st.grid.DEPTH.data[c];
  b.pcow = st.flow.PCOWBLOCK.data[c];
  b.pcgo = st.flow.PCGOBLOCK.data[c];
  b.bo = st.flow.BOBLOCK.data[c];
  b.bw = st.flow.BWBLOCK.data[c];
  b.bg = st.flow.BGBLOCK.data[c];
  b.rso = fluid.rso;
  b.muo = fluid.muo;
  b.rsw = fluid.rsw;
  b.muw = fluid.muw;
  b.mug = fluid.mug;
  // Stock-tank liquid plus its dissolved gas, per reservoir volume.
  b.rhoo = DivideOrZero(rhosco + rhoscg * b.rso, b.bo);
  b.rhow = DivideOrZero(rhoscw + rhoscg * b.rsw, b.bw);
  b.rhog = DivideOrZero(rhoscg, b.bg);
}

// Heads, potentials, upstream choices, mobilities, conductances and the
// neighbour coefficients of the face with transmissibility trans between the
// active blocks c and n, once for both: tc gets the terms of c's face
// towards n, tn those of n's face towards c. Each side takes the operations
// of its own face with its block as the central one (the neighbour's values
// minus the central block's, the central block's weights); what comes out
// the same number on both sides is computed once: the sums of the two
// blocks' densities, FVFs, viscosities and solution ratios (their order of
// addition does not change a sum), and so the face solution ratios, and a
// mobility and conductance whose upstream relative permeability is the same
// number on both sides.
template <class Upstream>
[[gnu::always_inline]] inline void EvaluateFacePair(const FlowState& flow, const BlockValues& c, const BlockValues& n,
                             const BlockArray& kro_c, const BlockArray& kro_n,
                             const Upstream& upstream, const FaceSite& site_c,
                             const FaceSite& site_n, float trans, float GRAVCONV, FaceTerms& tc,
                             FaceTerms& tn) {
  const float rhoo = n.rhoo + c.rhoo, rhow = n.rhow + c.rhow, rhog = n.rhog + c.rhog;
  // Depth grows downwards: a deeper neighbour gives a negative factor.
  const float g_c = -(n.depth - c.depth) * GRAVCONV;
  const float g_n = -(c.depth - n.depth) * GRAVCONV;
  tc.go = rhoo * g_c;
  tc.gw = rhow * g_c + c.pcow - n.pcow;
  tc.gg = rhog * g_c + n.pcgo - c.pcgo;
  tn.go = rhoo * g_n;
  tn.gw = rhow * g_n + n.pcow - c.pcow;
  tn.gg = rhog * g_n + c.pcgo - n.pcgo;
  const float dp_c = n.p - c.p, dp_n = c.p - n.p;
  // 4 / (sum of two FVFs * sum of two viscosities): the arithmetic means.
  const float den_o = (n.bo + c.bo) * (n.muo + c.muo);
  const float den_w = (n.bw + c.bw) * (n.muw + c.muw);
  const float den_g = (n.bg + c.bg) * (n.mug + c.mug);
  // One phase: the upstream relative permeability of each side, its
  // mobility and conductance.
  const auto phase = [&](const BlockArray& kr_c, const BlockArray& kr_n, float dphi_c,
                         float dphi_n, float den, float& l_c, float& l_n, float& t_c,
                         float& t_n) __attribute__((always_inline)) {
    const float kr_up_c = upstream(kr_c, site_c, dphi_c);
    const float kr_up_n = upstream(kr_n, site_n, dphi_n);
    l_c = DivideOrZero(4.0f * kr_up_c, den);
    t_c = trans * l_c;
    if (FloatBits(kr_up_n) == FloatBits(kr_up_c)) {
      l_n = l_c;
      t_n = t_c;
    } else {
      l_n = DivideOrZero(4.0f * kr_up_n, den);
      t_n = trans * l_n;
    }
  };
  phase(kro_c, kro_n, dp_c + tc.go, dp_n + tn.go, den_o, tc.lo, tn.lo, tc.to, tn.to);
  phase(flow.KRWBLOCK, flow.KRWBLOCK, dp_c + tc.gw, dp_n + tn.gw, den_w, tc.lw, tn.lw, tc.tw,
        tn.tw);
  phase(flow.KRGBLOCK, flow.KRGBLOCK, dp_c + tc.gg, dp_n + tn.gg, den_g, tc.lg, tn.lg, tc.tg,
        tn.tg);
  tc.rsf = tn.rsf = 0.5f * (n.rso + c.rso);
  tc.rswf = tn.rswf = 0.5f * (n.rsw + c.rsw);
  // Each central block's oil, water and gas balances weighted into one
  // equation; the dissolved gas moves with the face-average ratios.
  const auto coefficient = [](const BlockValues& centre, const BlockValues& other,
                              const FaceTerms& t) {
    const float oil_weight = centre.bo + 0.5f * centre.bg * (other.rso - centre.rso);
    const float water_weight = centre.bw + 0.5f * centre.bg * (other.rsw - centre.rsw);
    return oil_weight * t.to + water_weight * t.tw + centre.bg * t.tg;
  };
  tc.a = coefficient(c, n, tc);
  tn.a = coefficient(n, c, tn);
}

// The oil relative permeability array of a block's faces: the three-phase
// one where its rock region asks for it.
inline const BlockArray& OilRelPermArray(const AssemblyState& st, int32_t c) {
  return RegionEntry(st.tables.KR3P, st.tables.IROCK.data[c]) != 0 ? st.flow.KROBLOCK
                                                                     : st.flow.KROWBLOCK;
}

// The six faces of the active block c = (i, j, k) of grid row `row` (J
// fastest, then K), in face order, from the per-block values of pass 1, for
// a visit of the rows lo.. in increasing order, I increasing in each. Each
// face towards an east, north or bottom neighbour is evaluated for both
// blocks (EvaluateFacePair): c keeps its own terms and leaves the
// neighbour's in `lower` when the neighbour's row is one of the visit's
// (hi and beyond belong to others), where the neighbour, visited later,
// takes them. A west, south or top face comes from there when the
// neighbour's row is the visit's, and is evaluated here otherwise (the same
// operations give the same numbers). A face stays 0 when a block lies
// outside the grid or either block has no pore volume.
template <class Upstream>
inline void EvaluateBlockFaces(const AssemblyState& st, const PressureSystem& extent,
                               const Upstream& upstream, const BlockValues* values,
                               LowerFaceTerms* lower, float GRAVCONV, int32_t lo, int32_t hi,
                               int32_t row, int32_t i, int32_t j, int32_t k, OwnFaceTerms& own,
                               BlockFaces& t) {
  const GridState& grid = st.grid;
  const int32_t NX = extent.NX(), NY = extent.NY(), NZ = extent.NZ();
  const int32_t c = BlockArray::Index(i, j, k);
  const auto active = [&](int32_t e) { return grid.PV.data[e] > 0.0f; };
  // The face `which` of c towards n = (in, jn, kn) of row n_row, where n
  // lies on the upper side (upper) or the lower side of c.
  auto face = [&](int32_t which, int32_t opposite, bool inside, bool upper, int32_t n_row,
                  int32_t in, int32_t jn, int32_t kn, float trans) __attribute__((always_inline)) {
    t.face[which] = &kNoFace;
    if (!inside) return;
    const int32_t n = BlockArray::Index(in, jn, kn);
    if (!active(n)) return;
    const bool visited_here = n_row >= lo && n_row < hi;
    if (!upper && visited_here) {
      t.face[which] = &lower[c].face[which / 2];
      return;
    }
    // The face with the lower of its two blocks first, as that block's own
    // visit evaluates it.
    const FaceSite site_c{which, i, j, k, in, jn, kn, c, n};
    const FaceSite site_n{opposite, in, jn, kn, i, j, k, n, c};
    const auto pair = [&](int32_t a, int32_t b, const FaceSite& site_a, const FaceSite& site_b,
                          FaceTerms& terms_a, FaceTerms& terms_b) __attribute__((always_inline)) {
      EvaluateFacePair(st.flow, values[a], values[b], OilRelPermArray(st, a),
                       OilRelPermArray(st, b), upstream, site_a, site_b, trans, GRAVCONV, terms_a,
                       terms_b);
    };
    FaceTerms theirs;
    FaceTerms& mine = own.face[which];
    if (upper) {
      pair(c, n, site_c, site_n, mine, theirs);
      if (visited_here) lower[n].face[opposite / 2] = theirs;
    } else {
      pair(n, c, site_n, site_c, theirs, mine);
    }
    t.face[which] = &mine;
  };
  face(FaceWest, FaceEast, i > 1, false, row, i - 1, j, k, i > 1 ? grid.TX(i, j, k) : 0.0f);
  face(FaceEast, FaceWest, i < NX, true, row, i + 1, j, k, i < NX ? grid.TX(i + 1, j, k) : 0.0f);
  face(FaceSouth, FaceNorth, j > 1, false, row - 1, i, j - 1, k, j > 1 ? grid.TY(i, j, k) : 0.0f);
  face(FaceNorth, FaceSouth, j < NY, true, row + 1, i, j + 1, k,
       j < NY ? grid.TY(i, j + 1, k) : 0.0f);
  face(FaceTop, FaceBottom, k > 1, false, row - NY, i, j, k - 1, k > 1 ? grid.TZ(i, j, k) : 0.0f);
  face(FaceBottom, FaceTop, k < NZ, true, row + NY, i, j, k + 1,
       k < NZ ? grid.TZ(i, j, k + 1) : 0.0f);
}

// Sums over the six faces, each added in face order (the gas sum as the free
// gas, then the gas dissolved in the oil, then in the water), and the flow
// part of the right-hand side with the block's well rates qo, qw, qg.
inline BlockSums SumBlockFaces(const BlockValues& vc, const BlockFaces& t, float qo, float qw,
                               float qg) {
  float gravo = t[0].to * t[0].go;
  float gravw = t[0].tw * t[0].gw;
  float gas_sum = t[0].tg * t[0].gg;
  float oil_gas_sum = t[0].rsf * (t[0].to * t[0].go);
  float water_gas_sum = t[0].rswf * (t[0].tw * t[0].gw);
  for (int32_t n = 1; n < FaceCount; ++n) {
    gravo = gravo + t[n].to * t[n].go;
    gravw = gravw + t[n].tw * t[n].gw;
    gas_sum = gas_sum + t[n].tg * t[n].gg;
    oil_gas_sum = oil_gas_sum + t[n].rsf * (t[n].to * t[n].go);
    water_gas_sum = water_gas_sum + t[n].rswf * (t[n].tw * t[n].gw);
  }
  const float gravg = gas_sum + oil_gas_sum + water_gas_sum;
  const float bflow = (vc.bw - vc.bg * vc.rsw) * (qw - gravw) + vc.bg * (qg - gravg) +
                      (vc.bo - vc.bg * vc.rso) * (qo - gravo);
  return {gravo, gravw, gravg, bflow};
}

// Stores the face terms of block c = (i, j, k): its neighbour coefficients,
// the sums, and the oil and water conductances the saturation update reads.
inline void StoreBlockFaces(FlowState& f, PressureSystem& system, int32_t i, int32_t j,
                            int32_t k, const BlockFaces& t, const BlockSums& sums) {
  const int32_t c = BlockArray::Index(i, j, k);
  f.GRAVO.data[c] = sums.gravo;
  f.GRAVW.data[c] = sums.gravw;
  f.GRAVG.data[c] = sums.gravg;
  f.BFLOW.data[c] = sums.bflow;
  system.SetNeighbourCoefficients(c, t[FaceWest].a, t[FaceEast].a, t[FaceSouth].a, t[FaceNorth].a,
                                  t[FaceTop].a, t[FaceBottom].a);
  f.TMOW(i, j, k) = t[FaceWest].to;
  f.TMOE(i, j, k) = t[FaceEast].to;
  f.TMOS(i, j, k) = t[FaceSouth].to;
  f.TMON(i, j, k) = t[FaceNorth].to;
  f.TMOT(i, j, k) = t[FaceTop].to;
  f.TMOB(i, j, k) = t[FaceBottom].to;
  f.TMWW(i, j, k) = t[FaceWest].tw;
  f.TMWE(i, j, k) = t[FaceEast].tw;
  f.TMWS(i, j, k) = t[FaceSouth].tw;
  f.TMWN(i, j, k) = t[FaceNorth].tw;
  f.TMWT(i, j, k) = t[FaceTop].tw;
  f.TMWB(i, j, k) = t[FaceBottom].tw;
}

// sp(1) I, J, K in 3 x int(3), then the values in exp(15,6).
inline void PrintBlockValues(Listing& listing, int32_t i, int32_t j, int32_t k, const float* values,
                             int32_t count) {
  listing.sp(1).integer(i, 3).integer(j, 3).integer(k, 3);
  for (int32_t n = 0; n < count; ++n) listing.exp(values[n], 15, 6);
  listing.end();
}

// The block dump of pass 2: three empty lines, the oil, water and gas
// mobilities of the six faces, their conductances (with BO, RSO; BW, RSW;
// BG), and the sums with the well rates.
inline void PrintBlockDump(Listing& listing, const BlockValues& b, int32_t i, int32_t j,
                           int32_t k, const BlockFaces& t, const BlockSums& sums, float qo,
                           float qw, float qg) {
  float v[8];
  listing.nl().nl().end();
  for (int32_t n = 0; n < FaceCount; ++n) v[n] = t[n].lo;
  PrintBlockValues(listing, i, j, k, v, FaceCount);
  for (int32_t n = 0; n < FaceCount; ++n) v[n] = t[n].lw;
  PrintBlockValues(listing, i, j, k, v, FaceCount);
  for (int32_t n = 0; n < FaceCount; ++n) v[n] = t[n].lg;
  PrintBlockValues(listing, i, j, k, v, FaceCount);
  for (int32_t n = 0; n < FaceCount; ++n) v[n] = t[n].to;
  v[6] = b.bo;
  v[7] = b.rso;
  PrintBlockValues(listing, i, j, k, v, 8);
  for (int32_t n = 0; n < FaceCount; ++n) v[n] = t[n].tw;
  v[6] = b.bw;
  v[7] = b.rsw;
  PrintBlockValues(listing, i, j, k, v, 8);
  for (int32_t n = 0; n < FaceCount; ++n) v[n] = t[n].tg;
  v[6] = b.bg;
  PrintBlockValues(listing, i, j, k, v, 7);
  const float s[7] = {sums.gravo, qo, sums.gravw, qw, sums.gravg, qg, sums.bflow};
  PrintBlockValues(listing, i, j, k, s, 7);
}

inline void PrintCoefficientTable(Listing& listing, const PressureSystem& system) {
  listing.nl()
      .nl()
      .at(3)
      .text("NODE      AT(I,J,K)     AS(I,J,K)       AW(I,J,K)")
      .text("      E(I,J,K)     AE(I,J,K)       AN(I,J,K)      AB(I,J,K)")
      .text("      B(I,J,K)")
      .nl()
      .end();
  const BlockArray& AT = system.Coefficient(FaceTop);
  const BlockArray& AS = system.Coefficient(FaceSouth);
  const BlockArray& AW = system.Coefficient(FaceWest);
  const BlockArray& AE = system.Coefficient(FaceEast);
  const BlockArray& AN = system.Coefficient(FaceNorth);
  const BlockArray& AB = system.Coefficient(FaceBottom);
  const BlockArray& E = system.Diagonal();
  const BlockArray& B = system.RightHandSide();
  for (int32_t k = 1; k <= system.NZ(); ++k) {
    for (int32_t j = 1; j <= system.NY(); ++j) {
      for (int32_t i = 1; i <= system.NX(); ++i) {
        const int32_t e = BlockArray::Index(i, j, k);
        const float v[8] = {AT.data[e], AS.data[e], AW.data[e], E.data[e],
                            AE.data[e], AN.data[e], AB.data[e], B.data[e]};
        PrintBlockValues(listing, i, j, k, v, 8);
      }
    }
  }
}

// Calls visit(i, j, k, e) for every block of the system's grid, with e the
// block's element number, shared out among the worker threads by rows of the
// grid (state/parallel.h), for loops where a visit writes only its own
// block's values.
template <class Visit>
inline void ForEachBlockInParallel(const PressureSystem& system, Visit&& visit) {
  ParallelForGridRows(system.NX(), system.NY(), system.NZ(), [&](int32_t i, int32_t j, int32_t k) {
    visit(i, j, k, BlockArray::Index(i, j, k));
  });
}

// Pass 3 for block element e, once its faces are stored: the sum of its
// neighbour coefficients, its accumulation term, the diagonal and the
// right-hand side. It reads only the block's own values.
inline void StoreDiagonalAndRightHandSide(const AssemblyState& st, PressureSystem& system,
                                          float RDELT, int32_t e) {
  FlowState& flow = st.flow;
  const auto a = [&](int32_t face) { return system.Coefficient(face).data[e]; };
  const float asum = a(FaceBottom) + (a(FaceNorth) + a(FaceTop)) +
                     (a(FaceWest) + a(FaceEast) + a(FaceSouth));
  const float accum = st.grid.PV.data[e] * flow.CT.data[e] * RDELT;
  flow.ASUM.data[e] = asum;
  flow.ACCUM.data[e] = accum;
  system.SetDiagonal(e, -asum - accum);
  system.SetRightHandSide(e, flow.BFLOW.data[e] - accum * st.blocks.POLD.data[e]);
}

// Pass 2 (with pass 3): each active block's faces, its sums over them and its
// stored terms, with the block dump when DEBUGDENSAT is not 0; then every
// block's diagonal and right-hand side. The per-block values come from
// pass 1.
template <class Upstream>
void AssembleFaces(const Upstream& upstream, const AssemblyState& st, PressureSystem& system,
                   Listing& listing, const AssemblyStep& step) {
  const GridState& grid = st.grid;
  const WellState& wells = st.wells;
  BlockValues* const values = st.work.AssemblyValues.data;
  LowerFaceTerms* const lower = st.work.AssemblyFaces.data;
  // The rows lo..hi-1 in increasing order: each active block's faces, its
  // sums over them and its stored terms.
  const int32_t NX = system.NX(), NY = system.NY(), NZ = system.NZ();
  const auto rows = [&](int32_t lo, int32_t hi) {
    for (int32_t row = lo; row < hi; ++row) {
      const int32_t j = row % NY + 1, k = row / NY + 1;
      for (int32_t i = 1; i <= NX; ++i) {
        const int32_t c = BlockArray::Index(i, j, k);
        if (!(grid.PV.data[c] > 0.0f)) {
          StoreDiagonalAndRightHandSide(st, system, step.RDELT, c);
          continue;
        }
        OwnFaceTerms own;
        BlockFaces t;
        EvaluateBlockFaces(st, system, upstream, values, lower, step.GRAVCONV, lo, hi, row, i, j,
                           k, own, t);
        const float qo = wells.QOBLOCK.data[c], qw = wells.QWBLOCK.data[c],
                    qg = wells.QGBLOCK.data[c];
        const BlockSums sums = SumBlockFaces(values[c], t, qo, qw, qg);
        StoreBlockFaces(st.flow, system, i, j, k, t, sums);
        StoreDiagonalAndRightHandSide(st, system, step.RDELT, c);
        if (step.DEBUGDENSAT != 0) PrintBlockDump(listing, values[c], i, j, k, t, sums, qo, qw, qg);
      }
    }
  };
  // The block dump prints block by block in the grid order (K, then J, then
  // I), the order of the rows.
  if (NX < 1 || NY < 1 || NZ < 1) return;
  if (step.DEBUGDENSAT != 0) {
    rows(0, NY * NZ);
  } else {
    ParallelFor(0, NY * NZ, rows, (kMinBlocksPerPiece + NX - 1) / NX);
  }
}

template <class Upstream>
void AssembleWithUpstream(const Upstream& upstream, const AssemblyState& st,
                          PressureSystem& system, Listing& listing, const AssemblyStep& step) {
  const GridState& grid = st.grid;
  FlowState& flow = st.flow;

  // Pass 1: relative permeabilities and capillary pressures of every block,
  // then the per-block values of the faces (which take the capillary
  // pressures) of every active block.
  BlockValues* const values = st.work.AssemblyValues.data;
  FluidRecordState* const records = SyncedRecords(st.tables, st.records);
  ForEachBlockInParallel(system, [&](int32_t, int32_t, int32_t, int32_t c) {
    if (grid.PV.data[c] > 0.0f) {
      EvaluateSaturationFunctions(st, c);
      EvaluateBlockValues(st, records, c, values[c]);
    } else {
      ClearSaturationFunctions(flow, c);
    }
  });

  AssembleFaces(upstream, st, system, listing, step);

  // Gas re-dissolved at the last acceptance (REPRS 2): accumulation measured
  // from the relaxed pressure.
  if (st.tables.REPRS == 2) AddRedissolutionVoid(st.blocks, step.RDELT, system);

  // Pass 4: a block without pore volume keeps its old pressure.
  ForEachBlockInParallel(system, [&](int32_t, int32_t, int32_t, int32_t e) {
    if (!(grid.PV.data[e] > 0.0f)) system.SetFixedPressureRow(e, st.blocks.POLD.data[e]);
  });

  if (step.DEBUGSOLN != 0 &&
      (step.NSTEP == 1 || step.NSTEP == step.NN || step.NSTEP == step.NextSolnDebugStep)) {
    PrintCoefficientTable(listing, system);
  }
}

}  // namespace quarling::assembly_detail
