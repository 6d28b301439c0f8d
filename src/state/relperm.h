#pragma once
// Three-phase oil relative permeability.
#include <cstdint>

#include "state/table_state.h"

namespace quarling {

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

}  // namespace quarling
