#include "wells/well_rates.h"

#include <cmath>

#include "state/divide.h"
#include "state/fluid.h"
#include "state/region.h"
#include "state/relperm.h"
#include "state/units.h"

namespace quarling {

namespace {

using units::CubicFeetPerBarrel;
constexpr float kScfPerMcf = 1000.0f;
constexpr float kScfPerMmscf = 1.0e6f;
// Oil fields at or below this are injection rates.
constexpr float kInjectionThreshold = -0.001f;
// Layers with a smaller PID are treated as shut when the flowing pressure is computed.
constexpr float kMinimumPid = 0.0001f;

// What the rate formulas use of a layer's fluid.
constexpr uint32_t kRateFluid = FluidPart::Volumes | FluidPart::Ratios;

// Fluid properties of block (i, j, k) at pressure p in its PVT region, the oil
// on the undersaturated curve above the block's bubble point.
template <uint32_t Parts>
Fluid FluidAt(const WellReservoir& r, int32_t i, int32_t j, int32_t k, float p) {
  return PvtTables(r.tables).at<Parts>(p, r.tables.IPVT(i, j, k), r.blocks.PBOT(i, j, k));
}

float PseudoPressure(const WellReservoir& r, int32_t i, int32_t j, int32_t k, float p) {
  return FluidAt<FluidPart::Psp>(r, i, j, k, p).psp;
}

// Largest per-rock-region maximum over the well's layers, starting from 0.
float LargestRegionMaximum(const WellReservoir& res, const WellState& s, int32_t n,
                           const RegionVector& maxima) {
  float largest = 0.0f;
  WellLayers w;
  if (!CompletedLayers(s, res.grid, n, w)) return largest;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const float v = RegionEntry(maxima, res.tables.IROCK(w.i, w.j, k));
    if (v > largest) largest = v;
  }
  return largest;
}

// Step 1: the producing limits of every slot.
void SetWellLimits(Listing& L, const WellReservoir& res, const RunControlState& control,
                   WellState& s) {
  const int32_t nmax = WellLoopEnd(s.NWELLMAX);
  for (int32_t n = 1; n <= nmax; ++n) {
    s.GORLIMIT(n) = control.GORMAX;
    s.WORLIMIT(n) = control.WORMAX;
    s.LIMITCHECK(n) = 1;
    s.LAYERGOR(n) = 0.0f;
    s.LAYERWOR(n) = 0.0f;
    if (s.GORLIMIT(n) == 0.0f) {
      L.sp(1).text("STARTING LOOP 2").end();
      s.GORLIMIT(n) = LargestRegionMaximum(res, s, n, control.GORMAXREGION);
    }
    if (s.WORLIMIT(n) == 0.0f) {
      s.WORLIMIT(n) = LargestRegionMaximum(res, s, n, control.WORMAXREGION);
    }
  }
}

// Step 3: phase mobilities of one completed block at its pressure.
void SetMobilities(const WellReservoir& res, WellState& s, int32_t n, int32_t i, int32_t j,
                   int32_t k) {
  const TableState& t = res.tables;
  const BlockState& b = res.blocks;
  const Fluid f = FluidAt<FluidPart::Viscosities>(res, i, j, k, b.P(i, j, k));
  const int32_t r = t.IROCK(i, j, k);
  const SaturationTables sat(t, r);
  const float so = b.SO(i, j, k), sw = b.SW(i, j, k), sg = b.SG(i, j, k);
  const BlockCurveValues block{sg, sat.at(t.KROW, so), sat.at(t.KRW, sw), sat.at(t.KRG, sg)};
  const float kro =
      RegionEntry(t.KR3P, r) != 0 ? ThreePhaseOilRelPerm(sat, so, sw, &block) : block.krow;
  s.MOBW(n, k) = DivideOrZero(block.krw, f.muw);
  s.MOBO(n, k) = DivideOrZero(kro, f.muo);
  s.MOBG(n, k) = DivideOrZero(block.krg, f.mug);
}

// Step 4: a rate-specified producer. The target is shared over the layers in
// proportion to PID times the mobility over the formation volume factor of the
// phases whose rate fields are given.
void RateProducer(const WellReservoir& res, WellState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  const float qospec = s.QOSPEC(n), qwspec = s.QWSPEC(n), qgspec = s.QGSPEC(n);
  const float qtspec = s.QTSPEC(n);
  Fluid fluid[MaxWellLayers + 1];
  float sum = 0.0f, fo = 0.0f, fw = 0.0f, fg = 0.0f, bsum = 0.0f;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const Fluid& f = fluid[k] = FluidAt<kRateFluid>(res, w.i, w.j, k, res.blocks.P(w.i, w.j, k));
    const float pid = s.PID(n, k);
    const float mobo = s.MOBO(n, k), mobw = s.MOBW(n, k), mobg = s.MOBG(n, k);
    sum = sum + DivideOrZero(pid * mobo, f.bo);
    if (qwspec != 0.0f) sum = sum + DivideOrZero(pid * mobw, f.bw);
    if (qgspec != 0.0f) sum = sum + DivideOrZero(pid * mobg, f.bg);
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
      qo = DivideOrZero(pid * mobo * q * CubicFeetPerBarrel, f.bo * sum);
      qw = DivideOrZero(qo * mobw * f.bo, mobo * f.bw);
      qg = (DivideOrZero(mobg * f.bo, mobo * f.bg) + f.rso) * qo + qw * f.rsw;
    } else if (qwspec > 0.0f) {
      if (mobw == 0.0f) continue;
      qw = DivideOrZero(pid * mobw * qwspec * CubicFeetPerBarrel, f.bw * sum);
      qo = DivideOrZero(qw * mobo * f.bw, mobw * f.bo);
      qg = (DivideOrZero(mobg * f.bw, mobw * f.bg) + f.rsw) * qw + qo * f.rso;
    } else if (qgspec > 0.0f) {
      if (mobg == 0.0f) continue;
      qg = DivideOrZero(pid * mobg * qgspec * kScfPerMcf, f.bg * sum);
      qw = DivideOrZero(qg * mobw * f.bg, mobg * f.bw);
      qo = DivideOrZero(qg * mobo * f.bg, mobg * f.bo);
    } else {
      continue;
    }
    s.QOLAYER(key, k) = qo;
    s.QWLAYER(key, k) = qw;
    s.QGLAYER(key, k) = qg;
  }
}

// Step 5: rate-specified injection, shared by PID times total mobility.
void RateInjector(WellState& s, int32_t n, const WellLayers& w) {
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
      s.QOLAYER(key, k) = share * s.QOSPEC(n) * CubicFeetPerBarrel;
    } else if (s.WELLKIND(n) == KindRateWaterInjector) {
      s.QWLAYER(key, k) = share * s.QWSPEC(n) * CubicFeetPerBarrel;
    } else {
      s.QGLAYER(key, k) = share * s.QGSPEC(n) * kScfPerMcf;
    }
  }
}

// Gas of an explicit producing layer: solution gas of the water, plus free and
// solution gas with the oil when the layer produces oil.
float ExplicitProducerGas(float qo, float qw, float mobo, float mobg, const Fluid& f) {
  float qg = qw * f.rsw;
  if (qo > 0.0f && mobo != 0.0f) qg = qg + (DivideOrZero(mobg * f.bo, mobo * f.bg) + f.rso) * qo;
  return qg;
}

// Oil and water of an explicit producing layer at block pressure p; nothing
// flows back into the reservoir.
void ExplicitProducerLiquids(const WellState& s, int32_t n, int32_t k, float p, const Fluid& f,
                             float& qo, float& qw) {
  const float bhfp = s.BHFP(n, k);
  const float dp = p - bhfp;
  qo = DivideOrZero(dp * s.PID(n, k) * s.MOBO(n, k) * CubicFeetPerBarrel, f.bo);
  qw = DivideOrZero(dp * s.PID(n, k) * s.MOBW(n, k) * CubicFeetPerBarrel, f.bw);
  if (bhfp >= p) {
    qo = 0.0f;
    qw = 0.0f;
  }
}

// Step 6, kinds -1 to -3: rates from the old-time-level block pressures.
void ExplicitWell(const WellReservoir& res, WellState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  const int32_t kind = s.WELLKIND(n);
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const float pold = res.blocks.POLD(w.i, w.j, k);
    const float bhfp = s.BHFP(n, k);
    const float dp = pold - bhfp;
    const float mt = s.MOBO(n, k) + s.MOBW(n, k) + s.MOBG(n, k);
    if (kind == KindExplicitProducer) {
      const Fluid f = FluidAt<kRateFluid>(res, w.i, w.j, k, pold);
      float qo = 0.0f, qw = 0.0f;
      ExplicitProducerLiquids(s, n, k, pold, f, qo, qw);
      s.QOLAYER(key, k) = qo;
      s.QWLAYER(key, k) = qw;
      s.QGLAYER(key, k) = ExplicitProducerGas(qo, qw, s.MOBO(n, k), s.MOBG(n, k), f);
    } else if (kind == KindExplicitWaterInjector) {
      const Fluid f = FluidAt<FluidPart::Bw>(res, w.i, w.j, k, pold);
      float qw = DivideOrZero(mt * dp * s.PID(n, k) * CubicFeetPerBarrel, f.bw);
      if (bhfp <= pold) qw = 0.0f;
      s.QWLAYER(key, k) = qw;
    } else if (kind == KindExplicitGasInjector) {
      const Fluid f = FluidAt<FluidPart::Bg>(res, w.i, w.j, k, pold);
      float qg = DivideOrZero(mt * dp * s.PID(n, k) * CubicFeetPerBarrel, f.bg);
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
void BackPressureWell(const WellReservoir& res, WellState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  Fluid fluid[MaxWellLayers + 1];
  float sum = 0.0f;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    fluid[k] = FluidAt<kRateFluid>(res, w.i, w.j, k, res.blocks.P(w.i, w.j, k));
    sum = sum + DivideOrZero(s.PID(n, k) * s.MOBG(n, k), fluid[k].bg);
  }
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const Fluid& f = fluid[k];
    const float p = res.blocks.P(w.i, w.j, k);
    float qo = 0.0f, qw = 0.0f;
    ExplicitProducerLiquids(s, n, k, p, f, qo, qw);
    const float delta =
        PseudoPressure(res, w.i, w.j, k, p) - PseudoPressure(res, w.i, w.j, k, s.BHFP(n, k));
    float q = 0.0f;
    if (delta >= 0.0f && sum != 0.0f) q = BackPressureRate(s.ALIT(key), s.BLIT(key), delta);
    const float share = DivideOrZero(q * s.PID(n, k) * s.MOBG(n, k), f.bg * sum);
    s.QOLAYER(key, k) = qo;
    s.QWLAYER(key, k) = qw;
    s.QGLAYER(key, k) = qo * f.rso + qw * f.rsw + share;
  }
}

void LimitMessageRule(Listing& L) { L.at(10).rep('-', 110); }

void WriteMinimumOilRateMessage(Listing& L, const WellState& s, float eti, int32_t n) {
  L.nl();
  LimitMessageRule(L);
  L.nl().at(10).text("MINIMUM OIL RATE NOT ACHIEVED BY WELL #").integer(n, 3)
      .text(", AREAL LOCATION").integer(s.WELLI(n), 3).text(",").integer(s.WELLJ(n), 3)
      .text(" AFTER").fix(eti, 10, 2).text(" DAYS OF ELAPSED TIME.").nl();
  LimitMessageRule(L);
  L.end();
}

void WriteLayerLimitMessage(Listing& L, const WellState& s, float eti, const char* text,
                            int32_t k, int32_t n) {
  L.nl();
  LimitMessageRule(L);
  L.nl().at(10).text(text).integer(k, 3).text(", WELL #").integer(n, 3)
      .text(", AREAL LOCATION").integer(s.WELLI(n), 3).text(",").integer(s.WELLJ(n), 3)
      .text(" AFTER").fix(eti, 10, 2).text(" DAYS OF ELAPSED TIME.").nl();
  LimitMessageRule(L);
  L.end();
}

void ShutLayer(WellState& s, int32_t n, int32_t k) {
  const int32_t key = s.WELLNUM(n);
  s.PID(n, k) = 0.0f;
  s.QOLAYER(key, k) = 0.0f;
  s.QWLAYER(key, k) = 0.0f;
  s.QGLAYER(key, k) = 0.0f;
}

// An explicit producer's minimum oil rate (QOSPEC) and its maximum water
// (QWSPEC, read as a maximum oil rate) and total (QTSPEC) rates.
void ExplicitProducerLimits(Listing& L, const WellReservoir& res, float eti, WellState& s,
                            int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  float so = 0.0f, sw = 0.0f, sp = 0.0f;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    so = so + s.QOLAYER(key, k);
    sw = sw + s.QWLAYER(key, k);
    sp = sp + s.PID(n, k);
  }
  if (!(sp > 0.0f)) return;
  if (s.QOSPEC(n) * CubicFeetPerBarrel > so) {
    // The well cannot deliver its minimum oil rate: shut in every layer.
    for (int32_t k = w.top; k <= w.bottom; ++k) ShutLayer(s, n, k);
    WriteMinimumOilRateMessage(L, s, eti, n);
    return;
  }
  float fo = 1.0f;
  if (s.QWSPEC(n) > 0.0f && s.QWSPEC(n) * CubicFeetPerBarrel < so) {
    fo = s.QWSPEC(n) * CubicFeetPerBarrel / so;
  }
  float ft = 1.0f;
  if (s.QTSPEC(n) > 0.0f && s.QTSPEC(n) * CubicFeetPerBarrel < (so + sw) * fo) {
    ft = s.QTSPEC(n) * CubicFeetPerBarrel / ((so + sw) * fo);
  }
  const float f = fo * ft;
  if (!(f < 1.0f)) return;
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    const Fluid fl = FluidAt<kRateFluid>(res, w.i, w.j, k, res.blocks.POLD(w.i, w.j, k));
    const float qo = s.QOLAYER(key, k) * f;
    const float qw = s.QWLAYER(key, k) * f;
    s.QOLAYER(key, k) = qo;
    s.QWLAYER(key, k) = qw;
    s.QGLAYER(key, k) = ExplicitProducerGas(qo, qw, s.MOBO(n, k), s.MOBG(n, k), fl);
  }
}

// An explicit injector's maximum rate: spec (negative, in the rate field's
// unit) times unit (to the layer rates' unit). Layer rates whose sum exceeds
// it in size are scaled down to it.
void CapInjectionRate(WellLayerArray& q, int32_t key, const WellLayers& w, float spec,
                      float unit) {
  float sum = 0.0f;
  for (int32_t k = w.top; k <= w.bottom; ++k) sum = sum + q(key, k);
  if (spec < 0.0f && std::fabs(spec) * unit < std::fabs(sum)) {
    const float factor = spec * unit / sum;
    for (int32_t k = w.top; k <= w.bottom; ++k) q(key, k) = q(key, k) * factor;
  }
}

// Step 7: minimum and maximum rates of the explicit wells.
void ExplicitLimits(Listing& L, const WellReservoir& res, float eti, WellState& s, int32_t n,
                    const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  const int32_t kind = s.WELLKIND(n);
  if (kind == KindExplicitProducer) {
    ExplicitProducerLimits(L, res, eti, s, n, w);
  } else if (kind == KindExplicitWaterInjector) {
    CapInjectionRate(s.QWLAYER, key, w, s.QWSPEC(n), CubicFeetPerBarrel);
  } else if (kind == KindExplicitGasInjector) {
    CapInjectionRate(s.QGLAYER, key, w, s.QGSPEC(n), kScfPerMcf);
  }
}

// Step 8: GOR and WOR limits. While the well exceeds a limit, the layer with
// the worst ratio is shut (a tie keeps the uppermost layer for GOR and the
// lowest for WOR); layers producing no oil are shut on the way. Every pass
// shuts a layer, so the well has run out of layers after as many passes as it
// has layers.
void RatioLimits(Listing& L, float eti, WellState& s, int32_t n, const WellLayers& w) {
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
      gor = sg * CubicFeetPerBarrel / so;
      wor = sw / so;
    }
    if (gor > s.GORLIMIT(n)) {
      for (int32_t k = w.top; k <= w.bottom; ++k) {
        if (s.QOLAYER(key, k) != 0.0f) {
          s.LAYERGOR(k) = s.QGLAYER(key, k) * CubicFeetPerBarrel / s.QOLAYER(key, k);
        } else {
          ShutLayer(s, n, k);
          s.LAYERGOR(k) = 0.0f;
        }
      }
      int32_t worst = w.top;
      for (int32_t k = w.top; k <= w.bottom; ++k)
        if (s.LAYERGOR(k) > s.LAYERGOR(worst)) worst = k;
      ShutLayer(s, n, worst);
      WriteLayerLimitMessage(L, s, eti, "GOR LIMIT EXCEEDED BY LAYER K =", worst, n);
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
      WriteLayerLimitMessage(L, s, eti, "WOR LIMIT EXCEEDED BY LAYER K =", worst, n);
    } else {
      return;
    }
  }
}

// Step 9: flowing pressure of each layer from its rates, and the block sums.
void FlowingPressuresAndBlockSums(const WellReservoir& res, WellState& s, int32_t n,
                                  const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    s.BHFPCALC(n, k) = 0.0f;
    const float pid = s.PID(n, k);
    const float p = res.blocks.P(w.i, w.j, k);
    if (!(pid > kMinimumPid && p > 0.0f)) continue;
    const Fluid f = FluidAt<kRateFluid>(res, w.i, w.j, k, p);
    const float qo = s.QOLAYER(key, k), qw = s.QWLAYER(key, k), qg = s.QGLAYER(key, k);
    // Reservoir-condition withdrawal: liquids plus free gas (total gas less the
    // gas in solution in the produced oil and water).
    const float withdrawal = qo + qw + qg - qo * f.rso - qw * f.rsw;
    const float mobility = DivideOrZero(s.MOBO(n, k), f.bo) + DivideOrZero(s.MOBW(n, k), f.bw) +
                           DivideOrZero(s.MOBG(n, k), f.bg);
    const float conductance = CubicFeetPerBarrel * pid * mobility;
    // A layer without mobile fluid has no flowing pressure.
    if (conductance != 0.0f) s.BHFPCALC(n, k) = p - withdrawal / conductance;
  }
  AddLayerRatesToBlocks(s, n, w);
}

}  // namespace

void ComputeWellRates(Listing& L, const WellReservoir& res, const RunControlState& control,
                      float eti, WellState& s) {
  const GridState& grid = res.grid;
  const int32_t nmax = WellLoopEnd(s.NWELLMAX);

  SetWellLimits(L, res, control, s);

  s.QOBLOCK.Fill(0.0f);
  s.QWBLOCK.Fill(0.0f);
  s.QGBLOCK.Fill(0.0f);
  s.QOLAYER.Fill(0.0f);
  s.QWLAYER.Fill(0.0f);
  s.QGLAYER.Fill(0.0f);

  // Mobilities of every active well; rate-specified wells take their rates at once.
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, grid, n, w)) continue;
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      s.BHFPCALC(n, k) = -1.0f;
      SetMobilities(res, s, n, w.i, w.j, k);
    }
    const int32_t kind = s.WELLKIND(n);
    if (kind < 0) continue;
    if (kind == KindRateProducer && s.QOSPEC(n) > kInjectionThreshold) {
      RateProducer(res, s, n, w);
    } else {
      RateInjector(s, n, w);
    }
  }

  // Explicit pressure-specified wells; the back-pressure gas wells come last.
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, grid, n, w) || s.WELLKIND(n) >= 0) continue;
    ExplicitWell(res, s, n, w);
  }
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, grid, n, w) || s.WELLKIND(n) != KindBackPressureGasWell) continue;
    BackPressureWell(res, s, n, w);
  }

  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, grid, n, w)) continue;
    ExplicitLimits(L, res, eti, s, n, w);
  }

  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, grid, n, w) || s.LIMITCHECK(n) == 0) continue;
    if (s.WELLKIND(n) < KindImplicitBelow) continue;
    RatioLimits(L, eti, s, n, w);
  }

  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveWell(s, grid, n, w) || s.WELLKIND(n) < KindImplicitBelow) continue;
    FlowingPressuresAndBlockSums(res, s, n, w);
  }
}

}  // namespace quarling
