#include "wells/well_rates.h"

#include <cmath>

#include "state/lookup.h"
#include "state/region.h"
#include "state/relperm.h"
#include "wells/well_layers.h"

namespace quarling {

namespace {

constexpr float kFt3PerBarrel = 5.615f;
constexpr float kScfPerMcf = 1000.0f;
constexpr float kScfPerMmscf = 1.0e6f;
// Oil fields at or below this are injection rates.
constexpr float kInjectionThreshold = -0.001f;
// Layers with a smaller PID are treated as shut when the flowing pressure is computed.
constexpr float kMinimumPid = 0.0001f;

// a / b for a property quotient whose denominator (a formation volume factor,
// a viscosity or a product of them) the tables allow to be 0; the term then
// contributes nothing instead of an infinite rate.
inline float Quotient(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Fluid properties of a block at pressure p: oil through the undersaturated
// lookup with the block's bubble point, water and gas by linear lookup, all in
// the block's PVT region.
struct Fluid {
  float bo = 0.0f, rso = 0.0f, muo = 0.0f;
  float bw = 0.0f, rsw = 0.0f, muw = 0.0f;
  float bg = 0.0f, mug = 0.0f;
};

Fluid FluidAt(const ReservoirState& s, int32_t i, int32_t j, int32_t k, float p) {
  const int32_t r = s.IPVT(i, j, k);
  const float pb = s.PBOT(i, j, k);
  const int32_t noil = RegionEntry(s.NOIL, r);
  const int32_t nwat = RegionEntry(s.NWAT, r);
  const int32_t ngas = RegionEntry(s.NGAS, r);
  Fluid f;
  f.bo = UndersaturatedLookup(r, pb, RegionEntry(s.BSLOPE, r), s.POT, s.BO, noil, p);
  f.rso = UndersaturatedLookup(r, pb, RegionEntry(s.RSLOPE, r), s.POT, s.RSO, noil, p);
  f.muo = UndersaturatedLookup(r, pb, RegionEntry(s.VSLOPE, r), s.POT, s.MUO, noil, p);
  f.bw = LinearLookup(r, s.PWT, s.BW, nwat, p);
  f.rsw = LinearLookup(r, s.PWT, s.RSW, nwat, p);
  f.muw = LinearLookup(r, s.PWT, s.MUW, nwat, p);
  f.bg = LinearLookup(r, s.PGT, s.BG, ngas, p);
  f.mug = LinearLookup(r, s.PGT, s.MUG, ngas, p);
  return f;
}

float PseudoPressure(const ReservoirState& s, int32_t i, int32_t j, int32_t k, float p) {
  const int32_t r = s.IPVT(i, j, k);
  return LinearLookup(r, s.PGT, s.PSP, RegionEntry(s.NGAS, r), p);
}

// An active well: WELLNUM not 0 (and a key of the layer-rate arrays) and a
// column and layers inside the grid.
bool ActiveWell(const ReservoirState& s, int32_t n, WellLayers& w) {
  return s.WELLNUM(n) != 0 && ValidWellKey(s.WELLNUM(n)) && CompletedLayers(s, n, w);
}

int32_t WellLoopEnd(const ReservoirState& s) {
  return s.NWELLMAX < MaxWells ? s.NWELLMAX : MaxWells;
}

// Largest per-rock-region maximum over the well's layers, starting from 0.
float LargestRegionMaximum(const ReservoirState& s, int32_t n, const RegionVector& maxima) {
  float largest = 0.0f;
  WellLayers w;
  if (!CompletedLayers(s, n, w)) return largest;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const float v = RegionEntry(maxima, s.IROCK(w.i, w.j, k));
    if (v > largest) largest = v;
  }
  return largest;
}

// Step 1: the producing limits of every slot.
void SetWellLimits(Listing& L, ReservoirState& s) {
  const int32_t nmax = WellLoopEnd(s);
  for (int32_t n = 1; n <= nmax; ++n) {
    s.GORLIMIT(n) = s.GORMAX;
    s.WORLIMIT(n) = s.WORMAX;
    s.LIMITCHECK(n) = 1;
    s.LAYERGOR(n) = 0.0f;
    s.LAYERWOR(n) = 0.0f;
    if (s.GORLIMIT(n) == 0.0f) {
      L.sp(1).text("STARTING LOOP 2").end();
      s.GORLIMIT(n) = LargestRegionMaximum(s, n, s.GORMAXREGION);
    }
    if (s.WORLIMIT(n) == 0.0f) s.WORLIMIT(n) = LargestRegionMaximum(s, n, s.WORMAXREGION);
  }
}

// Step 3: phase mobilities of one completed block at its pressure.
void SetMobilities(ReservoirState& s, int32_t n, int32_t i, int32_t j, int32_t k) {
  const Fluid f = FluidAt(s, i, j, k, s.P(i, j, k));
  const int32_t r = s.IROCK(i, j, k);
  const int32_t nsat = RegionEntry(s.NSAT, r);
  const float so = s.SO(i, j, k), sw = s.SW(i, j, k), sg = s.SG(i, j, k);
  const float krw = LinearLookup(r, s.SAT, s.KRW, nsat, sw);
  const float kro = RegionEntry(s.KR3P, r) != 0 ? ThreePhaseOilRelPerm(s, r, so, sw)
                                                : LinearLookup(r, s.SAT, s.KROW, nsat, so);
  const float krg = LinearLookup(r, s.SAT, s.KRG, nsat, sg);
  s.MOBW(n, k) = Quotient(krw, f.muw);
  s.MOBO(n, k) = Quotient(kro, f.muo);
  s.MOBG(n, k) = Quotient(krg, f.mug);
}

// Step 4: a rate-specified producer. The target is shared over the layers in
// proportion to PID times the mobility over the formation volume factor of the
// phases whose rate fields are given.
void RateProducer(ReservoirState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  const float qospec = s.QOSPEC(n), qwspec = s.QWSPEC(n), qgspec = s.QGSPEC(n);
  const float qtspec = s.QTSPEC(n);
  Fluid fluid[MaxWellLayers + 1];
  float sum = 0.0f, fo = 0.0f, fw = 0.0f, fg = 0.0f, bsum = 0.0f;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const Fluid& f = fluid[k] = FluidAt(s, w.i, w.j, k, s.P(w.i, w.j, k));
    const float pid = s.PID(n, k);
    const float mobo = s.MOBO(n, k), mobw = s.MOBW(n, k), mobg = s.MOBG(n, k);
    sum = sum + Quotient(pid * mobo, f.bo);
    if (qwspec != 0.0f) sum = sum + Quotient(pid * mobw, f.bw);
    if (qgspec != 0.0f) sum = sum + Quotient(pid * mobg, f.bg);
    const float mt = mobo + mobw + mobg;
    // A layer without any mobile phase takes no share of the fractions.
    if (mt != 0.0f) {
      fo = fo + mobo / mt;
      fw = fw + mobw / mt;
      fg = fg + mobg / mt;
    }
    bsum = bsum + f.bo;
  }

  float q = qospec;
  if (qtspec != 0.0f) {
    // Total reservoir rate converted to an oil rate with the mean oil formation
    // volume factor of the layers and the oil share of the mobility.
    const float mean_bo = bsum / static_cast<float>(w.bottom - w.top + 1);
    const float ftotal = fo + fw + fg;
    q = (mean_bo != 0.0f && ftotal != 0.0f) ? qtspec / mean_bo * fo / ftotal : 0.0f;
  }
  if (sum == 0.0f) return;

  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const Fluid& f = fluid[k];
    const float pid = s.PID(n, k);
    const float mobo = s.MOBO(n, k), mobw = s.MOBW(n, k), mobg = s.MOBG(n, k);
    float qo = 0.0f, qw = 0.0f, qg = 0.0f;
    if (qospec > 0.0f || qtspec > 0.0f) {
      if (mobo == 0.0f) continue;
      qo = Quotient(pid * mobo * q * kFt3PerBarrel, f.bo * sum);
      qw = Quotient(qo * mobw * f.bo, mobo * f.bw);
      qg = (Quotient(mobg * f.bo, mobo * f.bg) + f.rso) * qo + qw * f.rsw;
    } else if (qwspec > 0.0f) {
      if (mobw == 0.0f) continue;
      qw = Quotient(pid * mobw * qwspec * kFt3PerBarrel, f.bw * sum);
      qo = Quotient(qw * mobo * f.bw, mobw * f.bo);
      qg = (Quotient(mobg * f.bw, mobw * f.bg) + f.rsw) * qw + qo * f.rso;
    } else if (qgspec > 0.0f) {
      if (mobg == 0.0f) continue;
      qg = Quotient(pid * mobg * qgspec * kScfPerMcf, f.bg * sum);
      qw = Quotient(qg * mobw * f.bg, mobg * f.bw);
      qo = Quotient(qg * mobo * f.bg, mobg * f.bo);
    } else {
      continue;
    }
    s.QOLAYER(key, k) = qo;
    s.QWLAYER(key, k) = qw;
    s.QGLAYER(key, k) = qg;
  }
}

// Step 5: rate-specified injection, shared by PID times total mobility.
void RateInjector(ReservoirState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  float total = 0.0f;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const float mt = s.MOBO(n, k) + s.MOBW(n, k) + s.MOBG(n, k);
    total = total + s.PID(n, k) * mt;
  }
  if (total == 0.0f) return;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const float mt = s.MOBO(n, k) + s.MOBW(n, k) + s.MOBG(n, k);
    const float share = s.PID(n, k) * mt / total;
    if (s.QOSPEC(n) < kInjectionThreshold) {
      s.QOLAYER(key, k) = share * s.QOSPEC(n) * kFt3PerBarrel;
    } else if (s.WELLKIND(n) == KindRateWaterInjector) {
      s.QWLAYER(key, k) = share * s.QWSPEC(n) * kFt3PerBarrel;
    } else {
      s.QGLAYER(key, k) = share * s.QGSPEC(n) * kScfPerMcf;
    }
  }
}

// Gas of an explicit producing layer: solution gas of the water, plus free and
// solution gas with the oil when the layer produces oil.
float ExplicitProducerGas(float qo, float qw, float mobo, float mobg, const Fluid& f) {
  float qg = qw * f.rsw;
  if (qo > 0.0f && mobo != 0.0f) qg = qg + (Quotient(mobg * f.bo, mobo * f.bg) + f.rso) * qo;
  return qg;
}

// Oil and water of an explicit producing layer at block pressure p; nothing
// flows back into the reservoir.
void ExplicitProducerLiquids(const ReservoirState& s, int32_t n, int32_t k, float p,
                             const Fluid& f, float& qo, float& qw) {
  const float bhfp = s.BHFP(n, k);
  const float dp = p - bhfp;
  qo = Quotient(dp * s.PID(n, k) * s.MOBO(n, k) * kFt3PerBarrel, f.bo);
  qw = Quotient(dp * s.PID(n, k) * s.MOBW(n, k) * kFt3PerBarrel, f.bw);
  if (bhfp >= p) {
    qo = 0.0f;
    qw = 0.0f;
  }
}

// Step 6, kinds -1 to -3: rates from the old-time-level block pressures.
void ExplicitWell(ReservoirState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  const int32_t kind = s.WELLKIND(n);
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const float pold = s.POLD(w.i, w.j, k);
    const float bhfp = s.BHFP(n, k);
    const float dp = pold - bhfp;
    const float mt = s.MOBO(n, k) + s.MOBW(n, k) + s.MOBG(n, k);
    if (kind == KindExplicitProducer) {
      const Fluid f = FluidAt(s, w.i, w.j, k, pold);
      float qo = 0.0f, qw = 0.0f;
      ExplicitProducerLiquids(s, n, k, pold, f, qo, qw);
      s.QOLAYER(key, k) = qo;
      s.QWLAYER(key, k) = qw;
      s.QGLAYER(key, k) = ExplicitProducerGas(qo, qw, s.MOBO(n, k), s.MOBG(n, k), f);
    } else if (kind == KindExplicitWaterInjector) {
      const Fluid f = FluidAt(s, w.i, w.j, k, pold);
      float qw = Quotient(mt * dp * s.PID(n, k) * kFt3PerBarrel, f.bw);
      if (bhfp <= pold) qw = 0.0f;
      s.QWLAYER(key, k) = qw;
    } else if (kind == KindExplicitGasInjector) {
      const Fluid f = FluidAt(s, w.i, w.j, k, pold);
      float qg = Quotient(mt * dp * s.PID(n, k) * kFt3PerBarrel, f.bg);
      if (bhfp <= pold) qg = 0.0f;
      s.QGLAYER(key, k) = qg;
    }
  }
}

// Well gas rate of the back-pressure equation a*q + b*q^2 = delta (q in
// MMSCF/D, delta the pseudo-pressure drawdown), in SCF/D. With b = 0 the
// equation is linear; with a = 0 as well, or no real root, there is no rate.
float BackPressureRate(float a, float b, float delta) {
  if (b == 0.0f) return a != 0.0f ? delta * kScfPerMmscf / a : 0.0f;
  const float radicand = a * a + 4.0f * b * delta;
  if (radicand < 0.0f) return 0.0f;
  return (std::sqrt(radicand) - a) * kScfPerMmscf / (2.0f * b);
}

// Step 6, kind -4: the gas producer on its back-pressure curve, at the block
// pressures. Its coefficients are those of the well number WELLNUM.
void BackPressureWell(ReservoirState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  Fluid fluid[MaxWellLayers + 1];
  float sum = 0.0f;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    fluid[k] = FluidAt(s, w.i, w.j, k, s.P(w.i, w.j, k));
    sum = sum + Quotient(s.PID(n, k) * s.MOBG(n, k), fluid[k].bg);
  }
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const Fluid& f = fluid[k];
    const float p = s.P(w.i, w.j, k);
    float qo = 0.0f, qw = 0.0f;
    ExplicitProducerLiquids(s, n, k, p, f, qo, qw);
    const float delta =
        PseudoPressure(s, w.i, w.j, k, p) - PseudoPressure(s, w.i, w.j, k, s.BHFP(n, k));
    float q = 0.0f;
    if (delta >= 0.0f && sum != 0.0f) q = BackPressureRate(s.ALIT(key), s.BLIT(key), delta);
    const float share = Quotient(q * s.PID(n, k) * s.MOBG(n, k), f.bg * sum);
    s.QOLAYER(key, k) = qo;
    s.QWLAYER(key, k) = qw;
    s.QGLAYER(key, k) = qo * f.rso + qw * f.rsw + share;
  }
}

void LimitMessageRule(Listing& L) { L.at(10).rep('-', 110); }

void WriteMinimumOilRateMessage(Listing& L, const ReservoirState& s, int32_t n) {
  L.nl();
  LimitMessageRule(L);
  L.nl().at(10).text("MINIMUM OIL RATE NOT ACHIEVED BY WELL #").integer(n, 3)
      .text(", AREAL LOCATION").integer(s.WELLI(n), 3).text(",").integer(s.WELLJ(n), 3)
      .text(" AFTER").fix(s.ETI, 10, 2).text(" DAYS OF ELAPSED TIME.").nl();
  LimitMessageRule(L);
  L.end();
}

void WriteLayerLimitMessage(Listing& L, const ReservoirState& s, const char* text, int32_t k,
                            int32_t n) {
  L.nl();
  LimitMessageRule(L);
  L.nl().at(10).text(text).integer(k, 3).text(", WELL #").integer(n, 3)
      .text(", AREAL LOCATION").integer(s.WELLI(n), 3).text(",").integer(s.WELLJ(n), 3)
      .text(" AFTER").fix(s.ETI, 10, 2).text(" DAYS OF ELAPSED TIME.").nl();
  LimitMessageRule(L);
  L.end();
}

void ShutLayer(ReservoirState& s, int32_t n, int32_t k) {
  const int32_t key = s.WELLNUM(n);
  s.PID(n, k) = 0.0f;
  s.QOLAYER(key, k) = 0.0f;
  s.QWLAYER(key, k) = 0.0f;
  s.QGLAYER(key, k) = 0.0f;
}

// Step 7: minimum and maximum rates of the explicit wells.
void ExplicitLimits(Listing& L, ReservoirState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  const int32_t kind = s.WELLKIND(n);
  if (kind == KindExplicitProducer) {
    float so = 0.0f, sw = 0.0f, sp = 0.0f;
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      so = so + s.QOLAYER(key, k);
      sw = sw + s.QWLAYER(key, k);
      sp = sp + s.PID(n, k);
    }
    if (!(sp > 0.0f)) return;
    if (s.QOSPEC(n) * kFt3PerBarrel > so) {
      // The well cannot deliver its minimum oil rate: shut in every layer.
      for (int32_t k = w.top; k <= w.bottom; ++k) ShutLayer(s, n, k);
      WriteMinimumOilRateMessage(L, s, n);
      return;
    }
    float fo = 1.0f;
    if (s.QWSPEC(n) > 0.0f && s.QWSPEC(n) * kFt3PerBarrel < so) {
      fo = s.QWSPEC(n) * kFt3PerBarrel / so;
    }
    float ft = 1.0f;
    if (s.QTSPEC(n) > 0.0f && s.QTSPEC(n) * kFt3PerBarrel < (so + sw) * fo) {
      ft = s.QTSPEC(n) * kFt3PerBarrel / ((so + sw) * fo);
    }
    const float f = fo * ft;
    if (!(f < 1.0f)) return;
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      const Fluid fl = FluidAt(s, w.i, w.j, k, s.POLD(w.i, w.j, k));
      const float qo = s.QOLAYER(key, k) * f;
      const float qw = s.QWLAYER(key, k) * f;
      s.QOLAYER(key, k) = qo;
      s.QWLAYER(key, k) = qw;
      s.QGLAYER(key, k) = ExplicitProducerGas(qo, qw, s.MOBO(n, k), s.MOBG(n, k), fl);
    }
  } else if (kind == KindExplicitWaterInjector) {
    float sum = 0.0f;
    for (int32_t k = w.top; k <= w.bottom; ++k) sum = sum + s.QWLAYER(key, k);
    if (s.QWSPEC(n) < 0.0f && std::fabs(s.QWSPEC(n)) * kFt3PerBarrel < std::fabs(sum)) {
      const float factor = s.QWSPEC(n) * kFt3PerBarrel / sum;
      for (int32_t k = w.top; k <= w.bottom; ++k) s.QWLAYER(key, k) = s.QWLAYER(key, k) * factor;
    }
  } else if (kind == KindExplicitGasInjector) {
    float sum = 0.0f;
    for (int32_t k = w.top; k <= w.bottom; ++k) sum = sum + s.QGLAYER(key, k);
    if (s.QGSPEC(n) < 0.0f && std::fabs(s.QGSPEC(n)) * kScfPerMcf < std::fabs(sum)) {
      const float factor = s.QGSPEC(n) * kScfPerMcf / sum;
      for (int32_t k = w.top; k <= w.bottom; ++k) s.QGLAYER(key, k) = s.QGLAYER(key, k) * factor;
    }
  }
}

// Step 8: GOR and WOR limits. While the well exceeds a limit, the layer with
// the worst ratio is shut (a tie keeps the uppermost layer for GOR and the
// lowest for WOR); layers producing no oil are shut on the way. Every pass
// shuts a layer, so the well has run out of layers after as many passes as it
// has layers.
void RatioLimits(Listing& L, ReservoirState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  const int32_t passes = w.bottom - w.top + 1;
  for (int32_t pass = 0; pass < passes; ++pass) {
    float so = 0.0f, sw = 0.0f, sg = 0.0f;
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      so = so + s.QOLAYER(key, k);
      sw = sw + s.QWLAYER(key, k);
      sg = sg + s.QGLAYER(key, k);
    }
    float gor = 0.0f, wor = 0.0f;
    if (so != 0.0f) {
      gor = sg * kFt3PerBarrel / so;
      wor = sw / so;
    }
    if (gor > s.GORLIMIT(n)) {
      for (int32_t k = w.top; k <= w.bottom; ++k) {
        if (s.QOLAYER(key, k) != 0.0f) {
          s.LAYERGOR(k) = s.QGLAYER(key, k) * kFt3PerBarrel / s.QOLAYER(key, k);
        } else {
          ShutLayer(s, n, k);
          s.LAYERGOR(k) = 0.0f;
        }
      }
      int32_t worst = w.top;
      for (int32_t k = w.top; k <= w.bottom; ++k)
        if (s.LAYERGOR(k) > s.LAYERGOR(worst)) worst = k;
      ShutLayer(s, n, worst);
      WriteLayerLimitMessage(L, s, "GOR LIMIT EXCEEDED BY LAYER K =", worst, n);
    } else if (wor > s.WORLIMIT(n)) {
      for (int32_t k = w.top; k <= w.bottom; ++k) {
        if (s.QOLAYER(key, k) != 0.0f) {
          s.LAYERWOR(k) = s.QWLAYER(key, k) / s.QOLAYER(key, k);
        } else {
          ShutLayer(s, n, k);
          s.LAYERWOR(k) = 0.0f;
        }
      }
      int32_t worst = w.bottom;
      for (int32_t k = w.top; k <= w.bottom; ++k)
        if (s.LAYERWOR(k) >= s.LAYERWOR(worst)) worst = k;
      ShutLayer(s, n, worst);
      WriteLayerLimitMessage(L, s, "WOR LIMIT EXCEEDED BY LAYER K =", worst, n);
    } else {
      return;
    }
  }
}

// Step 9: flowing pressure of each layer from its rates, and the block sums.
void FlowingPressuresAndBlockSums(ReservoirState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    s.BHFPCALC(n, k) = 0.0f;
    const float pid = s.PID(n, k);
    const float p = s.P(w.i, w.j, k);
    if (!(pid > kMinimumPid && p > 0.0f)) continue;
    const Fluid f = FluidAt(s, w.i, w.j, k, p);
    const float qo = s.QOLAYER(key, k), qw = s.QWLAYER(key, k), qg = s.QGLAYER(key, k);
    // Reservoir-condition withdrawal: liquids plus free gas (total gas less the
    // gas in solution in the produced oil and water).
    const float withdrawal = qo + qw + qg - qo * f.rso - qw * f.rsw;
    const float mobility = Quotient(s.MOBO(n, k), f.bo) + Quotient(s.MOBW(n, k), f.bw) +
                           Quotient(s.MOBG(n, k), f.bg);
    const float conductance = kFt3PerBarrel * pid * mobility;
    // A layer without mobile fluid has no flowing pressure.
    if (conductance != 0.0f) s.BHFPCALC(n, k) = p - withdrawal / conductance;
  }
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    s.QOBLOCK(w.i, w.j, k) = s.QOBLOCK(w.i, w.j, k) + s.QOLAYER(key, k);
    s.QWBLOCK(w.i, w.j, k) = s.QWBLOCK(w.i, w.j, k) + s.QWLAYER(key, k);
    s.QGBLOCK(w.i, w.j, k) = s.QGBLOCK(w.i, w.j, k) + s.QGLAYER(key, k);
  }
}

}  // namespace

void ComputeWellRates(Listing& L, ReservoirState& s) {
  const int32_t nmax = WellLoopEnd(s);

  SetWellLimits(L, s);

  s.QOBLOCK.Fill(0.0f);
  s.QWBLOCK.Fill(0.0f);
  s.QGBLOCK.Fill(0.0f);
  s.QOLAYER.Fill(0.0f);
  s.QWLAYER.Fill(0.0f);
  s.QGLAYER.Fill(0.0f);

  // Mobilities of every active well; rate-specified wells take their rates at once.
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, n, w)) continue;
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      s.BHFPCALC(n, k) = -1.0f;
      SetMobilities(s, n, w.i, w.j, k);
    }
    const int32_t kind = s.WELLKIND(n);
    if (kind < 0) continue;
    if (kind == KindRateProducer && s.QOSPEC(n) > kInjectionThreshold) {
      RateProducer(s, n, w);
    } else {
      RateInjector(s, n, w);
    }
  }

  // Explicit pressure-specified wells; the back-pressure gas wells come last.
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, n, w) || s.WELLKIND(n) >= 0) continue;
    ExplicitWell(s, n, w);
  }
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, n, w) || s.WELLKIND(n) != KindBackPressureGasWell) continue;
    BackPressureWell(s, n, w);
  }

  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, n, w)) continue;
    ExplicitLimits(L, s, n, w);
  }

  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, n, w) || s.LIMITCHECK(n) == 0) continue;
    if (s.WELLKIND(n) < KindImplicitBelow) continue;
    RatioLimits(L, s, n, w);
  }

  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, n, w) || s.WELLKIND(n) < KindImplicitBelow) continue;
    FlowingPressuresAndBlockSums(s, n, w);
  }
}

}  // namespace quarling
