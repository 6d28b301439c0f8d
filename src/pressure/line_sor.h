#pragma once
// Line successive over-relaxation solvers of the pressure equation. The three
// are one algorithm; they differ only in the direction of the lines:
//   LSORX  lines along x (I), taken K outer, J inner; off-line terms y then z
//   LSORY  lines along y (J), taken K outer, I inner; off-line terms x then z
//   LSORZ  lines along z (K), taken I outer, J inner; off-line terms y then x
// Each line is solved exactly by tridiagonal elimination with the coupling to
// the other lines taken from the latest pressures (Gauss-Seidel order), and
// the line solution is over-relaxed into P.
#include <cstdint>

#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Solves the assembled equations (AW..AB, E, B) for P, starting from the
// pressures in P, and returns the number of iterations performed.
//
//   NX, NY, NZ          grid dimensions
//   OMEGA               over-relaxation factor; the solver may replace it by
//                       an estimate from the observed convergence rate, which
//                       the caller keeps for later calls
//   TOL                 converged when the largest pressure change of an
//                       iteration is at most TOL (psi)
//   TOL1                OMEGA is re-estimated when two successive change
//                       ratios differ by at most TOL1; 0 keeps OMEGA fixed
//   MITER               iteration limit; on reaching it the solver prints the
//                       convergence failure and returns the last iterate
//   DELT, PrevDelt      current and previous step sizes (no effect)
//   NextLsorDebugStep   the success message is printed when NSTEP equals it
//   NSTEP               current time-step number
//
// A zero pivot in the elimination of a line is a fatal error: the message is
// written, FatalErrorCount grows by 1, P is left unchanged and 0 returned.
int32_t LSORX(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float DELT, float PrevDelt,
              int32_t NextLsorDebugStep, int32_t NSTEP);
int32_t LSORY(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float DELT, float PrevDelt,
              int32_t NextLsorDebugStep, int32_t NSTEP);
int32_t LSORZ(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float DELT, float PrevDelt,
              int32_t NextLsorDebugStep, int32_t NSTEP);

}  // namespace quarling
