#include "pressure/line_sor.h"

#include <cmath>
#include <string>

#include "deck/messages.h"
#include "pressure/line_elimination.h"

namespace quarling {

namespace {

enum Axis : int32_t { AxisX = 0, AxisY = 1, AxisZ = 2 };

// Orientation of one line solver: the axis along the lines, the axes of the
// outer and middle loops, and the two off-line couplings in the order their
// terms are subtracted from the right-hand side.
struct Orientation {
  int32_t line, outer, middle, off1, off2;
  const char* name;
};

constexpr Orientation kLinesX{AxisX, AxisZ, AxisY, AxisY, AxisZ, "LSORX"};
constexpr Orientation kLinesY{AxisY, AxisZ, AxisX, AxisX, AxisZ, "LSORY"};
constexpr Orientation kLinesZ{AxisZ, AxisX, AxisY, AxisY, AxisX, "LSORZ"};

// Coefficient of the neighbour below (I-1, J-1, K-1) and above along an axis.
const BlockArray& LowerCoefficient(const ReservoirState& s, int32_t axis) {
  return axis == AxisX ? s.AW : axis == AxisY ? s.AS : s.AT;
}
const BlockArray& UpperCoefficient(const ReservoirState& s, int32_t axis) {
  return axis == AxisX ? s.AE : axis == AxisY ? s.AN : s.AB;
}

inline int32_t At(const int32_t (&idx)[3]) { return BlockArray::Index(idx[0], idx[1], idx[2]); }

// Subtracts the coupling along one off-line axis from r, with the pressures
// of the two neighbours along it; at the ends of the axis the block itself
// stands in for the missing neighbour (its coefficient there is 0).
inline float SubtractOffLine(float r, const BlockArray& p, const BlockArray& lower,
                             const BlockArray& upper, int32_t (&idx)[3], int32_t axis,
                             int32_t extent, int32_t n) {
  const int32_t own = idx[axis];
  idx[axis] = own == 1 ? 1 : own - 1;
  const float p_minus = p.data[At(idx)];
  idx[axis] = own == extent ? extent : own + 1;
  const float p_plus = p.data[At(idx)];
  idx[axis] = own;
  return (r - p_minus * lower.data[n]) - p_plus * upper.data[n];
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

int32_t LineSor(const Orientation& o, ReservoirState& s, Listing& listing, int32_t NX, int32_t NY,
                int32_t NZ, float& OMEGA, float TOL, float TOL1, int32_t MITER,
                int32_t NextLsorDebugStep, int32_t NSTEP) {
  const int32_t extent[3] = {NX, NY, NZ};
  const int32_t m = extent[o.line];
  const BlockArray& line_lower = LowerCoefficient(s, o.line);
  const BlockArray& line_upper = UpperCoefficient(s, o.line);
  const BlockArray& lower1 = LowerCoefficient(s, o.off1);
  const BlockArray& upper1 = UpperCoefficient(s, o.off1);
  const BlockArray& lower2 = LowerCoefficient(s, o.off2);
  const BlockArray& upper2 = UpperCoefficient(s, o.off2);
  const bool couple1 = extent[o.off1] != 1;
  const bool couple2 = extent[o.off2] != 1;

  int32_t iterations = 0;
  float dmax = 1.0f;
  float theta = 0.0f;
  float rho1 = 0.0f;

  // The eliminated diagonals and ratios of every line depend on the
  // coefficients only; they are formed once (which also finds a zero pivot
  // before any pressure changes) and reused by every iteration.
  BlockArray w_all, u_all;
  bool factored = false;

  LineArrays line{};
  int32_t idx[3];
  for (;;) {
    const float dmax_prev = dmax;
    const float theta_prev = theta;
    const float omega1 = 1.0f - OMEGA;
    if (iterations >= MITER) {
      PrintConvergenceFailure(listing, o.name, iterations, TOL, dmax);
      return iterations;
    }

    if (!factored) {
      for (int32_t a = 1; a <= extent[o.outer]; ++a) {
        for (int32_t b = 1; b <= extent[o.middle]; ++b) {
          idx[o.outer] = a;
          idx[o.middle] = b;
          for (int32_t l = 1; l <= m; ++l) {
            idx[o.line] = l;
            const int32_t n = At(idx);
            line.a[l] = line_lower.data[n];
            line.d[l] = s.E.data[n];
            line.c[l] = line_upper.data[n];
          }
          const int32_t pivot = FactorLine(m, line.a, line.d, line.c, line.w, line.u);
          if (pivot != 0) {
            idx[o.line] = pivot;
            ReportFatal(s, listing, std::string("ZERO PIVOT IN ") + o.name + " ELIMINATION AT IJK =")
                .integer(idx[AxisX], 5)
                .integer(idx[AxisY], 5)
                .integer(idx[AxisZ], 5)
                .nl()
                .end();
            return 0;
          }
          for (int32_t l = 1; l <= m; ++l) {
            idx[o.line] = l;
            const int32_t n = At(idx);
            w_all.data[n] = line.w[l];
            u_all.data[n] = line.u[l];
          }
        }
      }
      factored = true;
    }

    ++iterations;
    dmax = 0.0f;
    for (int32_t a = 1; a <= extent[o.outer]; ++a) {
      for (int32_t b = 1; b <= extent[o.middle]; ++b) {
        idx[o.outer] = a;
        idx[o.middle] = b;
        float q[MaxLineLength + 1];
        for (int32_t l = 1; l <= m; ++l) {
          idx[o.line] = l;
          const int32_t n = At(idx);
          q[l] = s.P.data[n];
          line.a[l] = line_lower.data[n];
          line.w[l] = w_all.data[n];
          line.u[l] = u_all.data[n];
          float r = s.B.data[n];
          if (couple1) r = SubtractOffLine(r, s.P, lower1, upper1, idx, o.off1, extent[o.off1], n);
          if (couple2) r = SubtractOffLine(r, s.P, lower2, upper2, idx, o.off2, extent[o.off2], n);
          line.r[l] = r;
        }
        SolveFactoredLine(m, line.a, line.r, line.w, line.u, line.g, line.x);
        for (int32_t l = 1; l <= m; ++l) {
          idx[o.line] = l;
          const int32_t n = At(idx);
          const float p = OMEGA * line.x[l] + omega1 * q[l];
          s.P.data[n] = p;
          const float change = std::fabs(p - q[l]);
          if (change > dmax) dmax = change;
        }
      }
    }

    if (TOL1 != 0.0f) {
      // Ratio of successive changes; after an iteration that changed nothing
      // the ratio is 0.
      theta = dmax_prev != 0.0f ? dmax / dmax_prev : 0.0f;
      if (!(std::fabs(theta - theta_prev) > TOL1)) {
        // With theta = 0 (converged exactly) the estimate is undefined and
        // OMEGA stays as it is.
        const float denominator = theta * OMEGA * OMEGA;
        if (denominator != 0.0f) {
          const float t = OMEGA - 1.0f + theta;
          rho1 = t * t / denominator;
          if (rho1 < 1.0f) OMEGA = 2.0f / (std::sqrt(1.0f - rho1) + 1.0f);
        }
      }
    }

    if (dmax <= TOL) {
      if (NSTEP == NextLsorDebugStep) {
        PrintConvergence(listing, o.name, iterations, OMEGA, dmax, theta, rho1);
      }
      return iterations;
    }
  }
}

}  // namespace

int32_t LSORX(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float /*DELT*/,
              float /*PrevDelt*/, int32_t NextLsorDebugStep, int32_t NSTEP) {
  return LineSor(kLinesX, state, listing, NX, NY, NZ, OMEGA, TOL, TOL1, MITER, NextLsorDebugStep,
                 NSTEP);
}

int32_t LSORY(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float /*DELT*/,
              float /*PrevDelt*/, int32_t NextLsorDebugStep, int32_t NSTEP) {
  return LineSor(kLinesY, state, listing, NX, NY, NZ, OMEGA, TOL, TOL1, MITER, NextLsorDebugStep,
                 NSTEP);
}

int32_t LSORZ(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY, int32_t NZ,
              float& OMEGA, float TOL, float TOL1, int32_t MITER, float /*DELT*/,
              float /*PrevDelt*/, int32_t NextLsorDebugStep, int32_t NSTEP) {
  return LineSor(kLinesZ, state, listing, NX, NY, NZ, OMEGA, TOL, TOL1, MITER, NextLsorDebugStep,
                 NSTEP);
}

}  // namespace quarling
