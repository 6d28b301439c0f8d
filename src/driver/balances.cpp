/*
 * Keeps the account of the fluids in the reservoir: what is in place, what a step produced or
 * injected, and how far the two disagree. ComputeInitialVolumes has to run first, because it sets
 * the total pore volume, the initial volumes and the first in-place values that the later balances
 * start from. After a step, StoreVolumeSums supplies the new sums, UpdateInPlace turns them into
 * in-place values, and ComputeFieldBalances compares those with the block rates. The last two must
 * run in that order and once per step, since they shift the previous level and add to the
 * cumulatives.
 */
#include "driver/balances.h"

#include <cmath>

#include "flow/debug_line.h"
#include "state/divide.h"
#include "state/units.h"

namespace quarling {

using units::BarrelsPerCubicFoot;

namespace {

// Oil and water come out in STB and gas in thousand SCF. The balances rely on these units when
// they subtract produced and injected volumes.
void SetInPlaceFromSums(StepState& s) {
  s.OilInPlace = s.OilVolumeSum * BarrelsPerCubicFoot;
  s.WaterInPlace = s.WaterVolumeSum * BarrelsPerCubicFoot;
  s.FreeGasInPlace = s.FreeGasVolumeSum * 0.001f;
  s.SolutionGasInPlace = s.SolutionGasVolumeSum * 0.001f;
  s.GasInPlace = s.FreeGasInPlace + s.SolutionGasInPlace;
}

// Initial fluid volumes of a layer or of the reservoir: oil and water in
// million STB, solution and free gas in billion SCF.
struct InitialVolumes {
  float oil = 0.0f, water = 0.0f, solution_gas = 0.0f, free_gas = 0.0f;
};

// Expects the caller to have left its heading line open: the first nl() ends it. The last nl()
// starts a line that stays empty, and the caller's end() writes it as the space below the block.
void PrintVolumeLines(Listing& listing, const InitialVolumes& v) {
  listing.nl()
      .at(20).text("OIL IN PLACE (MILLION STB)").at(65).fix(v.oil, 10, 4).nl()
      .at(20).text("WATER IN PLACE (MILLION STB)").at(65).fix(v.water, 10, 4).nl()
      .at(20).text("SOLUTION GAS IN PLACE (BILLION SCF)").at(65).fix(v.solution_gas, 10, 4).nl()
      .at(20).text("FREE GAS IN PLACE (BILLION SCF)").at(65).fix(v.free_gas, 10, 4).nl();
}

// Layer K of the initial fluid volumes: every block's BOBLOCK, BWBLOCK, BGBLOCK
// and CT at its pressure, its share of the volume sums and of the total pore
// volume, and the layer's volumes at the old-level saturations (which equal
// the initial state here).
InitialVolumes InitialLayer(Listing& listing, ReservoirState& s, int32_t k, VolumeSums& sums,
                            float& total_pore_volume) {
  InitialVolumes layer;
  for (int32_t j = 1; j <= s.NY; ++j) {
    for (int32_t i = 1; i <= s.NX; ++i) {
      const float pv = s.PV(i, j, k);
      // The total and the sums are passed by reference and run on through all layers, while the
      // returned volumes belong to this layer alone.
      total_pore_volume += pv;
      const BlockFluid f = EvaluateBlockFluid(s, s, i, j, k);
      s.BOBLOCK(i, j, k) = f.bo;
      s.BWBLOCK(i, j, k) = f.bw;
      s.BGBLOCK(i, j, k) = f.bg;
      AccumulateVolumes(sums, pv, s.SO(i, j, k), s.SW(i, j, k), s.SG(i, j, k), f);
      s.CT(i, j, k) = TotalCompressibility(s, i, j, k, f);
      const float so = s.SOOLD(i, j, k);
      const float sw = s.SWOLD(i, j, k);
      const float sg = s.SGOLD(i, j, k);
      layer.oil += DivideOrZero(so * pv * BarrelsPerCubicFoot * 1.0e-6f, f.bo);
      layer.water += DivideOrZero(sw * pv * BarrelsPerCubicFoot * 1.0e-6f, f.bw);
      // Gas is dissolved in both liquids, so each liquid's surface volume is multiplied by its own
      // gas ratio. No barrel factor is applied here, unlike for oil and water.
      layer.solution_gas +=
          (DivideOrZero(sw * pv * f.rsw, f.bw) + DivideOrZero(so * pv * f.rso, f.bo)) * 1.0e-9f;
      // The factor turns SCF into billion SCF. A saturation of 0.2 in a pore volume of 1,000,000
      // with f.bg of 0.005 gives 40,000,000 SCF, which is added as 0.04.
      layer.free_gas += DivideOrZero(sg * pv * 1.0e-9f, f.bg);
      if (s.DEBUGCOMP != 0) {
        PrintDebugLine(listing, i, j, k, {pv, s.CT(i, j, k), f.bo, so, f.bw, sw, f.bg, sg});
      }
    }
  }
  return layer;
}

}  // namespace

void ComputeInitialVolumes(Listing& listing, ReservoirState& s) {
  listing.text("1").nl().at(15).text("******* INITIAL FLUID VOLUMES *******").nl().end();
  VolumeSums sums;
  float total_pore_volume = 0.0f;
  InitialVolumes total;
  for (int32_t k = 1; k <= s.NZ; ++k) {
    const InitialVolumes layer = InitialLayer(listing, s, k, sums, total_pore_volume);
    listing.nl().at(15).text("LAYER").integer(k, 3).text(" INITIAL FLUID VOLUMES:");
    PrintVolumeLines(listing, layer);
    listing.end();
    total.oil += layer.oil;
    total.water += layer.water;
    total.solution_gas += layer.solution_gas;
    total.free_gas += layer.free_gas;
  }
  s.TotalPoreVolume = total_pore_volume;
  StoreVolumeSums(sums, s);
  s.InitialOil = total.oil;
  s.InitialWater = total.water;
  s.InitialSolutionGas = total.solution_gas;
  s.InitialFreeGas = total.free_gas;
  s.InitialGas = s.InitialSolutionGas + s.InitialFreeGas;
  listing.nl().at(15).text("TOTAL INITIAL FLUID VOLUMES IN RESERVOIR:");
  PrintVolumeLines(listing, total);
  listing.end();

  // Reads the sums from the state, so StoreVolumeSums must have run before. The values set here
  // are what UpdateInPlace moves to the previous level at its first call.
  SetInPlaceFromSums(s);
  s.OilInPlacePrev = s.OilInPlace;
  s.WaterInPlacePrev = s.WaterInPlace;
  s.GasBalance = 0.0f;
}

void StoreVolumeSums(const VolumeSums& sums, StepState& s) {
  s.OilVolumeSum = sums.oil;
  s.WaterVolumeSum = sums.water;
  s.FreeGasVolumeSum = sums.free_gas;
  s.SolutionGasVolumeSum = sums.solution_gas;
}

// The old values are saved before they are overwritten. A second call without new sums would make
// both levels equal and lose the change over the step.
void UpdateInPlace(StepState& s) {
  s.OilInPlacePrev = s.OilInPlace;
  s.WaterInPlacePrev = s.WaterInPlace;
  s.GasInPlacePrev = s.GasInPlace;
  SetInPlaceFromSums(s);
}

float BalancePercent(float expected, float in_place) {
  // This test comes first so that two values near zero count as balanced. It also means that
  // in_place differs from zero when expected is exactly zero, so the next line always has a sign
  // to report.
  if (std::fabs(expected - in_place) < 0.0001f) return 0.0f;
  if (expected == 0.0f) return in_place > 0.0f ? 100.0f : -100.0f;
  // Positive when more is in place than expected: 200 expected and 190 in place give -5 percent.
  return (in_place / expected - 1.0f) * 100.0f;
}

namespace {

// The block sums of a step: the pore-volume weighted pressures at the new and
// the old level, and the produced and injected volumes (gas in SCF).
struct StepSums {
  float pressure = 0.0f, pressure_old = 0.0f;
  float oil = 0.0f, water = 0.0f, gas = 0.0f, water_injected = 0.0f, gas_injected = 0.0f;
};

StepSums SumBlocks(const GridState& g, const BlockState& b, const WellState& w,
                   const AquiferState& a, float delt) {
  // Turns a rate in cubic feet into the barrels of the whole step.
  const float c = BarrelsPerCubicFoot * delt;
  StepSums sums;
  for (int32_t k = 1; k <= g.NZ; ++k) {
    for (int32_t j = 1; j <= g.NY; ++j) {
      for (int32_t i = 1; i <= g.NX; ++i) {
        const float pv = g.PV(i, j, k);
        sums.pressure += b.P(i, j, k) * pv;
        sums.pressure_old += b.POLD(i, j, k) * pv;
        sums.oil += w.QOBLOCK(i, j, k) * c;
        const float qw = w.QWBLOCK(i, j, k);
        // A positive rate is production. Otherwise the well rate and the aquifer rate are added as
        // injection, so injected volumes are negative when the rates are: -50 and -10 count as -60
        // times c. A producing block keeps the aquifer rate out of its production and books it as
        // injection only when an aquifer model is set.
        if (qw > 0.0f) {
          sums.water += qw * c;
          if (a.AQMODEL != 0) sums.water_injected += a.AQRATE(i, j, k) * c;
        } else {
          sums.water_injected += (a.AQRATE(i, j, k) + qw) * c;
        }
        const float qg = w.QGBLOCK(i, j, k);
        if (qg > 0.0f) {
          sums.gas += qg * delt;
        } else if (qg < 0.0f) {
          sums.gas_injected += qg * delt;
        }
      }
    }
  }
  return sums;
}

// Step and cumulative balances, and the producing and cumulative ratios.
void ComputeBalancesAndRatios(StepState& s) {
  s.OilBalance = BalancePercent(s.OilInPlacePrev - s.StepOilProduced, s.OilInPlace);
  // Injected volumes carry a negative sign, so subtracting them adds to the expected amount: 1000
  // in place before, 30 produced and -50 injected lead to 1020 expected.
  s.WaterBalance = BalancePercent(s.WaterInPlacePrev - s.StepWaterProduced - s.StepWaterInjected,
                                  s.WaterInPlace);
  s.GasBalance = BalancePercent(s.GasInPlacePrev - s.StepGasProduced - s.StepGasInjected,
                                s.GasInPlace);
  // The initial volumes are kept in million STB and billion SCF. The factor 1.0e6 brings them to
  // STB and thousand SCF, the units of the cumulatives and in-place values.
  s.CumOilBalance = BalancePercent(s.InitialOil * 1.0e6f - s.CumOil, s.OilInPlace);
  s.CumWaterBalance = BalancePercent(s.InitialWater * 1.0e6f - s.CumWater - s.CumWaterInjected,
                                     s.WaterInPlace);
  s.CumGasBalance = BalancePercent(s.InitialGas * 1.0e6f - s.CumGas - s.CumGasInjected,
                                   s.GasInPlace);

  // Without oil production the ratios are set to zero, which avoids a division by zero even when
  // gas or water was produced.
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

}  // namespace

void ComputeFieldBalances(const GridState& grid, const BlockState& blocks, const WellState& wells,
                          const AquiferState& aquifer, StepState& s) {
  const float delt = s.DELT;
  const StepSums sums = SumBlocks(grid, blocks, wells, aquifer, delt);
  s.StepOilProduced = sums.oil;
  s.StepWaterProduced = sums.water;
  s.StepGasProduced = sums.gas;
  s.StepWaterInjected = sums.water_injected;
  s.StepGasInjected = sums.gas_injected;

  s.CumOil += s.StepOilProduced;
  s.CumWater += s.StepWaterProduced;
  s.CumGas += s.StepGasProduced * 0.001f;
  s.CumWaterInjected += s.StepWaterInjected;
  s.CumGasInjected += s.StepGasInjected * 0.001f;
  // From here on the step's gas volumes are in thousand SCF. The cumulatives above scale the SCF
  // values themselves, so moving these two lines above them would apply the factor twice. The gas
  // rates and the balances below need the scaled values.
  s.StepGasProduced = s.StepGasProduced * 0.001f;
  s.StepGasInjected = s.StepGasInjected * 0.001f;

  s.OilRate = DivideOrZero(s.StepOilProduced, delt);
  s.WaterRate = DivideOrZero(s.StepWaterProduced, delt);
  s.GasRate = DivideOrZero(s.StepGasProduced, delt);
  s.WaterInjectionRate = DivideOrZero(s.StepWaterInjected, delt);
  s.GasInjectionRate = DivideOrZero(s.StepGasInjected, delt);

  // Weighted by pore volume: blocks at 3000 and 2000 with pore volumes 1 and 3 average to 9000 / 4
  // = 2250.
  s.AveragePressure = DivideOrZero(sums.pressure, s.TotalPoreVolume);
  s.PrevAveragePressure = DivideOrZero(sums.pressure_old, s.TotalPoreVolume);
  ComputeBalancesAndRatios(s);
}

}  // namespace quarling
