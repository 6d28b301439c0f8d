#pragma once
// Three-phase oil relative permeability, and the saturation-table lookups of
// a rock region.
#include <cstdint>

#include "state/fluid_records.h"
#include "state/lookup.h"
#include "state/region.h"
#include "state/table_state.h"

namespace quarling {

// The saturation tables of rock region r as the lookups read them: every
// curve by LinearLookup against SAT with NSAT(r) entries (a region outside
// the tables reads 0). Where the recorded order holds a guide of SAT for
// that count the point of a saturation is found through it, otherwise by
// the walk: the same point either way. A point found once serves every
// curve at the same saturation.
class SaturationTables {
 public:
  SaturationTables(const TableState& t, int32_t r)
      : t_(t), r_(r), n_(RegionEntry(t.NSAT, r)), guide_(GuideOf(t, r, n_)) {}

  const TableState& tables() const { return t_; }
  TablePoint point(float s) const {
    return guide_ != nullptr ? GuidedLinearPoint(r_, t_.SAT, *guide_, s)
                             : LinearPoint(r_, t_.SAT, n_, s);
  }
  float value(const RegionTable& curve, const TablePoint& at) const {
    return LinearValue(r_, t_.SAT, curve, at);
  }
  float at(const RegionTable& curve, float s) const { return value(curve, point(s)); }
  // KROW at 1 - SWR(r) (SWR 0 outside the tables).
  float krocw() const {
    if (t_.Order.recorded != 0 && IsRegion(r_)) return t_.Order.KROCW(r_);
    return at(t_.KROW, 1.0f - RegionEntry(t_.SWR, r_));
  }

 private:
  static const TableGuide* GuideOf(const TableState& t, int32_t r, int32_t n) {
    if (t.Order.recorded == 0 || !IsRegion(r)) return nullptr;
    const TableGuide& g = t.Order.SATGUIDE(r);
    return g.count != 0 && g.count == n ? &g : nullptr;
  }

  const TableState& t_;
  int32_t r_, n_;
  const TableGuide* guide_;
};

// Curve values a caller already holds for the block whose so and sw it
// passes: KROW at so, KRW at sw, and KRG at the block's gas saturation sg.
struct BlockCurveValues {
  float sg;
  float krow, krw, krg;
};

// Oil relative permeability (fraction) of a block in rock region r with oil and
// water saturations so and sw (fractions), combining the oil-water and gas-oil
// curves of the region (all by LinearLookup against SAT with NSAT(r) entries):
//   sg = 1 - (so + sw);
//   sg <= 0.001: KROW at so (not clamped);
//   otherwise, with krow = KROW at 1 - sw, krog = KROG at so + sw,
//   krocw = KROW at 1 - SWR(r), krw = KRW at sw, krg = KRG at sg:
//     kro = (krow + krw) * (krog + krg) / krocw - (krw + krg), clamped to [0, 1].
// A region whose KROW at 1 - SWR is not positive has no mobile oil at
// irreducible water; the three-phase value is then 0.
// Evaluated for every block with pore volume whatever the region's KR3P; the
// caller decides by KR3P whether it is used.
float ThreePhaseOilRelPerm(const TableState& tables, int32_t r, float so, float sw);

// The same through the region's tables `sat`, taking from `block` (none:
// nullptr) the curve values it holds: KROW at so, KRW at sw, and KRG at sg
// when the computed sg has the bits of block->sg.
inline float ThreePhaseOilRelPerm(const SaturationTables& sat, float so, float sw,
                                  const BlockCurveValues* block) {
  const TableState& t = sat.tables();
  const float sg = 1.0f - (so + sw);
  if (sg <= 0.001f) return block != nullptr ? block->krow : sat.at(t.KROW, so);
  const float krow = sat.at(t.KROW, 1.0f - sw);
  const float krog = sat.at(t.KROG, so + sw);
  const float krocw = sat.krocw();
  const float krw = block != nullptr ? block->krw : sat.at(t.KRW, sw);
  const float krg = block != nullptr && FloatBits(sg) == FloatBits(block->sg) ? block->krg
                                                                             : sat.at(t.KRG, sg);
  if (!(krocw > 0.0f)) return 0.0f;
  const float oil_sum = krow + krw;
  const float gas_oil_sum = krog + krg;
  const float product = oil_sum * gas_oil_sum;
  const float scaled = product / krocw;
  const float water_gas_sum = krw + krg;
  float kro = scaled - water_gas_sum;
  if (kro > 1.0f) kro = 1.0f;
  if (kro < 0.0f) kro = 0.0f;
  return kro;
}

}  // namespace quarling
