#pragma once
// The listing lines of a pressure solve. The solvers only report what
// happened; the driver writes the messages and counts the fatal ones.
#include <cstdint>

#include "deck/listing.h"
#include "pressure/pressure_solver.h"
#include "state/state.h"

namespace quarling {

// The name solution method KSOL's solver goes by in its messages: GAUS1D
// (direct), LSORX, LSORY, LSORZ (line over-relaxation along x, y, z); ""
// for any other value.
const char* SolverListingName(int32_t ksol);

// Writes what the report of the KSOL solver calls for:
//   - a one-block grid with E(1,1,1) = 0, the direct solver on a grid that
//     extends in two or three directions (NX, NY, NZ shown), a zero pivot (its
//     block shown): a fatal message each, counted in FatalErrorCount;
//   - the iteration limit: from position 15
//       CONVERGENCE(LSORX) WAS NOT REACHED IN int(5) ITERATIONS
//       TOL = fix(10,7) sp(10) DMAX = fix(15,7)
//     (not an error: the run goes on with the last iterate);
//   - convergence of an iterative solver in the step whose number is
//     NextLsorDebugStep: from position 5
//       CONVERGENCE(LSORX) HAS BEEN REACHED AFTER int(3) ITERATIONS sp(5) OMEGA = fix(6,3)
//       DMAX = fix(10,6) sp(5) THETA = fix(10,6) sp(5) RHO1 = fix(10,6)
//     and an empty line.
void PrintSolverReport(Listing& listing, ReservoirState& state, const SolverReport& report);

}  // namespace quarling
