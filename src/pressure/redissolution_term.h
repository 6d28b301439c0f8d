#pragma once
// The right-hand-side term of gas re-dissolution (REPRS 2). After the free
// gas of a block dissolved at the last acceptance, its fluids fill the pore
// volume at a relaxed pressure P1 below (or above) its pressure P; the block
// keeps VOID = PV * CT * (P - P1). Measuring the accumulation from P1 instead
// of POLD adds VOID / DELT to B, so the solve moves P toward the relaxed
// pressure. Added in every assembly of the step (every stage, every repeat).
#include <cstdint>

#include "state/block_state.h"
#include "state/pressure_system.h"

namespace quarling {

// B += VOID * RDELT for every block of the system's grid with a VOID; RDELT
// = 1/DELT as the accumulation term PV * CT * RDELT takes it, so that the
// two terms of the block measure the same pressure difference.
inline void AddRedissolutionVoid(const BlockState& blocks, float RDELT, PressureSystem& system) {
  const BlockArray& b = system.RightHandSide();
  for (int32_t k = 1; k <= system.NZ(); ++k) {
    for (int32_t j = 1; j <= system.NY(); ++j) {
      for (int32_t i = 1; i <= system.NX(); ++i) {
        const int32_t e = BlockArray::Index(i, j, k);
        const float v = blocks.VOID.data[e];
        if (v != 0.0f) system.SetRightHandSide(e, b.data[e] + v * RDELT);
      }
    }
  }
}

}  // namespace quarling
