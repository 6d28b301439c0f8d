#pragma once
// The fluid evaluator: PVT properties at a pressure in a PVT region, read from
// the tables through the lookups of state/lookup.h.
//
//   const PvtTables pvt(s);   // s: the TableState (or the ReservoirState)
//   const Fluid f = pvt.at<FluidPart::Bo | FluidPart::Bw>(p, s.IPVT(i, j, k), s.PBOT(i, j, k));
//
// A call names the quantities it needs as a compile-time set of FluidPart bits
// (all of them by default); only those are looked up, the other members of
// the Fluid stay 0. The evaluator runs for every block in every assembly, so
// it is inline and the part set is a template argument: a call site pays only
// for the lookups it asks for.
//
// The region is checked once: a region number outside the tables gives a
// Fluid of zeros, as the lookups give 0 for it.
//
// Oil properties: at() follows the undersaturated curve above the bubble
// point pbot (UndersaturatedLookup with the region's BSLOPE, RSLOPE, VSLOPE);
// atSaturated() reads the saturated table at the pressure (LinearLookup).
// Slopes: the step lookups of the slope tables at the pressure; for
// undersaturated oil (pbot < p) in at(), the oil slopes are the region's
// BSLOPE and RSLOPE instead.
#include <cstdint>

#include "state/lookup.h"
#include "state/region.h"
#include "state/table_state.h"

namespace quarling {

// The quantities of a Fluid, as bits of a set.
struct FluidPart {
  static constexpr uint32_t Bo = 1u << 0;           // oil FVF, RB/STB
  static constexpr uint32_t Rso = 1u << 1;          // solution gas-oil ratio, ft3/ft3
  static constexpr uint32_t Muo = 1u << 2;          // oil viscosity, cp
  static constexpr uint32_t Bw = 1u << 3;           // water FVF, RB/STB
  static constexpr uint32_t Rsw = 1u << 4;          // solution gas-water ratio, ft3/ft3
  static constexpr uint32_t Muw = 1u << 5;          // water viscosity, cp
  static constexpr uint32_t Bg = 1u << 6;           // gas FVF, ft3/SCF
  static constexpr uint32_t Mug = 1u << 7;          // gas viscosity, cp
  static constexpr uint32_t OilSlopes = 1u << 8;    // dbodp, drsodp
  static constexpr uint32_t WaterSlopes = 1u << 9;  // dbwdp, drswdp
  static constexpr uint32_t GasSlope = 1u << 10;    // dbgdp
  static constexpr uint32_t RockCr = 1u << 11;      // rock compressibility, 1/psi
  static constexpr uint32_t Psp = 1u << 12;         // gas pseudo-pressure, psia2/cp

  static constexpr uint32_t Volumes = Bo | Bw | Bg;
  static constexpr uint32_t Ratios = Rso | Rsw;
  static constexpr uint32_t Viscosities = Muo | Muw | Mug;
  static constexpr uint32_t Slopes = OilSlopes | WaterSlopes | GasSlope;
  static constexpr uint32_t All = Volumes | Ratios | Viscosities | Slopes | RockCr | Psp;
};

// PVT properties at one pressure; members not asked for are 0.
struct Fluid {
  float bo = 0.0f, rso = 0.0f, muo = 0.0f;
  float bw = 0.0f, rsw = 0.0f, muw = 0.0f;
  float bg = 0.0f, mug = 0.0f;
  float dbodp = 0.0f, drsodp = 0.0f;  // RB/STB/psi, 1/psi
  float dbwdp = 0.0f, drswdp = 0.0f;  // RB/STB/psi, 1/psi
  float dbgdp = 0.0f;                 // ft3/SCF/psi
  float cr = 0.0f;                    // 1/psi
  float psp = 0.0f;                   // psia2/cp
};

// How the evaluator finds a pressure in the tables: by the walk of
// LinearLookup and StepLookup, or, for tables whose pressure columns are
// known to be finite and never decreasing (every table of a run that has
// reached its time steps: the table section and the restart checks refuse
// any other), by the bisection of SortedLinearPoint (the step tables from
// its point, StepEntryFrom), which gives the same numbers.
enum class PressureSearch { Walk, Sorted };

// A view of the PVT tables of a TableState.
class PvtTables {
 public:
  explicit PvtTables(const TableState& tables, PressureSearch search = PressureSearch::Walk)
      : t_(tables), sorted_(search == PressureSearch::Sorted) {}

  // Properties at pressure p of a block in PVT region `region` whose
  // bubble-point pressure is pbot.
  template <uint32_t Parts = FluidPart::All>
  Fluid at(float p, int32_t region, float pbot) const {
    return Evaluate<Parts, false>(p, region, pbot);
  }

  // Properties at pressure p with the oil on its saturated curve.
  template <uint32_t Parts = FluidPart::All>
  Fluid atSaturated(float p, int32_t region) const {
    return Evaluate<Parts, true>(p, region, 0.0f);
  }

  // The pressure at which the saturated oil holds the solution ratio rs
  // (ft3/ft3): the oil table read backwards, RSO against POT (LinearLookup;
  // by bisection where the recorded order of RSO covers the table).
  float bubblePoint(float rs, int32_t region) const {
    if (!IsRegion(region)) return 0.0f;
    const int32_t n = t_.NOIL(region);
    const bool ordered = t_.Order.recorded != 0 && WithinOrdered(n, t_.Order.RSO(region));
    return LinearValue(region, t_.RSO, t_.POT, LinearPointIn(ordered, region, t_.RSO, n, rs));
  }

 private:
  template <uint32_t Parts, uint32_t Part>
  static constexpr bool Wants = (Parts & Part) != 0;

  template <uint32_t Parts, bool Saturated>
  Fluid Evaluate(float p, int32_t r, float pb) const {
    if (!IsRegion(r)) return Fluid{};
    return sorted_ ? EvaluateSorted<Parts, Saturated>(p, r, pb)
                   : EvaluateWalking<Parts, Saturated>(p, r, pb);
  }

  template <uint32_t Parts, bool Saturated>
  Fluid EvaluateWalking(float p, int32_t r, float pb) const {
    using F = FluidPart;
    Fluid f;
    const int32_t noil = t_.NOIL(r), nwat = t_.NWAT(r), ngas = t_.NGAS(r);
    if constexpr (Wants<Parts, F::Bo>) f.bo = Oil<Saturated>(r, pb, t_.BSLOPE(r), t_.BO, noil, p);
    if constexpr (Wants<Parts, F::Rso>) f.rso = Oil<Saturated>(r, pb, t_.RSLOPE(r), t_.RSO, noil, p);
    if constexpr (Wants<Parts, F::Muo>) f.muo = Oil<Saturated>(r, pb, t_.VSLOPE(r), t_.MUO, noil, p);
    if constexpr (Wants<Parts, F::Bw>) f.bw = LinearLookup(r, t_.PWT, t_.BW, nwat, p);
    if constexpr (Wants<Parts, F::Rsw>) f.rsw = LinearLookup(r, t_.PWT, t_.RSW, nwat, p);
    if constexpr (Wants<Parts, F::Muw>) f.muw = LinearLookup(r, t_.PWT, t_.MUW, nwat, p);
    if constexpr (Wants<Parts, F::Bg>) f.bg = LinearLookup(r, t_.PGT, t_.BG, ngas, p);
    if constexpr (Wants<Parts, F::Mug>) f.mug = LinearLookup(r, t_.PGT, t_.MUG, ngas, p);
    if constexpr (Wants<Parts, F::OilSlopes>) {
      if (!Saturated && pb < p) {  // undersaturated oil
        f.dbodp = t_.BSLOPE(r);
        f.drsodp = t_.RSLOPE(r);
      } else {
        f.dbodp = StepLookup(r, t_.POT, t_.DBODP, noil, p);
        f.drsodp = StepLookup(r, t_.POT, t_.DRSODP, noil, p);
      }
    }
    if constexpr (Wants<Parts, F::WaterSlopes>) {
      f.dbwdp = StepLookup(r, t_.PWT, t_.DBWDP, nwat, p);
      f.drswdp = StepLookup(r, t_.PWT, t_.DRSWDP, nwat, p);
    }
    if constexpr (Wants<Parts, F::GasSlope>) f.dbgdp = StepLookup(r, t_.PGT, t_.DBGDP, ngas, p);
    if constexpr (Wants<Parts, F::RockCr>) f.cr = LinearLookup(r, t_.PRT, t_.CR, ngas, p);
    if constexpr (Wants<Parts, F::Psp>) f.psp = LinearLookup(r, t_.PGT, t_.PSP, ngas, p);
    return f;
  }

  // The same numbers for sorted pressure columns, each column searched once
  // for its argument: the columns of one table share the interval.
  template <uint32_t Parts, bool Saturated>
  Fluid EvaluateSorted(float p, int32_t r, float pb) const {
    using F = FluidPart;
    Fluid f;
    const int32_t noil = t_.NOIL(r), nwat = t_.NWAT(r), ngas = t_.NGAS(r);
    constexpr uint32_t kOil = F::Bo | F::Rso | F::Muo;
    // Saturated oil is read at p; undersaturated oil (p above the bubble
    // point) at pb, and carried from there along the slope.
    const bool under = !Saturated && !(pb >= p);
    TablePoint oil_at{};
    if constexpr ((Parts & kOil) != 0) {
      oil_at = SortedLinearPoint(r, t_.POT, noil, under ? pb : p);
      const auto oil = [&](const RegionTable& y, float slope) {
        if (!Saturated && noil < 1) return 0.0f;
        const float value = LinearValue(r, t_.POT, y, oil_at);
        return under ? UndersaturatedValue(p, pb, slope, value) : value;
      };
      if constexpr (Wants<Parts, F::Bo>) f.bo = oil(t_.BO, t_.BSLOPE(r));
      if constexpr (Wants<Parts, F::Rso>) f.rso = oil(t_.RSO, t_.RSLOPE(r));
      if constexpr (Wants<Parts, F::Muo>) f.muo = oil(t_.MUO, t_.VSLOPE(r));
    }
    constexpr uint32_t kWater = F::Bw | F::Rsw | F::Muw;
    TablePoint water_at{};
    if constexpr ((Parts & (kWater | F::WaterSlopes)) != 0) {
      water_at = SortedLinearPoint(r, t_.PWT, nwat, p);
      if constexpr (Wants<Parts, F::Bw>) f.bw = LinearValue(r, t_.PWT, t_.BW, water_at);
      if constexpr (Wants<Parts, F::Rsw>) f.rsw = LinearValue(r, t_.PWT, t_.RSW, water_at);
      if constexpr (Wants<Parts, F::Muw>) f.muw = LinearValue(r, t_.PWT, t_.MUW, water_at);
    }
    constexpr uint32_t kGas = F::Bg | F::Mug | F::Psp;
    TablePoint gas_at{};
    if constexpr ((Parts & (kGas | F::GasSlope)) != 0) {
      gas_at = SortedLinearPoint(r, t_.PGT, ngas, p);
      if constexpr (Wants<Parts, F::Bg>) f.bg = LinearValue(r, t_.PGT, t_.BG, gas_at);
      if constexpr (Wants<Parts, F::Mug>) f.mug = LinearValue(r, t_.PGT, t_.MUG, gas_at);
      if constexpr (Wants<Parts, F::Psp>) f.psp = LinearValue(r, t_.PGT, t_.PSP, gas_at);
    }
    if constexpr (Wants<Parts, F::OilSlopes>) {
      if (!Saturated && pb < p) {  // undersaturated oil
        f.dbodp = t_.BSLOPE(r);
        f.drsodp = t_.RSLOPE(r);
      } else {
        // The oil columns were read at p unless pb is not a number.
        const int32_t at =
            StepEntryFrom(r, t_.POT,
                          (Parts & kOil) != 0 && !under ? oil_at
                                                        : SortedLinearPoint(r, t_.POT, noil, p));
        f.dbodp = EntryValue(r, t_.DBODP, at);
        f.drsodp = EntryValue(r, t_.DRSODP, at);
      }
    }
    if constexpr (Wants<Parts, F::WaterSlopes>) {
      const int32_t at = StepEntryFrom(r, t_.PWT, water_at);
      f.dbwdp = EntryValue(r, t_.DBWDP, at);
      f.drswdp = EntryValue(r, t_.DRSWDP, at);
    }
    if constexpr (Wants<Parts, F::GasSlope>) {
      f.dbgdp = EntryValue(r, t_.DBGDP, StepEntryFrom(r, t_.PGT, gas_at));
    }
    if constexpr (Wants<Parts, F::RockCr>) {
      f.cr = LinearValue(r, t_.PRT, t_.CR, SortedLinearPoint(r, t_.PRT, ngas, p));
    }
    return f;
  }

  // An oil column y (BO, RSO or MUO) with its undersaturated slope, walking.
  template <bool Saturated>
  float Oil(int32_t r, float pb, float slope, const RegionTable& y, int32_t noil, float p) const {
    if constexpr (Saturated) return LinearLookup(r, t_.POT, y, noil, p);
    return UndersaturatedLookup(r, pb, slope, t_.POT, y, noil, p);
  }

  const TableState& t_;
  bool sorted_;
};

}  // namespace quarling
