#include "wells/implicit_wells.h"

#include "state/divide.h"
#include "state/fluid.h"
#include "state/units.h"

namespace quarling {

namespace {

using units::CubicFeetPerBarrel;

// An active implicit well: a code below -10, a WELLNUM that keys the layer
// rates, and a column and layers inside the grid (the same wells whose
// mobilities ComputeWellRates has set).
bool ActiveImplicitWell(const WellState& wells, const GridState& grid, int32_t n, WellLayers& w) {
  return wells.WELLKIND(n) < KindImplicitBelow && ActiveWell(wells, grid, n, w);
}

}  // namespace

void AddImplicitWellTerms(const WellReservoir& res, const WellState& s, int32_t nwellmax,
                          PressureSystem& system) {
  const PvtTables pvt(res.tables);
  const BlockState& b = res.blocks;
  const int32_t nmax = WellLoopEnd(nwellmax);
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveImplicitWell(s, res.grid, n, w)) continue;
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
        const Fluid f = pvt.at<FluidPart::Bw | FluidPart::Rsw | FluidPart::Bg>(
            b.POLD(i, j, k), res.tables.IPVT(i, j, k), b.PBOT(i, j, k));
        weight = DivideOrZero(f.bw - f.bg * f.rsw, f.bw);
      }
      const float c = CubicFeetPerBarrel * s.PID(n, k) * mt * weight;
      system.AddWithdrawal(i, j, k, c, c * s.BHFP(n, k));
    }
  }
}

void ComputeImplicitWellRates(const WellReservoir& res, const FlowState& flow, WellState& s,
                              int32_t nwellmax) {
  constexpr uint32_t kRatios = FluidPart::Rso | FluidPart::Rsw;
  const PvtTables pvt(res.tables);
  const BlockState& b = res.blocks;
  const int32_t nmax = WellLoopEnd(nwellmax);
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (!ActiveImplicitWell(s, res.grid, n, w)) continue;
    const int32_t key = s.WELLNUM(n);
    const int32_t kind = s.WELLKIND(n);
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      const int32_t i = w.i, j = w.j;
      const float p = b.P(i, j, k);
      const float pold = b.POLD(i, j, k);
      const int32_t r = res.tables.IPVT(i, j, k);
      const float pb = b.PBOT(i, j, k);
      const float mobo = s.MOBO(n, k), mobw = s.MOBW(n, k), mobg = s.MOBG(n, k);
      const float mt = mobo + mobw + mobg;
      const float d = (p - s.BHFP(n, k)) * s.PID(n, k) * CubicFeetPerBarrel;
      // Gas in solution moves with the produced liquids at the mean of the
      // ratios at the two ends of the step.
      const Fluid fnew = pvt.at<kRatios>(p, r, pb);
      const Fluid fold = pvt.at<kRatios>(pold, r, pb);
      const float rso_avg = 0.5f * (fnew.rso + fold.rso);
      const float rsw_avg = 0.5f * (fnew.rsw + fold.rsw);
      if (kind == KindImplicitGasInjector) {
        s.QGLAYER(key, k) = DivideOrZero(mt, flow.BGBLOCK(i, j, k)) * d;
      } else if (kind == KindImplicitWaterInjector) {
        s.QWLAYER(key, k) = DivideOrZero(mt, flow.BWBLOCK(i, j, k)) * d;
      } else {
        const float qw = DivideOrZero(mobw, flow.BWBLOCK(i, j, k)) * d;
        const float qo = DivideOrZero(mobo, flow.BOBLOCK(i, j, k)) * d;
        s.QWLAYER(key, k) = qw;
        s.QOLAYER(key, k) = qo;
        s.QGLAYER(key, k) =
            DivideOrZero(mobg, flow.BGBLOCK(i, j, k)) * d + qo * rso_avg + qw * rsw_avg;
      }
    }
  }
  // The block sums take the rates once all layers are set.
  for (int32_t n = 1; n <= nmax; ++n) {
    WellLayers w;
    if (ActiveImplicitWell(s, res.grid, n, w)) AddLayerRatesToBlocks(s, n, w);
  }
}

}  // namespace quarling
