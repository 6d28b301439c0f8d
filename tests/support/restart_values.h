/*
 * Tests a ReservoirState group by group and returns a short text for the first value found out of
 * range, or an empty string when every test passes. Shape comes first, because the grid
 * dimensions, region counts and table counts serve later as loop limits and subscripts. Option
 * codes and wells follow, then the sweeps for infinities and NaN, then the run control and table
 * ranges, many of which are plain comparisons that a NaN would slip through. A new test therefore
 * belongs after the ones that bound its subscripts and show its operands finite. The state is only
 * read, and the helpers in detail build the texts.
 */
#pragma once
// What a restart record must hold for a run to use it, stated on its own for
// the tests and the restart fuzz target to hold the record reader to: after a
// record is accepted, ValueOutOfRange finds nothing in the state it gave.
//
//   EXPECT_EQ(quarling::testing_support::ValueOutOfRange(state), "");
//
// The ranges are those of the input sections: grid and table counts within
// the capacities, region maps and wells inside the grid, option codes the
// program knows, tables as the table section checks them, run control as run
// control checks it, and every real a finite number.
#include <cmath>
#include <cstdint>
#include <string>

#include "input/table_section.h"
#include "state/state.h"

namespace quarling::testing_support {

namespace detail {

// Appends the subscripts that are zero or more to the name, so the default -1 means "no
// subscript": Named("IROCK", 2, 1, 3) gives "IROCK 2 1 3" and Named("NSAT", 2) gives "NSAT 2".
// Zero is printed, since storage offsets start there.
inline std::string Named(const char* name, int64_t a = -1, int64_t b = -1, int64_t c = -1) {
  std::string s = name;
  if (a >= 0) s += " " + std::to_string(a);
  if (b >= 0) s += " " + std::to_string(b);
  if (c >= 0) s += " " + std::to_string(c);
  return s;
}

// Scans the whole storage of an array, not just the part the grid, wells or tables use, so a NaN
// in an unused element is reported too. The number in the text is the zero-based offset into data,
// not the one-based subscripts used elsewhere.
template <typename A>
std::string FirstNotFinite(const char* name, const A& a) {
  for (int32_t n = 0; n < A::kSize; ++n) {
    if (!std::isfinite(a.data[n])) return Named(name, n) + " is not finite";
  }
  return "";
}

}  // namespace detail

inline std::string ValueOutOfRange(const ReservoirState& v) {
  using detail::FirstNotFinite;
  using detail::Named;
  // Shape.
  if (v.NX < 1 || v.NX > MaxNX || v.NY < 1 || v.NY > MaxNY || v.NZ < 1 || v.NZ > MaxNZ) {
    return "grid dimensions";
  }
  if (v.NROCK < 1 || v.NROCK > MaxRegions || v.NPVT < 1 || v.NPVT > MaxRegions) return "region counts";
  if (v.NWELLMAX < 0 || v.NWELLMAX > MaxWells) return "NWELLMAX";
  // Runs over the regions in use and the unused ones alike: an unused region may have a count of
  // 0, but not a negative one or one beyond the table capacity. The minimum counts apply only up
  // to NROCK and NPVT.
  for (int32_t r = 1; r <= MaxRegions; ++r) {
    const int32_t counts[] = {v.NSAT(r), v.NOIL(r), v.NWAT(r), v.NGAS(r)};
    for (int32_t n : counts) {
      if (n < 0 || n > MaxTableEntries) return Named("table count of region", r);
    }
    // Two entries are the least that can meet the end point test further down, which wants a
    // negative first SAT and a last one of at least 1.05.
    if (r <= v.NROCK && v.NSAT(r) < 2) return Named("NSAT", r);
    if (r <= v.NPVT && (v.NOIL(r) < 1 || v.NWAT(r) < 1 || v.NGAS(r) < 1)) {
      return Named("PVT table count", r);
    }
  }
  // Set when a block carries a nonzero aquifer code; the AQMODEL test needs it, because a model
  // other than 0 must have at least one block to act on.
  bool aquifer_block = false;
  for (int32_t k = 1; k <= v.NZ; ++k)
    for (int32_t j = 1; j <= v.NY; ++j)
      for (int32_t i = 1; i <= v.NX; ++i) {
        if (v.IROCK(i, j, k) < 1 || v.IROCK(i, j, k) > v.NROCK) return Named("IROCK", i, j, k);
        if (v.IPVT(i, j, k) < 1 || v.IPVT(i, j, k) > v.NPVT) return Named("IPVT", i, j, k);
        // A block is either outside the aquifer (0) or carries the code of the run's one model.
        // With AQMODEL 0 every block must therefore hold 0.
        if (v.AQCODE(i, j, k) != 0 && v.AQCODE(i, j, k) != v.AQMODEL) return Named("AQCODE", i, j, k);
        if (v.AQCODE(i, j, k) != 0) aquifer_block = true;
        if (v.PV(i, j, k) < 0.0f) return Named("PV", i, j, k);
      }
  // Option codes.
  if (v.KSOL < 1 || v.KSOL > 4) return "KSOL";
  if (v.UPSTREAMOPTION != 0 && v.UPSTREAMOPTION != 1) return "UPSTREAMOPTION";
  if (v.FORMULATIONOPTION < 0) return "FORMULATIONOPTION";
  // THRUIN has to be positive only when a formulation option is chosen; with option 0 it may be
  // zero or negative, though still finite.
  if (v.FORMULATIONOPTION != 0 && !(v.THRUIN > 0.0f)) return "THRUIN";
  if (v.AQMODEL < 0 || v.AQMODEL > 12 || (v.AQMODEL != 0 && !aquifer_block)) return "AQMODEL";
  // Wells.
  for (int32_t w = 1; w <= MaxWells; ++w) {
    if (v.WELLNUM(w) < 0 || v.WELLNUM(w) > MaxWells) return Named("WELLNUM", w);
    // The limits are the integers that fit a three-column field, the width of the kind on a rate
    // card.
    if (v.WELLKIND(w) < -99 || v.WELLKIND(w) > 999) return Named("WELLKIND", w);
    if (v.LIMITCHECK(w) != 0 && v.LIMITCHECK(w) != 1) return Named("LIMITCHECK", w);
    // Four zeros mark a slot without a well, which has no location to test. The codes above are
    // tested even for such a slot, and a slot with only some of the four at zero goes on and fails
    // below.
    if (v.WELLI(w) == 0 && v.WELLJ(w) == 0 && v.TOPLAYER(w) == 0 && v.NUMLAYERS(w) == 0) continue;
    if (v.WELLI(w) < 1 || v.WELLI(w) > v.NX || v.WELLJ(w) < 1 || v.WELLJ(w) > v.NY) {
      return Named("well location", w);
    }
    // The last layer is TOPLAYER + NUMLAYERS - 1. With NZ = 4, a well from layer 3 with 2 layers
    // ends at 4 and passes; with 3 layers it ends at 5 and fails.
    if (v.NUMLAYERS(w) < 1 || v.TOPLAYER(w) < 1 || v.TOPLAYER(w) + v.NUMLAYERS(w) - 1 > v.NZ) {
      return Named("well layers", w);
    }
  }
  // Every real a finite number.
  const BlockArray* blocks[] = {&v.AQPAR1, &v.AQPAR2, &v.AQCOEF, &v.AQCONST, &v.AQRATE,
                                &v.AQCUMSTB, &v.AQRATESTB, &v.AQCUM, &v.AQPREF, &v.AQPINIT,
                                &v.P, &v.SO, &v.SW, &v.SG, &v.POLD, &v.SOOLD, &v.SWOLD, &v.SGOLD,
                                &v.BOBLOCK, &v.BWBLOCK, &v.BGBLOCK, &v.PV, &v.CT, &v.DEPTH,
                                &v.PBOT, &v.PBOTOLD};
  // The sign test on PV above is false for a NaN, so this sweep is what rejects one there.
  for (const BlockArray* a : blocks) {
    const std::string bad = FirstNotFinite("block array", *a);
    if (!bad.empty()) return bad;
  }
  const WellLayerArray* layers[] = {&v.LayerCumOil, &v.LayerCumWater, &v.LayerCumGas, &v.QOLAYER,
                                    &v.QWLAYER, &v.QGLAYER, &v.PID, &v.BHFP, &v.BHFPCALC,
                                    &v.MOBO, &v.MOBW, &v.MOBG};
  for (const WellLayerArray* a : layers) {
    const std::string bad = FirstNotFinite("well-layer array", *a);
    if (!bad.empty()) return bad;
  }
  // Entries past a region's count, and regions not in use, must be finite as well. The range tests
  // on table values below rely on this, since x < 0 and x > 1 are both false for a NaN.
  const RegionTable* tables[] = {&v.SAT, &v.KROW, &v.KRW, &v.KRG, &v.KROG, &v.PCOW, &v.PCGO,
                                 &v.POT, &v.MUO, &v.BO, &v.DBODP, &v.RSO, &v.DRSODP, &v.PWT,
                                 &v.MUW, &v.BW, &v.DBWDP, &v.RSW, &v.DRSWDP, &v.PGT, &v.PSP,
                                 &v.MUG, &v.BG, &v.DBGDP, &v.PRT, &v.CR};
  for (const RegionTable* a : tables) {
    const std::string bad = FirstNotFinite("table", *a);
    if (!bad.empty()) return bad;
  }
  const RegionVector* regions[] = {&v.AQREGRATE, &v.AQREGCUM, &v.RHOSCO, &v.RHOSCW, &v.RHOSCG,
                                   &v.VSLOPE, &v.BSLOPE, &v.RSLOPE, &v.SWR};
  for (const RegionVector* a : regions) {
    const std::string bad = FirstNotFinite("region vector", *a);
    if (!bad.empty()) return bad;
  }
  const WellVector* wells[] = {&v.GORLIMIT, &v.WORLIMIT, &v.LAYERGOR, &v.LAYERWOR,
                               &v.QOSPEC, &v.QGSPEC, &v.QWSPEC, &v.QTSPEC};
  for (const WellVector* a : wells) {
    const std::string bad = FirstNotFinite("well vector", *a);
    if (!bad.empty()) return bad;
  }
  for (int32_t h = 0; h < HistoryQuantities; ++h) {
    const std::string bad = FirstNotFinite("history", v.StepHistory[h]);
    if (!bad.empty()) return bad;
  }
  // Step numbers are kept as reals in the history, hence the comparison in float. Zero passes in
  // both quantities.
  for (int32_t n = 1; n <= MaxTimeSteps; ++n) {
    const float step = v.StepHistory[HistStep](n);
    if (step < 0.0f || step > static_cast<float>(MaxTimeSteps)) return Named("history step", n);
    if (v.StepHistory[HistTime](n) < 0.0f) return Named("history time", n);
  }
  const float scalars[] = {
      v.THRUIN, v.FACT1, v.FACT2, v.OMEGA, v.TOL, v.TOL1, v.WORMAX, v.GORMAX, v.PAMIN, v.PAMAX,
      v.CumWaterInjected, v.CumGasInjected, v.ETI, v.PMAX, v.OilInPlace, v.OilInPlacePrev,
      v.WaterInPlace, v.WaterInPlacePrev, v.FreeGasInPlace, v.GasInPlacePrev, v.OilBalance,
      v.WaterBalance, v.GasBalance, v.CumOilBalance, v.CumWaterBalance, v.CumGasBalance,
      v.InitialOil, v.InitialWater, v.InitialGas, v.InitialSolutionGas, v.InitialFreeGas,
      v.PrevDelt, v.TotalPoreVolume, v.StepOilProduced, v.StepWaterProduced, v.StepGasProduced,
      v.StepWaterInjected, v.StepGasInjected, v.PrevAveragePressure, v.AveragePressure,
      v.OilRate, v.WaterRate, v.GasRate, v.WaterInjectionRate, v.GasInjectionRate, v.CumOil,
      v.CumWater, v.CumGas, v.SolutionGasInPlace, v.GasInPlace, v.CumWOR, v.ProducingWOR,
      v.CumGOR, v.ProducingGOR, v.DSMAX, v.DPMAX, v.DATUMDEPTH, v.DATUMGRAD, v.MaxSatChange,
      v.MaxPresChange};
  for (float x : scalars) {
    if (!std::isfinite(x)) return "a scalar is not finite";
  }
  // Written as a negated >= so that a NaN fails too: NaN >= 0 is false, whereas a test for < 0
  // would let it through.
  for (int32_t n = 0; n < FaceXArray::kSize; ++n) if (!(v.TX.data[n] >= 0.0f)) return Named("TX", n);
  for (int32_t n = 0; n < FaceYArray::kSize; ++n) if (!(v.TY.data[n] >= 0.0f)) return Named("TY", n);
  for (int32_t n = 0; n < FaceZArray::kSize; ++n) if (!(v.TZ.data[n] >= 0.0f)) return Named("TZ", n);
  // Run control, times and sizes.
  if (v.FACT1 < 1.0f || v.FACT2 <= 0.0f || v.FACT2 > 1.0f) return "FACT1 or FACT2";
  // PAMAX must lie strictly above PAMIN, so equal limits are refused.
  if (v.WORMAX < 0.0f || v.GORMAX < 0.0f || v.PAMIN <= 0.0f || v.PAMAX <= v.PAMIN) {
    return "field limits";
  }
  if (v.DSMAX <= 0.0f || v.DSMAX > 1.0f || v.DPMAX <= 0.0f) return "DSMAX or DPMAX";
  if (v.ETI < 0.0f || v.PrevDelt < 0.0f || v.TotalPoreVolume < 0.0f) return "a time or a size";
  if (v.InitialOil < 0.0f || v.InitialWater < 0.0f || v.InitialGas < 0.0f ||
      v.InitialSolutionGas < 0.0f || v.InitialFreeGas < 0.0f) {
    return "an initial volume";
  }
  if (v.MaxSatChange < 0.0f || v.MaxPresChange < 0.0f) return "a largest change";
  // One past the last step is allowed: with 1000 steps, 1001 passes and 1002 fails.
  if (v.NTSTEP < 1 || v.NTSTEP > MaxTimeSteps + 1) return "NTSTEP";
  // A debug step the loop reaches is advanced by its interval without overflow.
  const int32_t debug[3][2] = {{v.NextLsorDebugStep, v.DEBUGLSOR},
                               {v.NextSolnDebugStep, v.DEBUGSOLN},
                               {v.NextCompDebugStep, v.DEBUGCOMP}};
  // The sum is formed in 64 bits so that the test cannot overflow itself: a next step of 10 with
  // an interval of 2147483647 gives 2147483657, above INT32_MAX, and is refused. A next step
  // outside 1 to MaxTimeSteps + 1 is passed over whatever its interval.
  for (const auto& d : debug) {
    if (d[0] >= 1 && d[0] <= MaxTimeSteps + 1 &&
        static_cast<int64_t>(d[0]) + d[1] > static_cast<int64_t>(INT32_MAX)) {
      return "a debug interval";
    }
  }
  if (v.PMAX < 0.0f) return "PMAX";
  // Tables of the regions in use.
  for (int32_t r = 1; r <= v.NROCK; ++r) {
    // Together with the -0.1 to 1.1 range below, this puts the first SAT in [-0.1, 0) and the last
    // in [1.05, 1.1]. The order of the entries between them is not tested.
    if (!(v.SAT(r, 1) < 0.0f) || v.SAT(r, v.NSAT(r)) < 1.05f) return Named("SAT end points", r);
    if (v.SWR(r) < 0.0f || v.SWR(r) > 1.0f) return Named("SWR", r);
    for (int32_t n = 1; n <= v.NSAT(r); ++n) {
      const float kr[] = {v.KROW(r, n), v.KRW(r, n), v.KRG(r, n), v.KROG(r, n)};
      for (float x : kr) {
        if (x < 0.0f || x > 1.0f) return Named("relative permeability", r, n);
      }
      if (v.SAT(r, n) < -0.1f || v.SAT(r, n) > 1.1f) return Named("SAT", r, n);
      if (v.PCOW(r, n) < 0.0f || v.PCGO(r, n) < 0.0f) return Named("capillary pressure", r, n);
    }
  }
  for (int32_t r = 1; r <= v.NPVT; ++r) {
    if (v.RHOSCO(r) <= 0.0f || v.RHOSCW(r) <= 0.0f || v.RHOSCG(r) <= 0.0f) return Named("density", r);
    for (int32_t n = 1; n <= v.NOIL(r); ++n) {
      // Each pressure is held against the one before it, the first against 0, so subscript 0 is
      // never read. Equal neighbours pass: 14.7, 1000, 1000 is accepted, while 14.7, 1000, 900
      // fails at entry 3.
      if (v.POT(r, n) < (n == 1 ? 0.0f : v.POT(r, n - 1)) || v.POT(r, n) > v.PMAX) return Named("POT", r, n);
      if (!UsableViscosity(v.MUO(r, n)) || !UsableVolumeFactor(v.BO(r, n)) || v.RSO(r, n) < 0.0f) {
        return Named("oil table", r, n);
      }
    }
    for (int32_t n = 1; n <= v.NWAT(r); ++n) {
      if (v.PWT(r, n) < (n == 1 ? 0.0f : v.PWT(r, n - 1)) || v.PWT(r, n) > v.PMAX) return Named("PWT", r, n);
      if (!UsableViscosity(v.MUW(r, n)) || !UsableVolumeFactor(v.BW(r, n)) || v.RSW(r, n) < 0.0f) {
        return Named("water table", r, n);
      }
    }
    for (int32_t n = 1; n <= v.NGAS(r); ++n) {
      const float pgt = v.PGT(r, n), prt = v.PRT(r, n);
      // PGT and PRT must each be non-decreasing on their own; they are not compared with each
      // other.
      if (pgt < (n == 1 ? 0.0f : v.PGT(r, n - 1)) || prt < (n == 1 ? 0.0f : v.PRT(r, n - 1))) {
        return Named("gas table pressures", r, n);
      }
      // The first PGT may not exceed PMAX at all; later ones, and every PRT, may do so by up to
      // 0.1. With PMAX = 5000, a PGT of 5000.05 fails as entry 1 but passes as entry 2, and 5000.2
      // fails in either place.
      if ((n == 1 && pgt > v.PMAX) || pgt - v.PMAX > 0.1f || prt - v.PMAX > 0.1f) {
        return Named("gas table pressures above PMAX", r, n);
      }
      if (!UsableViscosity(v.MUG(r, n)) || !UsableVolumeFactor(v.BG(r, n)) || v.PSP(r, n) < 0.0f ||
          v.CR(r, n) < 0.0f) {
        return Named("gas table", r, n);
      }
    }
  }
  return "";
}

}  // namespace quarling::testing_support
