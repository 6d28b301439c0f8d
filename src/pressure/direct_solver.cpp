// The direct solver of a one-dimensional grid (was GAUS1D).
#include "pressure/line_elimination.h"
#include "pressure/pressure_solver.h"

namespace quarling {

// Copies the line's coefficients into the workspace, factors them, solves, and writes the result
// back. Pressures are written only after the last possible failure, so every failure return leaves
// them untouched.
SolverReport SolveDirectAlongLine(const PressureSystem& system, BlockArray& pressures,
                                  const SolverSettings& settings, WorkspaceState& work) {
  const int32_t NX = system.NX(), NY = system.NY(), NZ = system.NZ();
  const BlockArray& E = system.Diagonal();
  const BlockArray& B = system.RightHandSide();
  SolverReport report;
  report.omega = settings.omega;
  if (NX <= 1 && NY <= 1 && NZ <= 1) {
    if (E(1, 1, 1) == 0.0f) {
      report.status = SolveStatus::ZeroDiagonal;
      return report;
    }
    pressures(1, 1, 1) = B(1, 1, 1) / E(1, 1, 1);
    return report;
  }
  // Past this test exactly one extent exceeds 1, so block() can hold the other two indices at 1: a
  // 1x1x5 grid goes on, a 1x4x5 grid returns here.
  if ((NX > 1 && NY > 1) || (NX > 1 && NZ > 1) || (NY > 1 && NZ > 1)) {
    report.status = SolveStatus::NotOneDimensional;
    return report;
  }

  // The line runs along the one axis with more than one block, x before z
  // before y; its blocks are n = 1..m along that axis.
  const int32_t axis = NX > 1 ? AxisX : NZ > 1 ? AxisZ : AxisY;
  const int32_t m = system.Extent(axis);
  const BlockArray& lower = system.Lower(axis);
  const BlockArray& upper = system.Upper(axis);
  auto block = [axis](int32_t n) {
    BlockIndex b{1, 1, 1};
    (axis == AxisX ? b.i : axis == AxisY ? b.j : b.k) = n;
    return b;
  };

  LineArrays& line = work.Line;
  for (int32_t n = 1; n <= m; ++n) {
    const BlockIndex b = block(n);
    // The elimination never reads a[1] or c[m], so whatever the couplings hold beyond the line's
    // two ends has no effect.
    line.a[n] = lower(b.i, b.j, b.k);
    line.d[n] = E(b.i, b.j, b.k);
    line.c[n] = upper(b.i, b.j, b.k);
    line.r[n] = B(b.i, b.j, b.k);
  }
  // A nonzero result is a position along the line, which block() turns into grid indices: 3 on a z
  // line gives (1, 1, 3). SolveFactoredLine divides by every w, so it must not run then.
  const int32_t pivot = FactorLine(m, line.a, line.d, line.c, line.w, line.u);
  if (pivot != 0) {
    report.status = SolveStatus::ZeroPivot;
    report.zero_pivot_block = block(pivot);
    return report;
  }
  SolveFactoredLine(m, line.a, line.r, line.w, line.u, line.g, line.x);
  for (int32_t n = 1; n <= m; ++n) {
    const BlockIndex b = block(n);
    pressures(b.i, b.j, b.k) = line.x[n];
  }
  return report;
}

}  // namespace quarling
