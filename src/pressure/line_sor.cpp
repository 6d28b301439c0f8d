// Line successive over-relaxation of the pressure system (were LSORX, LSORY
// and LSORZ).
#include <cmath>

#include "pressure/line_elimination.h"
#include "pressure/pressure_solver.h"

namespace quarling {

namespace {

// Distance between the element numbers (BlockArray::Index) of neighbouring
// blocks along an axis.
constexpr int32_t Stride(int32_t axis) {
  return axis == AxisX ? 1 : axis == AxisY ? BlockArray::kDim1 : BlockArray::kDim1 * BlockArray::kDim2;
}

// Orientation of one line solver: the axis along the lines, the axes of the
// outer and middle loops over the lines, and the two off-line couplings in
// the order their terms are subtracted from the right-hand side.
template <int32_t LineAxis, int32_t OuterAxis, int32_t MiddleAxis, int32_t Off1Axis,
          int32_t Off2Axis>
struct Orientation {
  static constexpr int32_t line = LineAxis, outer = OuterAxis, middle = MiddleAxis;
  static constexpr int32_t off1 = Off1Axis, off2 = Off2Axis;
};
using LinesX = Orientation<AxisX, AxisZ, AxisY, AxisY, AxisZ>;
using LinesY = Orientation<AxisY, AxisZ, AxisX, AxisX, AxisZ>;
using LinesZ = Orientation<AxisZ, AxisX, AxisY, AxisY, AxisX>;

// Sweep order. Line (a, b) of the outer and middle loops reads the pressures
// of lines (a, b-1) and (a-1, b) as updated in this iteration and those of
// (a, b+1) and (a+1, b) as left by the previous one; it is coupled to no
// other line. All lines with the same a + b therefore see exactly the values
// they see in the loop order, whatever their order among themselves, once the
// lines with a smaller a + b are done. A sweep runs the lines by increasing
// a + b, up to LineGroupSize of them side by side so that their eliminations
// overlap; every number, and so the iterate, is the one the loop order gives.
// The groups are kept in the state's work storage (LineSorWork).
template <class O>
void BuildSchedule(const PressureSystem& system, LineSorWork& schedule) {
  const int32_t outer = system.Extent(O::outer), middle = system.Extent(O::middle);
  schedule.groups = 0;
  for (int32_t diagonal = 2; diagonal <= outer + middle; ++diagonal) {
    LineGroup* g = nullptr;
    for (int32_t a = 1; a <= outer; ++a) {
      const int32_t b = diagonal - a;
      if (b < 1 || b > middle) continue;
      if (g == nullptr || g->count == LineGroupSize) {
        g = &schedule.group[schedule.groups++];
        g->count = 0;
      }
      int32_t idx[3];
      idx[O::line] = 1;
      idx[O::outer] = a;
      idx[O::middle] = b;
      LineRef& ref = g->line[g->count++];
      ref.first = BlockArray::Index(idx[0], idx[1], idx[2]);
      ref.down1 = idx[O::off1] == 1 ? 0 : Stride(O::off1);
      ref.up1 = idx[O::off1] == system.Extent(O::off1) ? 0 : Stride(O::off1);
      ref.down2 = idx[O::off2] == 1 ? 0 : Stride(O::off2);
      ref.up2 = idx[O::off2] == system.Extent(O::off2) ? 0 : Stride(O::off2);
    }
  }
}

// The eliminated diagonals w and ratios u of every line. They depend on the
// coefficients only: the first iteration forms them and the later ones reuse
// them. With them, the sweep order and the group's work lists.
struct LineFactors {
  BlockArray& w;
  BlockArray& u;
  LineSorWork& work;
};

// Solves the G lines of one group side by side: each line's right-hand side
// with the latest neighbouring pressures, the elimination g(1) = r(1)/d(1),
// g(i) = (r(i) - a(i) g(i-1))/w(i), the back substitution x(m) = g(m),
// x(i) = g(i) - u(i) x(i+1), and the over-relaxed update of P; dmax rises to
// the largest absolute pressure change. With Factor the group also forms its
// lines' w(1) = d(1), u(i) = c(i)/w(i), w(i+1) = d(i+1) - u(i) a(i+1); it
// returns false, before dividing by it, at a zero pivot.
template <class O, bool Couple1, bool Couple2, bool Factor, int32_t G>
bool SweepGroup(const PressureSystem& system, float* p, LineFactors& f, const LineRef* lines,
                int32_t m, float omega, float omega1, float& dmax) {
  constexpr int32_t step = Stride(O::line);
  // All arrays of the system lie at fixed places in one flow state, so the
  // compiler reaches them from one base address.
  const float* const lower = system.Lower(O::line).data;
  const float* const upper = system.Upper(O::line).data;
  const float* const lower1 = system.Lower(O::off1).data;
  const float* const upper1 = system.Upper(O::off1).data;
  const float* const lower2 = system.Lower(O::off2).data;
  const float* const upper2 = system.Upper(O::off2).data;
  const float* const diagonal = system.Diagonal().data;
  const float* const rhs = system.RightHandSide().data;
  float* const w_line = f.w.data;
  float* const u_line = f.u.data;
  float (*const q)[MaxLineLength] = f.work.q;
  float (*const g)[MaxLineLength] = f.work.g;
  float u_prev[G];
  for (int32_t l = 0; l < m; ++l) {
    for (int32_t n = 0; n < G; ++n) {
      const LineRef& line = lines[n];
      const int32_t e = line.first + l * step;
      q[n][l] = p[e];
      float r = rhs[e];
      if (Couple1) r = (r - p[e - line.down1] * lower1[e]) - p[e + line.up1] * upper1[e];
      if (Couple2) r = (r - p[e - line.down2] * lower2[e]) - p[e + line.up2] * upper2[e];
      float w;
      if (Factor) {
        w = l == 0 ? diagonal[e] : diagonal[e] - u_prev[n] * lower[e];
        if (w == 0.0f) return false;
        w_line[e] = w;
        if (l < m - 1) {
          u_prev[n] = upper[e] / w;
          u_line[e] = u_prev[n];
        }
      } else {
        w = w_line[e];
      }
      g[n][l] = l == 0 ? r / w : (r - lower[e] * g[n][l - 1]) / w;
    }
  }
  float x[G];
  for (int32_t n = 0; n < G; ++n) x[n] = g[n][m - 1];
  for (int32_t l = m - 1; l >= 0; --l) {
    for (int32_t n = 0; n < G; ++n) {
      const int32_t e = lines[n].first + l * step;
      if (l < m - 1) x[n] = g[n][l] - u_line[e] * x[n];
      const float updated = omega * x[n] + omega1 * q[n][l];
      p[e] = updated;
      const float change = std::fabs(updated - q[n][l]);
      if (change > dmax) dmax = change;
    }
  }
  return true;
}

// One iteration over all lines; false at a zero pivot (first iteration only).
template <class O, bool Couple1, bool Couple2, bool Factor>
bool Sweep(const PressureSystem& a, float* p, LineFactors& f, int32_t m, float omega, float omega1,
           float& dmax) {
  static_assert(LineGroupSize == 4, "one case per group size");
  dmax = 0.0f;
  for (int32_t n = 0; n < f.work.groups; ++n) {
    const LineGroup& g = f.work.group[n];
    bool ok = true;
    switch (g.count) {
      case 1: ok = SweepGroup<O, Couple1, Couple2, Factor, 1>(a, p, f, g.line, m, omega, omega1, dmax); break;
      case 2: ok = SweepGroup<O, Couple1, Couple2, Factor, 2>(a, p, f, g.line, m, omega, omega1, dmax); break;
      case 3: ok = SweepGroup<O, Couple1, Couple2, Factor, 3>(a, p, f, g.line, m, omega, omega1, dmax); break;
      default: ok = SweepGroup<O, Couple1, Couple2, Factor, 4>(a, p, f, g.line, m, omega, omega1, dmax); break;
    }
    if (!ok) return false;
  }
  return true;
}

template <class O, bool Factor>
bool SweepLines(const PressureSystem& a, float* p, LineFactors& f, int32_t m, bool couple1,
                bool couple2, float omega, float omega1, float& dmax) {
  if (couple1) {
    return couple2 ? Sweep<O, true, true, Factor>(a, p, f, m, omega, omega1, dmax)
                   : Sweep<O, true, false, Factor>(a, p, f, m, omega, omega1, dmax);
  }
  return couple2 ? Sweep<O, false, true, Factor>(a, p, f, m, omega, omega1, dmax)
                 : Sweep<O, false, false, Factor>(a, p, f, m, omega, omega1, dmax);
}

// The block of the first zero pivot in the loop order of the lines (the
// grouped sweep may meet another one first).
template <class O>
BlockIndex FindZeroPivot(const PressureSystem& system, LineArrays& line) {
  const BlockArray& lower = system.Lower(O::line);
  const BlockArray& upper = system.Upper(O::line);
  const BlockArray& E = system.Diagonal();
  const int32_t m = system.Extent(O::line);
  int32_t idx[3];
  for (int32_t a = 1; a <= system.Extent(O::outer); ++a) {
    for (int32_t b = 1; b <= system.Extent(O::middle); ++b) {
      idx[O::outer] = a;
      idx[O::middle] = b;
      for (int32_t l = 1; l <= m; ++l) {
        idx[O::line] = l;
        line.a[l] = lower(idx[0], idx[1], idx[2]);
        line.d[l] = E(idx[0], idx[1], idx[2]);
        line.c[l] = upper(idx[0], idx[1], idx[2]);
      }
      const int32_t pivot = FactorLine(m, line.a, line.d, line.c, line.w, line.u);
      if (pivot == 0) continue;
      idx[O::line] = pivot;
      return {idx[AxisX], idx[AxisY], idx[AxisZ]};
    }
  }
  return {};
}

// THETA, the ratio of successive largest changes, and from it, when two
// successive ratios differ by at most TOL1, the estimate RHO1 and the new
// OMEGA = 2/(sqrt(1 - RHO1) + 1). After an iteration that changed nothing
// the ratio is 0.
void AdaptOverRelaxation(float DMAX, float DMAX_prev, float THETA_prev, float TOL1, float& THETA,
                         float& RHO1, float& OMEGA) {
  THETA = DMAX_prev != 0.0f ? DMAX / DMAX_prev : 0.0f;
  if (std::fabs(THETA - THETA_prev) > TOL1) return;
  // The estimate divides by THETA * OMEGA * OMEGA; when that is 0 (an exact
  // solve gives THETA = 0) it is undefined and OMEGA stays.
  const float denominator = THETA * OMEGA * OMEGA;
  if (denominator == 0.0f) return;
  const float t = OMEGA - 1.0f + THETA;
  RHO1 = t * t / denominator;
  if (RHO1 < 1.0f) OMEGA = 2.0f / (std::sqrt(1.0f - RHO1) + 1.0f);
}

// The first iteration: the sweep order, and a sweep that forms the line
// factors on its way. False at a zero pivot, with the pressures put back as
// the call was given them. It runs once a call and stays out of line, so that
// the later sweeps, where the time goes, are compiled into the iteration loop.
template <class O>
[[gnu::noinline]] bool FirstSweep(const PressureSystem& system, BlockArray& pressures,
                                  WorkspaceState& work, LineFactors& factors, bool couple1,
                                  bool couple2, float omega, float omega1, float& dmax) {
  BuildSchedule<O>(system, work.LineSor);
  BlockArray& start = work.Work3;
  start = pressures;
  const int32_t m = system.Extent(O::line);
  if (SweepLines<O, true>(system, pressures.data, factors, m, couple1, couple2, omega, omega1,
                          dmax)) {
    return true;
  }
  pressures = start;
  return false;
}

template <class O>
SolverReport LineOverRelaxation(const PressureSystem& system, BlockArray& pressures,
                                const SolverSettings& settings, WorkspaceState& work) {
  const int32_t m = system.Extent(O::line);
  const bool couple1 = system.Extent(O::off1) != 1;
  const bool couple2 = system.Extent(O::off2) != 1;
  // The factors go to the work arrays.
  LineFactors factors{work.Work1, work.Work2, work.LineSor};
  float* const p = pressures.data;

  int32_t iterations = 0;
  float DMAX = 1.0f;
  float THETA = 0.0f;
  float RHO1 = 0.0f;
  float OMEGA = settings.omega;
  auto finish = [&](SolveStatus status) {
    SolverReport report;
    report.status = status;
    report.iterations = iterations;
    report.largest_change = DMAX;
    report.change_ratio = THETA;
    report.rho = RHO1;
    report.omega = OMEGA;
    return report;
  };
  for (;;) {
    const float DMAX_prev = DMAX;
    const float THETA_prev = THETA;
    const float omega1 = 1.0f - OMEGA;
    if (iterations >= settings.max_iterations) return finish(SolveStatus::IterationLimit);

    ++iterations;
    if (m < 1) {
      DMAX = 0.0f;
    } else if (iterations == 1) {
      if (!FirstSweep<O>(system, pressures, work, factors, couple1, couple2, OMEGA, omega1,
                         DMAX)) {
        iterations = 0;
        SolverReport report = finish(SolveStatus::ZeroPivot);
        report.zero_pivot_block = FindZeroPivot<O>(system, work.Line);
        return report;
      }
    } else {
      SweepLines<O, false>(system, p, factors, m, couple1, couple2, OMEGA, omega1, DMAX);
    }

    if (settings.omega_tolerance != 0.0f) {
      AdaptOverRelaxation(DMAX, DMAX_prev, THETA_prev, settings.omega_tolerance, THETA, RHO1,
                          OMEGA);
    }
    if (DMAX <= settings.tolerance) return finish(SolveStatus::Converged);
  }
}

}  // namespace

SolverReport SolveLineOverRelaxationX(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work) {
  return LineOverRelaxation<LinesX>(system, pressures, settings, work);
}

SolverReport SolveLineOverRelaxationY(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work) {
  return LineOverRelaxation<LinesY>(system, pressures, settings, work);
}

SolverReport SolveLineOverRelaxationZ(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work) {
  return LineOverRelaxation<LinesZ>(system, pressures, settings, work);
}

}  // namespace quarling
