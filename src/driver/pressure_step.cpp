#include "driver/pressure_step.h"

#include "pressure/direct_solver.h"
#include "pressure/line_sor.h"
#include "pressure/pressure_equation.h"

namespace quarling {

// Stage 1 only: the pressure solve by the method KSOL selects.
void SolvePressure(Listing& L, ReservoirState& s) {
  switch (s.KSOL) {
    case 1:
      GAUS1D(s, L, s.NX, s.NY, s.NZ);
      break;
    case 2:
      s.SolverIterations = LSORX(s, L, s.NX, s.NY, s.NZ, s.OMEGA, s.TOL, s.TOL1, s.MITER, s.DELT,
                                 s.PrevDelt, s.NextLsorDebugStep, s.NSTEP);
      break;
    case 3:
      s.SolverIterations = LSORY(s, L, s.NX, s.NY, s.NZ, s.OMEGA, s.TOL, s.TOL1, s.MITER, s.DELT,
                                 s.PrevDelt, s.NextLsorDebugStep, s.NSTEP);
      break;
    case 4:
      s.SolverIterations = LSORZ(s, L, s.NX, s.NY, s.NZ, s.OMEGA, s.TOL, s.TOL1, s.MITER, s.DELT,
                                 s.PrevDelt, s.NextLsorDebugStep, s.NSTEP);
      break;
    default:
      break;  // no solver: P keeps its values
  }
}

// The pressure equation by the weighting UPSTREAMOPTION selects (any other
// value assembles nothing).
void AssemblePressure(Listing& L, ReservoirState& s) {
  if (s.UPSTREAMOPTION == 0) {
    AssemblePressureEquation(s, L, s.NX, s.NY, s.NZ, s.RDELT, GravityConversion,
                             s.NextSolnDebugStep, s.DEBUGSOLN, s.NSTEP, s.NN, s.DEBUGDENSAT);
  } else if (s.UPSTREAMOPTION == 1) {
    AssemblePressureEquationTwoPoint(s, L, s.NX, s.NY, s.NZ, s.RDELT, GravityConversion,
                                     s.NextSolnDebugStep, s.DEBUGSOLN, s.NSTEP, s.NN,
                                     s.DEBUGDENSAT);
  }
}

}  // namespace quarling
