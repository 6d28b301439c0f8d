#include "pressure/line_sor.h"

#include <cmath>
#include <string>

#include "deck/messages.h"
#include "pressure/line_elimination.h"

namespace quarling {

namespace {

enum Axis : int32_t { AxisX = 0, AxisY = 1, AxisZ = 2 };

// Distance between the element numbers (BlockArray::Index) of neighbouring
// blocks along an axis.
constexpr int32_t Stride(int32_t axis) {
  return axis == AxisX ? 1 : axis == AxisY ? BlockArray::kDim1 : BlockArray::kDim1 * BlockArray::kDim2;
}

// Coefficient of the neighbour below (I-1, J-1, K-1) and above along an axis.
const BlockArray& LowerCoefficient(const ReservoirState& s, int32_t axis) {
  return axis == AxisX ? s.AW : axis == AxisY ? s.AS : s.AT;
}
const BlockArray& UpperCoefficient(const ReservoirState& s, int32_t axis) {
  return axis == AxisX ? s.AE : axis == AxisY ? s.AN : s.AB;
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
void BuildSchedule(const int32_t (&extent)[3], LineSorWork& schedule) {
  const int32_t outer = extent[O::outer], middle = extent[O::middle];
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
      ref.up1 = idx[O::off1] == extent[O::off1] ? 0 : Stride(O::off1);
      ref.down2 = idx[O::off2] == 1 ? 0 : Stride(O::off2);
      ref.up2 = idx[O::off2] == extent[O::off2] ? 0 : Stride(O::off2);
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
bool SweepGroup(const ReservoirState& s, float* p, LineFactors& f, const LineRef* lines,
                int32_t m, float omega, float omega1, float& dmax) {
  constexpr int32_t step = Stride(O::line);
  const float* lower = LowerCoefficient(s, O::line).data;
  const float* upper = UpperCoefficient(s, O::line).data;
  const float* lower1 = LowerCoefficient(s, O::off1).data;
  const float* upper1 = UpperCoefficient(s, O::off1).data;
  const float* lower2 = LowerCoefficient(s, O::off2).data;
  const float* upper2 = UpperCoefficient(s, O::off2).data;
  float (*const q)[MaxLineLength] = f.work.q;
  float (*const g)[MaxLineLength] = f.work.g;
  float u_prev[G];
  for (int32_t l = 0; l < m; ++l) {
    for (int32_t n = 0; n < G; ++n) {
      const LineRef& line = lines[n];
      const int32_t e = line.first + l * step;
      q[n][l] = p[e];
      float r = s.B.data[e];
      if (Couple1) r = (r - p[e - line.down1] * lower1[e]) - p[e + line.up1] * upper1[e];
      if (Couple2) r = (r - p[e - line.down2] * lower2[e]) - p[e + line.up2] * upper2[e];
      float w;
      if (Factor) {
        w = l == 0 ? s.E.data[e] : s.E.data[e] - u_prev[n] * lower[e];
        if (w == 0.0f) return false;
        f.w.data[e] = w;
        if (l < m - 1) {
          u_prev[n] = upper[e] / w;
          f.u.data[e] = u_prev[n];
        }
      } else {
        w = f.w.data[e];
      }
      g[n][l] = l == 0 ? r / w : (r - lower[e] * g[n][l - 1]) / w;
    }
  }
  float x[G];
  for (int32_t n = 0; n < G; ++n) x[n] = g[n][m - 1];
  for (int32_t l = m - 1; l >= 0; --l) {
    for (int32_t n = 0; n < G; ++n) {
      const int32_t e = lines[n].first + l * step;
      if (l < m - 1) x[n] = g[n][l] - f.u.data[e] * x[n];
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
bool Sweep(const ReservoirState& s, float* p, LineFactors& f, int32_t m, float omega,
           float omega1, float& dmax) {
  static_assert(LineGroupSize == 4, "one case per group size");
  dmax = 0.0f;
  for (int32_t n = 0; n < f.work.groups; ++n) {
    const LineGroup& g = f.work.group[n];
    bool ok = true;
    switch (g.count) {
      case 1: ok = SweepGroup<O, Couple1, Couple2, Factor, 1>(s, p, f, g.line, m, omega, omega1, dmax); break;
      case 2: ok = SweepGroup<O, Couple1, Couple2, Factor, 2>(s, p, f, g.line, m, omega, omega1, dmax); break;
      case 3: ok = SweepGroup<O, Couple1, Couple2, Factor, 3>(s, p, f, g.line, m, omega, omega1, dmax); break;
      default: ok = SweepGroup<O, Couple1, Couple2, Factor, 4>(s, p, f, g.line, m, omega, omega1, dmax); break;
    }
    if (!ok) return false;
  }
  return true;
}

template <class O, bool Factor>
bool SweepLines(const ReservoirState& s, float* p, LineFactors& f, int32_t m, bool couple1,
                bool couple2, float omega, float omega1, float& dmax) {
  if (couple1) {
    return couple2 ? Sweep<O, true, true, Factor>(s, p, f, m, omega, omega1, dmax)
                   : Sweep<O, true, false, Factor>(s, p, f, m, omega, omega1, dmax);
  }
  return couple2 ? Sweep<O, false, true, Factor>(s, p, f, m, omega, omega1, dmax)
                 : Sweep<O, false, false, Factor>(s, p, f, m, omega, omega1, dmax);
}

// Reports the first zero pivot in the loop order of the lines.
template <class O>
void ReportZeroPivot(ReservoirState& s, Listing& listing, const char* name,
                     const int32_t (&extent)[3]) {
  const BlockArray& lower = LowerCoefficient(s, O::line);
  const BlockArray& upper = UpperCoefficient(s, O::line);
  const int32_t m = extent[O::line];
  LineArrays& line = s.Line;
  int32_t idx[3];
  for (int32_t a = 1; a <= extent[O::outer]; ++a) {
    for (int32_t b = 1; b <= extent[O::middle]; ++b) {
      idx[O::outer] = a;
      idx[O::middle] = b;
      for (int32_t l = 1; l <= m; ++l) {
        idx[O::line] = l;
        line.a[l] = lower(idx[0], idx[1], idx[2]);
        line.d[l] = s.E(idx[0], idx[1], idx[2]);
        line.c[l] = upper(idx[0], idx[1], idx[2]);
      }
      const int32_t pivot = FactorLine(m, line.a, line.d, line.c, line.w, line.u);
      if (pivot == 0) continue;
      idx[O::line] = pivot;
      ReportFatal(s, listing, std::string("ZERO PIVOT IN ") + name + " ELIMINATION AT IJK =")
          .integer(idx[AxisX], 5)
          .integer(idx[AxisY], 5)
          .integer(idx[AxisZ], 5)
          .nl()
          .end();
      return;
    }
  }
}

void PrintConvergenceFailure(Listing& listing, const char* name, int32_t iterations, float TOL,
                             float dmax) {
  listing.at(15)
      .text("CONVERGENCE(")
      .text(name)
      .text(") WAS NOT REACHED IN ")
      .integer(iterations, 5)
      .text(" ITERATIONS")
      .nl()
      .at(15)
      .text("TOL = ")
      .fix(TOL, 10, 7)
      .sp(10)
      .text("DMAX = ")
      .fix(dmax, 15, 7)
      .end();
}

void PrintConvergence(Listing& listing, const char* name, int32_t iterations, float omega,
                      float dmax, float theta, float rho1) {
  listing.at(5)
      .text("CONVERGENCE(")
      .text(name)
      .text(") HAS BEEN REACHED AFTER ")
      .integer(iterations, 3)
      .text(" ITERATIONS")
      .sp(5)
      .text("OMEGA = ")
      .fix(omega, 6, 3)
      .nl()
      .at(5)
      .text("DMAX = ")
      .fix(dmax, 10, 6)
      .sp(5)
      .text("THETA = ")
      .fix(theta, 10, 6)
      .sp(5)
      .text("RHO1 = ")
      .fix(rho1, 10, 6)
      .nl()
      .end();
}

template <class O>
int32_t LineSor(const char* name, ReservoirState& s, Listing& listing, int32_t NX, int32_t NY,
                int32_t NZ, float& OMEGA, float TOL, float TOL1, int32_t MITER,
                int32_t NextLsorDebugStep, int32_t NSTEP) {
  const int32_t extent[3] = {NX, NY, NZ};
  const int32_t m = extent[O::line];
  const bool couple1 = extent[O::off1] != 1;
  const bool couple2 = extent[O::off2] != 1;

  int32_t SolverIterations = 0;
  float DMAX = 1.0f;
  float THETA = 0.0f;
  float RHO1 = 0.0f;
  // The factors go to the state's work arrays, with the pressures the call
  // was given.
  LineFactors factors{s.Work1, s.Work2, s.LineSor};
  BlockArray& start = s.Work3;
  for (;;) {
    const float DMAX_prev = DMAX;
    const float THETA_prev = THETA;
    const float omega1 = 1.0f - OMEGA;
    if (SolverIterations >= MITER) {
      PrintConvergenceFailure(listing, name, SolverIterations, TOL, DMAX);
      return SolverIterations;
    }

    ++SolverIterations;
    if (m < 1) {
      DMAX = 0.0f;
    } else if (SolverIterations == 1) {
      BuildSchedule<O>(extent, s.LineSor);
      // A zero pivot ends the call with the pressures it was given.
      start = s.P;
      if (!SweepLines<O, true>(s, s.P.data, factors, m, couple1, couple2, OMEGA, omega1, DMAX)) {
        s.P = start;
        ReportZeroPivot<O>(s, listing, name, extent);
        return 0;
      }
    } else {
      SweepLines<O, false>(s, s.P.data, factors, m, couple1, couple2, OMEGA, omega1, DMAX);
    }

    if (TOL1 != 0.0f) {
      // Ratio of successive changes; after an iteration that changed nothing
      // the ratio is 0.
      THETA = DMAX_prev != 0.0f ? DMAX / DMAX_prev : 0.0f;
      if (!(std::fabs(THETA - THETA_prev) > TOL1)) {
        // The estimate divides by THETA * OMEGA * OMEGA; when that is 0 (an
        // exact solve gives THETA = 0) it is undefined and OMEGA stays.
        const float denominator = THETA * OMEGA * OMEGA;
        if (denominator != 0.0f) {
          const float t = OMEGA - 1.0f + THETA;
          RHO1 = t * t / denominator;
          if (RHO1 < 1.0f) OMEGA = 2.0f / (std::sqrt(1.0f - RHO1) + 1.0f);
        }
      }
    }

    if (DMAX <= TOL) {
      if (NSTEP == NextLsorDebugStep) {
        PrintConvergence(listing, name, SolverIterations, OMEGA, DMAX, THETA, RHO1);
      }
      return SolverIterations;
    }
  }
}

}  // namespace

int32_t LSORX(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float /*DELT*/,
              float /*PrevDelt*/, int32_t NextLsorDebugStep, int32_t NSTEP) {
  return LineSor<LinesX>("LSORX", state, listing, NX, NY, NZ, OMEGA, TOL, TOL1, MITER,
                         NextLsorDebugStep, NSTEP);
}

int32_t LSORY(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float /*DELT*/,
              float /*PrevDelt*/, int32_t NextLsorDebugStep, int32_t NSTEP) {
  return LineSor<LinesY>("LSORY", state, listing, NX, NY, NZ, OMEGA, TOL, TOL1, MITER,
                         NextLsorDebugStep, NSTEP);
}

int32_t LSORZ(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float /*DELT*/,
              float /*PrevDelt*/, int32_t NextLsorDebugStep, int32_t NSTEP) {
  return LineSor<LinesZ>("LSORZ", state, listing, NX, NY, NZ, OMEGA, TOL, TOL1, MITER,
                         NextLsorDebugStep, NSTEP);
}

}  // namespace quarling
