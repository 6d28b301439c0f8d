#include "driver/pressure_step.h"

#include "driver/solver_messages.h"
#include "pressure/pressure_equation.h"
#include "pressure/pressure_solver.h"

namespace quarling {

// Stage 1 only: the pressure solve by the method KSOL selects, its listing
// lines and fatal errors; OMEGA keeps the solver's estimate for later steps.
void SolvePressure(Listing& L, ReservoirState& s) {
  const PressureSolver solve = SolverOfMethod(s.KSOL);
  if (solve == nullptr) return;  // no solver: P keeps its values
  const SolverSettings settings{s.OMEGA, s.TOL, s.TOL1, s.MITER};
  const SolverReport report = solve(PressureSystem(s, s), s.P, settings, s);
  s.OMEGA = report.omega;
  s.SolverIterations = report.iterations;
  PrintSolverReport(L, s, report);
}

// The pressure equation by the weighting UPSTREAMOPTION selects (any other
// value assembles nothing).
void AssemblePressure(Listing& L, ReservoirState& s) {
  PressureSystem system(s, s);
  const AssemblyState state{s, s, s, s, s, s, &s.FlowWork.Records};
  const AssemblyStep step{.RDELT = s.RDELT,
                          .GRAVCONV = GravityConversion,
                          .NSTEP = s.NSTEP,
                          .NN = s.NN,
                          .DEBUGSOLN = s.DEBUGSOLN,
                          .NextSolnDebugStep = s.NextSolnDebugStep,
                          .DEBUGDENSAT = s.DEBUGDENSAT};
  if (s.UPSTREAMOPTION == 0) {
    AssemblePressureEquation(state, system, L, step);
  } else if (s.UPSTREAMOPTION == 1) {
    AssemblePressureEquationTwoPoint(state, system, L, step);
  }
}

}  // namespace quarling
