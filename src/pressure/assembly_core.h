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
#include "pressure/redissolution_term.h"
#include "state/lookup.h"
#include "state/relperm.h"
#include "state/state.h"

namespace quarling::assembly_detail {

// Faces of a block in the order every per-face sum and print runs.
enum Face : int32_t { FaceWest = 0, FaceEast, FaceSouth, FaceNorth, FaceTop, FaceBottom };
inline constexpr int32_t FaceCount = 6;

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

// What the faces read of one active block (BlockValues, kept in the state's
// work storage): its state, capillary pressures, formation volume factors,
// and its fluid properties at its own pressure, PVT region and bubble point.
// The properties are pure functions of those, so each block is evaluated once
// per assembly and reused on every face it belongs to; the numbers are the
// same as evaluating them per face.

// Terms of one face; a face without an active neighbour keeps all of them 0.
struct FaceTerms {
  float lo = 0.0f, lw = 0.0f, lg = 0.0f;  // mobilities
  float to = 0.0f, tw = 0.0f, tg = 0.0f;  // conductances
  float go = 0.0f, gw = 0.0f, gg = 0.0f;  // heads, psi
  float rsf = 0.0f, rswf = 0.0f;          // face solution ratios
  float a = 0.0f;                         // neighbour coefficient
};

// Region-vector values of a region outside the tables read as 0, as the
// lookups do, so a bad region number never reads outside an array.
inline float RegionValue(const RegionVector& v, int32_t r) {
  return (r >= 1 && r <= MaxRegions) ? v(r) : 0.0f;
}
inline int32_t RegionValue(const RegionIntVector& v, int32_t r) {
  return (r >= 1 && r <= MaxRegions) ? v(r) : 0;
}

// A density or mobility divides by a formation volume factor or a viscosity
// sum. A phase for which that is 0 has no defined value; it is taken as 0, so
// the phase neither weighs in the heads nor flows through the face.
inline float QuotientOrZero(float numerator, float denominator) {
  return denominator != 0.0f ? numerator / denominator : 0.0f;
}

inline void EvaluateBlockValues(const ReservoirState& s, int32_t i, int32_t j, int32_t k,
                                BlockValues& b) {
  const int32_t c = BlockArray::Index(i, j, k);
  const int32_t v = s.IPVT.data[c];
  const float p = s.P.data[c];
  const float pb = s.PBOT.data[c];
  const int32_t noil = RegionValue(s.NOIL, v);
  const int32_t nwat = RegionValue(s.NWAT, v);
  const int32_t ngas = RegionValue(s.NGAS, v);
  const float rhosco = RegionValue(s.RHOSCO, v);
  const float rhoscw = RegionValue(s.RHOSCW, v);
  const float rhoscg = RegionValue(s.RHOSCG, v);
  b.p = p;
  b.depth = s.DEPTH.data[c];
  b.pcow = s.PCOWBLOCK.data[c];
  b.pcgo = s.PCGOBLOCK.data[c];
  b.bo = s.BOBLOCK.data[c];
  b.bw = s.BWBLOCK.data[c];
  b.bg = s.BGBLOCK.data[c];
  b.rso = UndersaturatedLookup(v, pb, RegionValue(s.RSLOPE, v), s.POT, s.RSO, noil, p);
  b.muo = UndersaturatedLookup(v, pb, RegionValue(s.VSLOPE, v), s.POT, s.MUO, noil, p);
  b.rsw = LinearLookup(v, s.PWT, s.RSW, nwat, p);
  b.muw = LinearLookup(v, s.PWT, s.MUW, nwat, p);
  b.mug = LinearLookup(v, s.PGT, s.MUG, ngas, p);
  // Stock-tank liquid plus its dissolved gas, per reservoir volume.
  b.rhoo = QuotientOrZero(rhosco + rhoscg * b.rso, b.bo);
  b.rhow = QuotientOrZero(rhoscw + rhoscg * b.rsw, b.bw);
  b.rhog = QuotientOrZero(rhoscg, b.bg);
}

// Heads, potentials, upstream choice, mobilities, conductances and the
// neighbour coefficient of one face with transmissibility trans, between the
// central block's values c and the neighbour's values n.
template <class Upstream>
inline void EvaluateFace(const ReservoirState& s, const BlockValues& c, const BlockValues& n,
                         const BlockArray& kro, const Upstream& upstream, const FaceSite& site,
                         float trans, float GRAVCONV, FaceTerms& t) {
  // Depth grows downwards: a deeper neighbour gives a negative factor.
  const float g = -(n.depth - c.depth) * GRAVCONV;
  t.go = (n.rhoo + c.rhoo) * g;
  t.gw = (n.rhow + c.rhow) * g + c.pcow - n.pcow;
  t.gg = (n.rhog + c.rhog) * g + n.pcgo - c.pcgo;
  const float dp = n.p - c.p;
  const float dphio = dp + t.go;
  const float dphiw = dp + t.gw;
  const float dphig = dp + t.gg;
  const float kro_up = upstream(kro, site, dphio);
  const float krw_up = upstream(s.KRWBLOCK, site, dphiw);
  const float krg_up = upstream(s.KRGBLOCK, site, dphig);
  // 4 / (sum of two FVFs * sum of two viscosities): the arithmetic means.
  t.lo = QuotientOrZero(4.0f * kro_up, (n.bo + c.bo) * (n.muo + c.muo));
  t.lw = QuotientOrZero(4.0f * krw_up, (n.bw + c.bw) * (n.muw + c.muw));
  t.lg = QuotientOrZero(4.0f * krg_up, (n.bg + c.bg) * (n.mug + c.mug));
  t.to = trans * t.lo;
  t.tw = trans * t.lw;
  t.tg = trans * t.lg;
  t.rsf = 0.5f * (n.rso + c.rso);
  t.rswf = 0.5f * (n.rsw + c.rsw);
  // The central block's oil, water and gas balances weighted into one
  // equation; the dissolved gas moves with the face-average ratios.
  const float oil_weight = c.bo + 0.5f * c.bg * (n.rso - c.rso);
  const float water_weight = c.bw + 0.5f * c.bg * (n.rsw - c.rsw);
  t.a = oil_weight * t.to + water_weight * t.tw + c.bg * t.tg;
}

// sp(1) I, J, K in 3 x int(3), then the values in exp(15,6).
inline void PrintBlockValues(Listing& listing, int32_t i, int32_t j, int32_t k, const float* values,
                             int32_t count) {
  listing.sp(1).integer(i, 3).integer(j, 3).integer(k, 3);
  for (int32_t n = 0; n < count; ++n) listing.exp(values[n], 15, 6);
  listing.end();
}

inline void PrintBlockDump(Listing& listing, const ReservoirState& s, const BlockValues& b,
                           int32_t i, int32_t j, int32_t k, const FaceTerms* t) {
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
  const float sums[7] = {s.GRAVO(i, j, k), s.QOBLOCK(i, j, k), s.GRAVW(i, j, k),
                         s.QWBLOCK(i, j, k), s.GRAVG(i, j, k), s.QGBLOCK(i, j, k),
                         s.BFLOW(i, j, k)};
  PrintBlockValues(listing, i, j, k, sums, 7);
}

inline void PrintCoefficientTable(Listing& listing, const ReservoirState& s, int32_t NX,
                                  int32_t NY, int32_t NZ) {
  listing.nl()
      .nl()
      .at(3)
      .text("NODE      AT(I,J,K)     AS(I,J,K)       AW(I,J,K)")
      .text("      E(I,J,K)     AE(I,J,K)       AN(I,J,K)      AB(I,J,K)")
      .text("      B(I,J,K)")
      .nl()
      .end();
  for (int32_t k = 1; k <= NZ; ++k) {
    for (int32_t j = 1; j <= NY; ++j) {
      for (int32_t i = 1; i <= NX; ++i) {
        const float v[8] = {s.AT(i, j, k), s.AS(i, j, k), s.AW(i, j, k), s.E(i, j, k),
                            s.AE(i, j, k), s.AN(i, j, k), s.AB(i, j, k), s.B(i, j, k)};
        PrintBlockValues(listing, i, j, k, v, 8);
      }
    }
  }
}

template <class Upstream>
void AssembleWithUpstream(const Upstream& upstream, ReservoirState& s, Listing& listing,
                          int32_t NX, int32_t NY, int32_t NZ, float RDELT, float GRAVCONV,
                          int32_t NextSolnDebugStep, int32_t DEBUGSOLN, int32_t NSTEP, int32_t NN,
                          int32_t DEBUGDENSAT) {
  // Pass 1: relative permeabilities and capillary pressures of every block.
  for (int32_t k = 1; k <= NZ; ++k) {
    for (int32_t j = 1; j <= NY; ++j) {
      for (int32_t i = 1; i <= NX; ++i) {
        float krow = 0.0f, krw = 0.0f, krg = 0.0f, kro = 0.0f, pcow = 0.0f, pcgo = 0.0f;
        if (s.PV(i, j, k) > 0.0f) {
          const int32_t r = s.IROCK(i, j, k);
          const int32_t nsat = RegionValue(s.NSAT, r);
          const float so = s.SO(i, j, k), sw = s.SW(i, j, k), sg = s.SG(i, j, k);
          krow = LinearLookup(r, s.SAT, s.KROW, nsat, so);
          krw = LinearLookup(r, s.SAT, s.KRW, nsat, sw);
          krg = LinearLookup(r, s.SAT, s.KRG, nsat, sg);
          kro = ThreePhaseOilRelPerm(s, r, so, sw);
          pcow = LinearLookup(r, s.SAT, s.PCOW, nsat, sw);
          pcgo = LinearLookup(r, s.SAT, s.PCGO, nsat, sg);
        }
        s.KROWBLOCK(i, j, k) = krow;
        s.KRWBLOCK(i, j, k) = krw;
        s.KRGBLOCK(i, j, k) = krg;
        s.KROBLOCK(i, j, k) = kro;
        s.PCOWBLOCK(i, j, k) = pcow;
        s.PCGOBLOCK(i, j, k) = pcgo;
      }
    }
  }

  // Pass 2: face terms of every active block.
  BlockValues* const values = s.AssemblyValues.data;
  for (int32_t k = 1; k <= NZ; ++k) {
    for (int32_t j = 1; j <= NY; ++j) {
      for (int32_t i = 1; i <= NX; ++i) {
        if (s.PV(i, j, k) > 0.0f) EvaluateBlockValues(s, i, j, k, values[BlockArray::Index(i, j, k)]);
      }
    }
  }
  for (int32_t k = 1; k <= NZ; ++k) {
    for (int32_t j = 1; j <= NY; ++j) {
      for (int32_t i = 1; i <= NX; ++i) {
        const int32_t c = BlockArray::Index(i, j, k);
        if (!(s.PV.data[c] > 0.0f)) continue;
        const BlockValues& vc = values[c];
        const BlockArray& kro =
            RegionValue(s.KR3P, s.IROCK.data[c]) != 0 ? s.KROBLOCK : s.KROWBLOCK;
        FaceTerms t[FaceCount];
        auto face = [&](int32_t which, bool inside, int32_t in, int32_t jn, int32_t kn,
                        float trans) {
          if (!inside) return;
          const int32_t n = BlockArray::Index(in, jn, kn);
          if (!(s.PV.data[n] > 0.0f)) return;
          const FaceSite site{which, i, j, k, in, jn, kn, c, n};
          EvaluateFace(s, vc, values[n], kro, upstream, site, trans, GRAVCONV, t[which]);
        };
        face(FaceWest, i > 1, i - 1, j, k, i > 1 ? s.TX(i, j, k) : 0.0f);
        face(FaceEast, i < NX, i + 1, j, k, i < NX ? s.TX(i + 1, j, k) : 0.0f);
        face(FaceSouth, j > 1, i, j - 1, k, j > 1 ? s.TY(i, j, k) : 0.0f);
        face(FaceNorth, j < NY, i, j + 1, k, j < NY ? s.TY(i, j + 1, k) : 0.0f);
        face(FaceTop, k > 1, i, j, k - 1, k > 1 ? s.TZ(i, j, k) : 0.0f);
        face(FaceBottom, k < NZ, i, j, k + 1, k < NZ ? s.TZ(i, j, k + 1) : 0.0f);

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
        s.GRAVO.data[c] = gravo;
        s.GRAVW.data[c] = gravw;
        s.GRAVG.data[c] = gravg;
        s.BFLOW.data[c] = (vc.bw - vc.bg * vc.rsw) * (s.QWBLOCK.data[c] - gravw) +
                          vc.bg * (s.QGBLOCK.data[c] - gravg) +
                          (vc.bo - vc.bg * vc.rso) * (s.QOBLOCK.data[c] - gravo);

        s.AW.data[c] = t[FaceWest].a;
        s.AE.data[c] = t[FaceEast].a;
        s.AS.data[c] = t[FaceSouth].a;
        s.AN.data[c] = t[FaceNorth].a;
        s.AT.data[c] = t[FaceTop].a;
        s.AB.data[c] = t[FaceBottom].a;
        s.TMOW(i, j, k) = t[FaceWest].to;
        s.TMOE(i, j, k) = t[FaceEast].to;
        s.TMOS(i, j, k) = t[FaceSouth].to;
        s.TMON(i, j, k) = t[FaceNorth].to;
        s.TMOT(i, j, k) = t[FaceTop].to;
        s.TMOB(i, j, k) = t[FaceBottom].to;
        s.TMWW(i, j, k) = t[FaceWest].tw;
        s.TMWE(i, j, k) = t[FaceEast].tw;
        s.TMWS(i, j, k) = t[FaceSouth].tw;
        s.TMWN(i, j, k) = t[FaceNorth].tw;
        s.TMWT(i, j, k) = t[FaceTop].tw;
        s.TMWB(i, j, k) = t[FaceBottom].tw;

        if (DEBUGDENSAT != 0) PrintBlockDump(listing, s, vc, i, j, k, t);
      }
    }
  }

  // Pass 3: diagonal and right-hand side of every block.
  for (int32_t k = 1; k <= NZ; ++k) {
    for (int32_t j = 1; j <= NY; ++j) {
      for (int32_t i = 1; i <= NX; ++i) {
        const float asum = s.AB(i, j, k) + (s.AN(i, j, k) + s.AT(i, j, k)) +
                           (s.AW(i, j, k) + s.AE(i, j, k) + s.AS(i, j, k));
        const float accum = s.PV(i, j, k) * s.CT(i, j, k) * RDELT;
        s.ASUM(i, j, k) = asum;
        s.ACCUM(i, j, k) = accum;
        s.E(i, j, k) = -asum - accum;
        s.B(i, j, k) = s.BFLOW(i, j, k) - accum * s.POLD(i, j, k);
      }
    }
  }

  // Gas re-dissolved at the last acceptance (REPRS 2): accumulation measured
  // from the relaxed pressure.
  if (s.REPRS == 2) AddRedissolutionVoid(s, NX, NY, NZ, s.DELT);

  // Pass 4: a block without pore volume keeps its old pressure.
  for (int32_t k = 1; k <= NZ; ++k) {
    for (int32_t j = 1; j <= NY; ++j) {
      for (int32_t i = 1; i <= NX; ++i) {
        if (s.PV(i, j, k) > 0.0f) continue;
        s.E(i, j, k) = -1.0f;
        s.B(i, j, k) = -s.POLD(i, j, k);
        s.AW(i, j, k) = 0.0f;
        s.AE(i, j, k) = 0.0f;
        s.AN(i, j, k) = 0.0f;
        s.AS(i, j, k) = 0.0f;
        s.AB(i, j, k) = 0.0f;
        s.AT(i, j, k) = 0.0f;
      }
    }
  }

  if (DEBUGSOLN != 0 && (NSTEP == 1 || NSTEP == NN || NSTEP == NextSolnDebugStep)) {
    PrintCoefficientTable(listing, s, NX, NY, NZ);
  }
}

}  // namespace quarling::assembly_detail
