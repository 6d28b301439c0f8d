#pragma once
// The pressure solvers behind one interface: each takes the assembled
// pressure system, the pressures (the starting iterate on entry, the solution
// on exit), the settings of run control and the state's work storage, and
// returns a report of what happened. The solvers print nothing and count no
// errors; the caller writes the listing lines the report calls for, counts
// the fatal ones and keeps the over-relaxation factor for the next call.
#include <cstdint>

#include "state/pressure_system.h"
#include "state/workspace_state.h"

namespace quarling {

// Run control's settings of the iterative solvers (the direct solver reads
// none of them).
struct SolverSettings {
  // OMEGA, the over-relaxation factor to start from.
  float omega = 1.0f;
  // TOL: converged when no pressure changes by more in an iteration (psi).
  float tolerance = 0.0f;
  // TOL1: OMEGA is re-estimated when two successive change ratios differ by
  // at most this; 0 keeps OMEGA fixed.
  float omega_tolerance = 0.0f;
  // MITER, the iteration limit.
  int32_t max_iterations = 0;
};

enum class SolveStatus : int32_t {
  Converged,          // the solution is in the pressures
  IterationLimit,     // max_iterations reached: the pressures hold the last iterate
  ZeroPivot,          // zero pivot in the elimination at zero_pivot_block: pressures unchanged
  ZeroDiagonal,       // a one-block grid with E(1,1,1) = 0: pressure unchanged
  NotOneDimensional,  // the direct solver on a grid extending in two or three
                      // directions: pressures unchanged
};

struct SolverReport {
  SolveStatus status = SolveStatus::Converged;
  // Iterations performed: 0 for the direct solver, and after a zero pivot.
  int32_t iterations = 0;
  // DMAX, the largest absolute pressure change of the last iteration (psi);
  // 1 before the first.
  float largest_change = 0.0f;
  // THETA, largest_change over that of the iteration before, and RHO1, the
  // last estimate OMEGA was recomputed from (0 when none was made).
  float change_ratio = 0.0f;
  float rho = 0.0f;
  // OMEGA at return: the settings' value or the solver's improved estimate,
  // which the caller keeps for its later calls.
  float omega = 0.0f;
  BlockIndex zero_pivot_block = {};

  bool converged() const { return status == SolveStatus::Converged; }
};

using PressureSolver = SolverReport (*)(const PressureSystem& system, BlockArray& pressures,
                                        const SolverSettings& settings, WorkspaceState& work);

// Solution method KSOL of run control: 1 the direct solver, 2, 3 and 4 line
// over-relaxation along x, y and z lines; nullptr for any other value (no
// solve, the pressures keep their values).
PressureSolver SolverOfMethod(int32_t ksol);

// The direct solver of a grid that extends in at most one direction (was
// GAUS1D): the single line of blocks is eliminated exactly, the x line when
// NX > 1, otherwise the z column when NZ > 1, otherwise the y line; one block
// gives P = B/E.
SolverReport SolveDirectAlongLine(const PressureSystem& system, BlockArray& pressures,
                                  const SolverSettings& settings, WorkspaceState& work);

// Line successive over-relaxation (were LSORX, LSORY, LSORZ). The three are
// one algorithm and differ only in the direction of the lines:
//   x  lines along I, taken K outer, J inner; off-line terms y then z
//   y  lines along J, taken K outer, I inner; off-line terms x then z
//   z  lines along K, taken I outer, J inner; off-line terms y then x
// Each line is solved exactly by tridiagonal elimination with the coupling to
// the other lines taken from the latest pressures (Gauss-Seidel order), and
// the line solution is over-relaxed into the pressures. OMEGA is re-estimated
// from the observed rate of convergence when TOL1 is not 0.
SolverReport SolveLineOverRelaxationX(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work);
SolverReport SolveLineOverRelaxationY(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work);
SolverReport SolveLineOverRelaxationZ(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work);

// With worker threads a line SOR sweep shares the lines of each diagonal
// among the threads only when every thread's share of the largest diagonal
// holds at least this many blocks (at least 1): the threads hand each other
// their end lines at every diagonal, which on smaller shares costs more time
// than the shares save (measured on grids up to 100 x 100 x 10, whose
// diagonals hold at most 1 000 blocks, the sweep was fastest on one thread).
// The iterate is the same either way. Tests lower it to sweep small grids
// with several threads.
inline constexpr int32_t kLineSorMinimumShare = 4096;
void SetLineSorMinimumShare(int32_t blocks);

}  // namespace quarling
