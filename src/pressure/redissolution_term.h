#pragma once
// The right-hand-side term of gas re-dissolution (REPRS 2). After the free
// gas of a block dissolved at the last acceptance, its fluids fill the pore
// volume at a relaxed pressure P1 below (or above) its pressure P; the block
// keeps VOID = PV * CT * (P - P1). Measuring the accumulation from P1 instead
// of POLD adds VOID / DELT to B, so the solve moves P toward the relaxed
// pressure. Added in every assembly of the step (every stage, every repeat).
#include <cstdint>

#include "state/divide.h"
#include "state/state.h"

namespace quarling {

inline void AddRedissolutionVoid(ReservoirState& s, int32_t NX, int32_t NY, int32_t NZ,
                                 float DELT) {
  for (int32_t k = 1; k <= NZ; ++k) {
    for (int32_t j = 1; j <= NY; ++j) {
      for (int32_t i = 1; i <= NX; ++i) {
        if (s.VOID(i, j, k) != 0.0f) s.B(i, j, k) = s.B(i, j, k) + DivideOrZero(s.VOID(i, j, k), DELT);
      }
    }
  }
}

}  // namespace quarling
