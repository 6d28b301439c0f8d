/*
 * Maps the method number to a solver function; a caller must test for nullptr before calling the
 * result.
 */
#include "pressure/pressure_solver.h"

namespace quarling {

PressureSolver SolverOfMethod(int32_t ksol) {
  switch (ksol) {
    case 1: return SolveDirectAlongLine;
    case 2: return SolveLineOverRelaxationX;
    case 3: return SolveLineOverRelaxationY;
    case 4: return SolveLineOverRelaxationZ;
    default: return nullptr;
  }
}

}  // namespace quarling
