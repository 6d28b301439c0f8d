#include "wells/implicit_wells.h"

#include "state/lookup.h"
#include "wells/well_layers.h"

namespace quarling {

namespace {

constexpr float kFt3PerBarrel = 5.615f;

// a / b where the tables allow b (a formation volume factor) to be 0; the term
// then contributes nothing instead of an infinite coefficient or rate.
inline float Quotient(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Region vectors read through a block's PVT region; a number outside the
// tables reads as 0 (the lookups then return 0 as well).
inline float RegionEntry(const RegionVector& v, int32_t r) {
  return (r >= 1 && r <= MaxRegions) ? v(r) : 0.0f;
}
inline int32_t RegionEntry(const RegionIntVector& v, int32_t r) {
  return (r >= 1 && r <= MaxRegions) ? v(r) : 0;
}

// Solution gas-oil and gas-water ratios (ft3/ft3) of a block at pressure p.
float SolutionGasOil(const ReservoirState& s, int32_t i, int32_t j, int32_t k, float p) {
  const int32_t r = s.IPVT(i, j, k);
  return UndersaturatedLookup(r, s.PBOT(i, j, k), RegionEntry(s.RSLOPE, r), s.POT, s.RSO,
                              RegionEntry(s.NOIL, r), p);
}

float SolutionGasWater(const ReservoirState& s, int32_t i, int32_t j, int32_t k, float p) {
  const int32_t r = s.IPVT(i, j, k);
  return LinearLookup(r, s.PWT, s.RSW, RegionEntry(s.NWAT, r), p);
}

// An active implicit well: a code below -10, a WELLNUM that keys the layer
// rates, and a column and layers inside the grid (the same wells whose
// mobilities ComputeWellRates has set).
bool ActiveImplicitWell(const ReservoirState& s, int32_t n, WellLayers& w) {
  return s.WELLKIND(n) < KindImplicitBelow && s.WELLNUM(n) != 0 && ValidWellKey(s.WELLNUM(n)) &&
         CompletedLayers(s, n, w);
}

int32_t WellLoopEnd(int32_t nwellmax) { return nwellmax < MaxWells ? nwellmax : MaxWells; }

}  // namespace

void AddImplicitWellTerms(const ReservoirState& s, int32_t nwellmax, PressureSystem& system) {
  const int32_t nmax = WellLoopEnd(nwellmax);
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveImplicitWell(s, n, w)) continue;
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      const int32_t i = w.i, j = w.j;
      // The term is the layer's withdrawal at the new pressure as the
      // pressure equation counts it, c * (p - BHFP), with the same mobilities
      // the rates below will use. A producer's oil and water take their
      // dissolved gas with them, so its oil, water and gas together weigh
      // their total mobility; so does injected gas; injected water weighs
      // BW - BG * RSW per stock-tank volume, as water does in the equation.
      const float mt = s.MOBO(n, k) + s.MOBW(n, k) + s.MOBG(n, k);
      float weight = 1.0f;
      if (s.WELLKIND(n) == KindImplicitWaterInjector) {
        const int32_t r = s.IPVT(i, j, k);
        const float pold = s.POLD(i, j, k);
        const float bw = LinearLookup(r, s.PWT, s.BW, RegionEntry(s.NWAT, r), pold);
        const float rsw = SolutionGasWater(s, i, j, k, pold);
        const float bg = LinearLookup(r, s.PGT, s.BG, RegionEntry(s.NGAS, r), pold);
        weight = Quotient(bw - bg * rsw, bw);
      }
      const float c = kFt3PerBarrel * s.PID(n, k) * mt * weight;
      system.AddWithdrawal(i, j, k, c, c * s.BHFP(n, k));
    }
  }
}

void ComputeImplicitWellRates(ReservoirState& s, int32_t nwellmax) {
  const int32_t nmax = WellLoopEnd(nwellmax);
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveImplicitWell(s, n, w)) continue;
    const int32_t key = s.WELLNUM(n);
    const int32_t kind = s.WELLKIND(n);
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      const int32_t i = w.i, j = w.j;
      const float p = s.P(i, j, k);
      const float pold = s.POLD(i, j, k);
      const float mobo = s.MOBO(n, k), mobw = s.MOBW(n, k), mobg = s.MOBG(n, k);
      const float mt = mobo + mobw + mobg;
      const float d = (p - s.BHFP(n, k)) * s.PID(n, k) * kFt3PerBarrel;
      // Gas in solution moves with the produced liquids at the mean of the
      // ratios at the two ends of the step.
      const float rso_avg = 0.5f * (SolutionGasOil(s, i, j, k, p) + SolutionGasOil(s, i, j, k, pold));
      const float rsw_avg =
          0.5f * (SolutionGasWater(s, i, j, k, p) + SolutionGasWater(s, i, j, k, pold));
      if (kind == KindImplicitGasInjector) {
        s.QGLAYER(key, k) = Quotient(mt, s.BGBLOCK(i, j, k)) * d;
      } else if (kind == KindImplicitWaterInjector) {
        s.QWLAYER(key, k) = Quotient(mt, s.BWBLOCK(i, j, k)) * d;
      } else {
        const float qw = Quotient(mobw, s.BWBLOCK(i, j, k)) * d;
        const float qo = Quotient(mobo, s.BOBLOCK(i, j, k)) * d;
        s.QWLAYER(key, k) = qw;
        s.QOLAYER(key, k) = qo;
        s.QGLAYER(key, k) = Quotient(mobg, s.BGBLOCK(i, j, k)) * d + qo * rso_avg + qw * rsw_avg;
      }
    }
  }
  // The block sums take the rates once all layers are set.
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveImplicitWell(s, n, w)) continue;
    const int32_t key = s.WELLNUM(n);
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      s.QOBLOCK(w.i, w.j, k) = s.QOBLOCK(w.i, w.j, k) + s.QOLAYER(key, k);
      s.QWBLOCK(w.i, w.j, k) = s.QWBLOCK(w.i, w.j, k) + s.QWLAYER(key, k);
      s.QGBLOCK(w.i, w.j, k) = s.QGBLOCK(w.i, w.j, k) + s.QGLAYER(key, k);
    }
  }
}

}  // namespace quarling
