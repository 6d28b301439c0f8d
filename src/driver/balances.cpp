#include "driver/balances.h"

#include <cmath>

#include "state/lookup.h"

namespace quarling {

namespace {

// a / b, or 0 where the divisor is 0 (a block of a region without tables).
float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

}  // namespace

BlockFluid EvaluateBlockFluid(const ReservoirState& s, int32_t i, int32_t j, int32_t k) {
  const int32_t r = s.IPVT(i, j, k);
  const float p = s.P(i, j, k);
  const float pb = s.PBOT(i, j, k);
  BlockFluid f;
  f.rso = UndersaturatedLookup(r, pb, s.RSLOPE(r), s.POT, s.RSO, s.NOIL(r), p);
  f.rsw = LinearLookup(r, s.PWT, s.RSW, s.NWAT(r), p);
  f.bo = UndersaturatedLookup(r, pb, s.BSLOPE(r), s.POT, s.BO, s.NOIL(r), p);
  f.bw = LinearLookup(r, s.PWT, s.BW, s.NWAT(r), p);
  f.bg = LinearLookup(r, s.PGT, s.BG, s.NGAS(r), p);

  float dbodp = StepLookup(r, s.POT, s.DBODP, s.NOIL(r), p);
  float drsodp = StepLookup(r, s.POT, s.DRSODP, s.NOIL(r), p);
  const float dbwdp = StepLookup(r, s.PWT, s.DBWDP, s.NWAT(r), p);
  const float drswdp = StepLookup(r, s.PWT, s.DRSWDP, s.NWAT(r), p);
  const float dbgdp = StepLookup(r, s.PGT, s.DBGDP, s.NGAS(r), p);
  if (pb < p) {  // undersaturated oil
    dbodp = s.BSLOPE(r);
    drsodp = s.RSLOPE(r);
  }
  f.co = -Ratio(dbodp - f.bg * drsodp, f.bo);
  f.cw = -Ratio(dbwdp - f.bg * drswdp, f.bw);
  f.cg = -Ratio(dbgdp, f.bg);
  f.cr = LinearLookup(r, s.PRT, s.CR, s.NGAS(r), p);
  return f;
}

float TotalCompressibility(const ReservoirState& s, int32_t i, int32_t j, int32_t k,
                           const BlockFluid& f) {
  return s.SO(i, j, k) * f.co + s.SW(i, j, k) * f.cw + s.SG(i, j, k) * f.cg + f.cr;
}

void PrintDebugValues(Listing& listing, int32_t i, int32_t j, int32_t k, const float* values,
                      int count) {
  listing.sp(1).integer(i, 3).integer(j, 3).integer(k, 3);
  for (int n = 0; n < count; ++n) {
    if (n > 0 && n % 8 == 0) listing.nl();
    listing.exp(values[n], 15, 6);
  }
  listing.end();
}

void AccumulateVolumes(ReservoirState& s, int32_t i, int32_t j, int32_t k, const BlockFluid& f) {
  const float pv = s.PV(i, j, k);
  const float so = s.SO(i, j, k);
  const float sw = s.SW(i, j, k);
  const float sg = s.SG(i, j, k);
  s.OilVolumeSum += Ratio(pv * so, f.bo);
  s.WaterVolumeSum += Ratio(pv * sw, f.bw);
  s.FreeGasVolumeSum += Ratio(pv * sg, f.bg);
  s.SolutionGasVolumeSum += pv * (Ratio(f.rso * so, f.bo) + Ratio(f.rsw * sw, f.bw));
}

namespace {

void SetInPlaceFromSums(ReservoirState& s) {
  s.OilInPlace = s.OilVolumeSum * BarrelsPerCubicFoot;
  s.WaterInPlace = s.WaterVolumeSum * BarrelsPerCubicFoot;
  s.FreeGasInPlace = s.FreeGasVolumeSum * 0.001f;
  s.SolutionGasInPlace = s.SolutionGasVolumeSum * 0.001f;
  s.GasInPlace = s.FreeGasInPlace + s.SolutionGasInPlace;
}

void PrintVolumeLines(Listing& listing, float oil, float water, float solution_gas,
                      float free_gas) {
  listing.nl()
      .at(20).text("OIL IN PLACE (MILLION STB)").at(65).fix(oil, 10, 4).nl()
      .at(20).text("WATER IN PLACE (MILLION STB)").at(65).fix(water, 10, 4).nl()
      .at(20).text("SOLUTION GAS IN PLACE (BILLION SCF)").at(65).fix(solution_gas, 10, 4).nl()
      .at(20).text("FREE GAS IN PLACE (BILLION SCF)").at(65).fix(free_gas, 10, 4).nl();
}

}  // namespace

void ComputeInitialVolumes(Listing& listing, ReservoirState& s) {
  listing.text("1").nl().at(15).text("******* INITIAL FLUID VOLUMES *******").nl().end();
  s.TotalPoreVolume = 0.0f;
  s.OilVolumeSum = 0.0f;
  s.WaterVolumeSum = 0.0f;
  s.FreeGasVolumeSum = 0.0f;
  s.SolutionGasVolumeSum = 0.0f;
  float total_oil = 0.0f, total_water = 0.0f, total_solution = 0.0f, total_free = 0.0f;
  for (int32_t k = 1; k <= s.NZ; ++k) {
    float oil = 0.0f, water = 0.0f, solution = 0.0f, free_gas = 0.0f;
    for (int32_t j = 1; j <= s.NY; ++j) {
      for (int32_t i = 1; i <= s.NX; ++i) {
        const float pv = s.PV(i, j, k);
        s.TotalPoreVolume += pv;
        const BlockFluid f = EvaluateBlockFluid(s, i, j, k);
        s.BOBLOCK(i, j, k) = f.bo;
        s.BWBLOCK(i, j, k) = f.bw;
        s.BGBLOCK(i, j, k) = f.bg;
        AccumulateVolumes(s, i, j, k, f);
        s.CT(i, j, k) = TotalCompressibility(s, i, j, k, f);
        const float so = s.SOOLD(i, j, k);
        const float sw = s.SWOLD(i, j, k);
        const float sg = s.SGOLD(i, j, k);
        oil += Ratio(so * pv * BarrelsPerCubicFoot * 1.0e-6f, f.bo);
        water += Ratio(sw * pv * BarrelsPerCubicFoot * 1.0e-6f, f.bw);
        solution += (Ratio(sw * pv * f.rsw, f.bw) + Ratio(so * pv * f.rso, f.bo)) * 1.0e-9f;
        free_gas += Ratio(sg * pv * 1.0e-9f, f.bg);
        if (s.DEBUGCOMP != 0) {
          const float values[8] = {pv, s.CT(i, j, k), f.bo, so, f.bw, sw, f.bg, sg};
          PrintDebugValues(listing, i, j, k, values, 8);
        }
      }
    }
    listing.nl().at(15).text("LAYER").integer(k, 3).text(" INITIAL FLUID VOLUMES:");
    PrintVolumeLines(listing, oil, water, solution, free_gas);
    listing.end();
    total_oil += oil;
    total_water += water;
    total_solution += solution;
    total_free += free_gas;
  }
  s.InitialOil = total_oil;
  s.InitialWater = total_water;
  s.InitialSolutionGas = total_solution;
  s.InitialFreeGas = total_free;
  s.InitialGas = s.InitialSolutionGas + s.InitialFreeGas;
  listing.nl().at(15).text("TOTAL INITIAL FLUID VOLUMES IN RESERVOIR:");
  PrintVolumeLines(listing, s.InitialOil, s.InitialWater, s.InitialSolutionGas, s.InitialFreeGas);
  listing.end();

  SetInPlaceFromSums(s);
  s.OilInPlacePrev = s.OilInPlace;
  s.WaterInPlacePrev = s.WaterInPlace;
  s.GasBalance = 0.0f;
}

void UpdateInPlace(ReservoirState& s) {
  s.OilInPlacePrev = s.OilInPlace;
  s.WaterInPlacePrev = s.WaterInPlace;
  s.GasInPlacePrev = s.GasInPlace;
  SetInPlaceFromSums(s);
}

float BalancePercent(float expected, float in_place) {
  if (std::fabs(expected - in_place) < 0.0001f) return 0.0f;
  if (expected == 0.0f) return in_place > 0.0f ? 100.0f : -100.0f;
  return (in_place / expected - 1.0f) * 100.0f;
}

void ComputeFieldBalances(ReservoirState& s) {
  const float delt = s.DELT;
  const float c = BarrelsPerCubicFoot * delt;
  float sum = 0.0f, sum_old = 0.0f;
  s.StepOilProduced = 0.0f;
  s.StepWaterProduced = 0.0f;
  s.StepGasProduced = 0.0f;
  s.StepWaterInjected = 0.0f;
  s.StepGasInjected = 0.0f;
  for (int32_t k = 1; k <= s.NZ; ++k) {
    for (int32_t j = 1; j <= s.NY; ++j) {
      for (int32_t i = 1; i <= s.NX; ++i) {
        const float pv = s.PV(i, j, k);
        sum += s.P(i, j, k) * pv;
        sum_old += s.POLD(i, j, k) * pv;
        s.StepOilProduced += s.QOBLOCK(i, j, k) * c;
        const float qw = s.QWBLOCK(i, j, k);
        if (qw > 0.0f) {
          s.StepWaterProduced += qw * c;
          if (s.AQMODEL != 0) s.StepWaterInjected += s.AQRATE(i, j, k) * c;
        } else {
          s.StepWaterInjected += (s.AQRATE(i, j, k) + qw) * c;
        }
        const float qg = s.QGBLOCK(i, j, k);
        if (qg > 0.0f) {
          s.StepGasProduced += qg * delt;
        } else if (qg < 0.0f) {
          s.StepGasInjected += qg * delt;
        }
      }
    }
  }
  s.CumOil += s.StepOilProduced;
  s.CumWater += s.StepWaterProduced;
  s.CumGas += s.StepGasProduced * 0.001f;
  s.CumWaterInjected += s.StepWaterInjected;
  s.CumGasInjected += s.StepGasInjected * 0.001f;
  s.StepGasProduced = s.StepGasProduced * 0.001f;
  s.StepGasInjected = s.StepGasInjected * 0.001f;

  s.OilRate = Ratio(s.StepOilProduced, delt);
  s.WaterRate = Ratio(s.StepWaterProduced, delt);
  s.GasRate = Ratio(s.StepGasProduced, delt);
  s.WaterInjectionRate = Ratio(s.StepWaterInjected, delt);
  s.GasInjectionRate = Ratio(s.StepGasInjected, delt);

  s.AveragePressure = Ratio(sum, s.TotalPoreVolume);
  s.PrevAveragePressure = Ratio(sum_old, s.TotalPoreVolume);

  s.OilBalance = BalancePercent(s.OilInPlacePrev - s.StepOilProduced, s.OilInPlace);
  s.WaterBalance = BalancePercent(s.WaterInPlacePrev - s.StepWaterProduced - s.StepWaterInjected,
                                  s.WaterInPlace);
  s.GasBalance = BalancePercent(s.GasInPlacePrev - s.StepGasProduced - s.StepGasInjected,
                                s.GasInPlace);
  s.CumOilBalance = BalancePercent(s.InitialOil * 1.0e6f - s.CumOil, s.OilInPlace);
  s.CumWaterBalance = BalancePercent(s.InitialWater * 1.0e6f - s.CumWater - s.CumWaterInjected,
                                     s.WaterInPlace);
  s.CumGasBalance = BalancePercent(s.InitialGas * 1.0e6f - s.CumGas - s.CumGasInjected,
                                   s.GasInPlace);

  if (s.StepOilProduced == 0.0f) {
    s.ProducingGOR = 0.0f;
    s.ProducingWOR = 0.0f;
  } else {
    s.ProducingGOR = s.StepGasProduced / s.StepOilProduced;
    s.ProducingWOR = s.StepWaterProduced / s.StepOilProduced;
  }
  if (s.CumOil == 0.0f) {
    s.CumGOR = 0.0f;
    s.CumWOR = 0.0f;
  } else {
    s.CumGOR = s.CumGas / s.CumOil * 1000.0f;
    s.CumWOR = s.CumWater / s.CumOil;
  }
}

}  // namespace quarling
