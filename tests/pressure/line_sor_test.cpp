#include "pressure/line_sor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "pressure/direct_solver.h"
#include "pressure_fixture.h"
#include "solver_system.h"

namespace quarling {
namespace {

using testing::BuildKnownSystem;
using testing::KnownSolution;
using testing::Lines;

using LineSolver = int32_t (*)(ReservoirState&, Listing&, int32_t, int32_t, int32_t, float&, float,
                               float, int32_t, float, float, int32_t, int32_t);

struct SolverCase {
  const char* name;
  LineSolver solve;
  int32_t nx, ny, nz;  // a grid along the solver's own lines
};

const SolverCase kSolvers[] = {
    {"LSORX", LSORX, 6, 1, 1},
    {"LSORY", LSORY, 1, 6, 1},
    {"LSORZ", LSORZ, 1, 1, 4},
};

struct SolveResult {
  int32_t iterations;
  float omega;
  std::vector<std::string> lines;
};

SolveResult Solve(const SolverCase& c, ReservoirState& s, float omega, float tol, float tol1, int32_t miter,
          int32_t next_debug = 0, int32_t nstep = 1) {
  std::ostringstream out;
  Listing listing(out);
  SolveResult run;
  run.iterations = c.solve(s, listing, s.NX, s.NY, s.NZ, omega, tol, tol1, miter, 2.0f, 1.0f,
                           next_debug, nstep);
  run.omega = omega;
  run.lines = Lines(out);
  return run;
}

// Along its own lines a one-dimensional grid is one line: with OMEGA = 1 the
// first iteration gives the direct solution and the second finds no change.
TEST(LineSor, OneDimensionalGridIsSolvedExactlyInTheFirstIteration) {
  for (const SolverCase& c : kSolvers) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, c.nx, c.ny, c.nz);
    const int32_t inactive = 2;
    testing::MakeInactiveRow(*s, c.nx > 1 ? inactive : 1, c.ny > 1 ? inactive : 1,
                             c.nz > 1 ? inactive : 1, 1555.0f);
    auto direct = NewReservoirState();
    *direct = *s;
    std::ostringstream out;
    Listing listing(out);
    GAUS1D(*direct, listing, c.nx, c.ny, c.nz);
    ASSERT_EQ(direct->FatalErrorCount, 0);

    const SolveResult run = Solve(c, *s, 1.0f, 1.0e-6f, 0.0f, 10);
    EXPECT_EQ(run.iterations, 2) << c.name;
    EXPECT_EQ(run.omega, 1.0f) << c.name;
    EXPECT_TRUE(run.lines.empty()) << c.name;
    for (int32_t n = 0; n < BlockArray::kSize; ++n) {
      EXPECT_EQ(s->P.data[n], direct->P.data[n]) << c.name << " element " << n;
    }
    EXPECT_EQ(s->P(c.nx > 1 ? inactive : 1, c.ny > 1 ? inactive : 1, c.nz > 1 ? inactive : 1),
              1555.0f);
  }
}

// In three dimensions the three orientations reach the same solution.
TEST(LineSor, OrientationsAgreeInThreeDimensions) {
  for (const SolverCase& c : kSolvers) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, 5, 4, 3);
    const SolveResult run = Solve(c, *s, 1.3f, 1.0e-3f, 0.0f, 400);
    EXPECT_LT(run.iterations, 400) << c.name;
    EXPECT_GT(run.iterations, 2) << c.name;
    for (int32_t k = 1; k <= 3; ++k) {
      for (int32_t j = 1; j <= 4; ++j) {
        for (int32_t i = 1; i <= 5; ++i) {
          EXPECT_NEAR(s->P(i, j, k), KnownSolution(i, j, k), 2.0e-3) << c.name;
        }
      }
    }
  }
}

// The line SOR algorithm written out plainly: lines in the loop order, the
// elimination redone on every line of every iteration. The solvers must give
// the same iterate, OMEGA and count to the last bit.
struct ReferenceAxes {
  int32_t line, outer, middle, off1, off2;
};

int32_t ReferenceLineSor(ReservoirState& s, const ReferenceAxes& o, float& omega, float tol,
                         float tol1, int32_t miter) {
  const int32_t extent[3] = {s.NX, s.NY, s.NZ};
  const BlockArray* lower[3] = {&s.AW, &s.AS, &s.AT};
  const BlockArray* upper[3] = {&s.AE, &s.AN, &s.AB};
  int32_t iterations = 0;
  float dmax = 1.0f, theta = 0.0f;
  for (;;) {
    const float dmax_prev = dmax, theta_prev = theta, omega1 = 1.0f - omega;
    if (iterations >= miter) return iterations;
    ++iterations;
    dmax = 0.0f;
    for (int32_t a = 1; a <= extent[o.outer]; ++a) {
      for (int32_t b = 1; b <= extent[o.middle]; ++b) {
        const int32_t m = extent[o.line];
        float q[14], la[14], d[14], c[14], r[14], w[14], u[14], g[14], x[14];
        int32_t idx[3];
        idx[o.outer] = a;
        idx[o.middle] = b;
        for (int32_t l = 1; l <= m; ++l) {
          idx[o.line] = l;
          auto at = [&](const BlockArray& arr) { return arr(idx[0], idx[1], idx[2]); };
          q[l] = at(s.P);
          la[l] = at(*lower[o.line]);
          d[l] = at(s.E);
          c[l] = at(*upper[o.line]);
          r[l] = at(s.B);
          for (const int32_t axis : {o.off1, o.off2}) {
            if (extent[axis] == 1) continue;
            const int32_t own = idx[axis];
            const float coef_minus = at(*lower[axis]), coef_plus = at(*upper[axis]);
            idx[axis] = own == 1 ? 1 : own - 1;
            const float p_minus = at(s.P);
            idx[axis] = own == extent[axis] ? extent[axis] : own + 1;
            const float p_plus = at(s.P);
            idx[axis] = own;
            r[l] = (r[l] - p_minus * coef_minus) - p_plus * coef_plus;
          }
        }
        w[1] = d[1];
        g[1] = r[1] / d[1];
        for (int32_t i = 1; i <= m - 1; ++i) {
          u[i] = c[i] / w[i];
          w[i + 1] = d[i + 1] - u[i] * la[i + 1];
        }
        for (int32_t i = 2; i <= m; ++i) g[i] = (r[i] - la[i] * g[i - 1]) / w[i];
        x[m] = g[m];
        for (int32_t k = 1; k <= m - 1; ++k) x[m - k] = g[m - k] - u[m - k] * x[m - k + 1];
        for (int32_t l = 1; l <= m; ++l) {
          idx[o.line] = l;
          float& p = s.P(idx[0], idx[1], idx[2]);
          p = omega * x[l] + omega1 * q[l];
          if (std::fabs(p - q[l]) > dmax) dmax = std::fabs(p - q[l]);
        }
      }
    }
    if (tol1 != 0.0f) {
      theta = dmax / dmax_prev;
      if (!(std::fabs(theta - theta_prev) > tol1)) {
        const float rho1 = ((omega - 1.0f) + theta) * ((omega - 1.0f) + theta) / (theta * omega * omega);
        if (rho1 < 1.0f) omega = 2.0f / (std::sqrt(1.0f - rho1) + 1.0f);
      }
    }
    if (dmax <= tol) return iterations;
  }
}

TEST(LineSor, SameIterateAsTheLoopOrderToTheLastBit) {
  const ReferenceAxes axes[] = {{0, 2, 1, 1, 2}, {1, 2, 0, 0, 2}, {2, 0, 1, 1, 0}};
  const int32_t grids[][3] = {{13, 10, 4}, {5, 4, 3}, {7, 1, 3}, {1, 6, 4}};
  for (const auto& grid : grids) {
    for (int32_t n = 0; n < 3; ++n) {
      auto s = NewReservoirState();
      BuildKnownSystem(*s, grid[0], grid[1], grid[2]);
      auto reference = NewReservoirState();
      *reference = *s;
      for (const int32_t miter : {1, 3, 60}) {
        *s = *reference;
        float omega = 1.2f, reference_omega = 1.2f;
        auto expected = NewReservoirState();
        *expected = *reference;
        const int32_t expected_iterations =
            ReferenceLineSor(*expected, axes[n], reference_omega, 1.0e-3f, 0.5f, miter);
        const SolveResult run = Solve(kSolvers[n], *s, omega, 1.0e-3f, 0.5f, miter);
        EXPECT_EQ(run.iterations, expected_iterations) << kSolvers[n].name;
        EXPECT_EQ(run.omega, reference_omega) << kSolvers[n].name;
        for (int32_t e = 0; e < BlockArray::kSize; ++e) {
          ASSERT_EQ(s->P.data[e], expected->P.data[e])
              << kSolvers[n].name << " grid " << grid[0] << "x" << grid[1] << "x" << grid[2]
              << " MITER " << miter << " element " << e;
        }
      }
    }
  }
}

// Lines of a single block: the elimination is x(1) = r(1)/d(1).
TEST(LineSor, LinesOfOneBlock) {
  const SolverCase cases[] = {{"LSORZ", LSORZ, 4, 3, 1}, {"LSORX", LSORX, 1, 4, 3},
                              {"LSORY", LSORY, 3, 1, 2}};
  for (const SolverCase& c : cases) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, c.nx, c.ny, c.nz);
    const SolveResult run = Solve(c, *s, 1.0f, 1.0e-3f, 0.0f, 400);
    EXPECT_LT(run.iterations, 400) << c.name;
    for (int32_t k = 1; k <= c.nz; ++k) {
      for (int32_t j = 1; j <= c.ny; ++j) {
        for (int32_t i = 1; i <= c.nx; ++i) {
          EXPECT_NEAR(s->P(i, j, k), KnownSolution(i, j, k), 2.0e-3) << c.name;
        }
      }
    }
  }
}

TEST(LineSor, IterationLimitReached) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 5, 4, 3);
  const SolveResult run = Solve(kSolvers[1], *s, 1.0f, 1.0e-12f, 0.0f, 3);
  EXPECT_EQ(run.iterations, 3);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0], std::string(14, ' ') + "CONVERGENCE(LSORY) WAS NOT REACHED IN     3 ITERATIONS");
  EXPECT_EQ(run.lines[1].substr(0, 30), std::string(14, ' ') + "TOL =  0.0000000");
  EXPECT_EQ(run.lines[1].substr(30, 17), std::string(10, ' ') + "DMAX = ");
  EXPECT_EQ(run.lines[1].size(), 62u);
}

TEST(LineSor, IterationLimitBelowOneLeavesThePressures) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 5, 4, 3);
  const SolveResult run = Solve(kSolvers[0], *s, 1.0f, 0.001f, 0.0f, 0);
  EXPECT_EQ(run.iterations, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           std::string(14, ' ') + "CONVERGENCE(LSORX) WAS NOT REACHED IN     0 ITERATIONS",
                           std::string(14, ' ') + "TOL =  0.0010000" + std::string(10, ' ') +
                               "DMAX =       1.0000000"}));
  EXPECT_EQ(s->P(3, 2, 2), 900.0f);
}

TEST(LineSor, SuccessMessageOnlyAtTheDebugStep) {
  const std::vector<std::string> expected = {
      "    CONVERGENCE(LSORZ) HAS BEEN REACHED AFTER   2 ITERATIONS     OMEGA =  1.000",
      "    DMAX =   0.000000     THETA =   0.000000     RHO1 =   0.000000",
      " "};
  for (const int32_t next : {0, 4, 5}) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, 1, 1, 4);
    const SolveResult run = Solve(kSolvers[2], *s, 1.0f, 1.0e-6f, 0.0f, 10, next, /*nstep=*/5);
    EXPECT_EQ(run.iterations, 2);
    if (next == 5) {
      EXPECT_EQ(run.lines, expected);
    } else {
      EXPECT_TRUE(run.lines.empty()) << next;
    }
  }
}

// After one iteration from OMEGA = 1: THETA = DMAX / 1, RHO1 = THETA^2 / THETA,
// and OMEGA = 2 / (sqrt(1 - RHO1) + 1) when RHO1 < 1; the caller keeps it.
TEST(LineSor, OverRelaxationFactorIsReestimated) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 4, 4, 1);
  for (int32_t j = 1; j <= 4; ++j) {
    for (int32_t i = 1; i <= 4; ++i) s->P(i, j, 1) = KnownSolution(i, j, 1) + 0.3f;
  }
  const auto before = std::make_unique<BlockArray>(s->P);
  const SolveResult run = Solve(kSolvers[0], *s, 1.0f, 1.0e-9f, 10.0f, 1);
  ASSERT_EQ(run.iterations, 1);
  float dmax = 0.0f;
  for (int32_t j = 1; j <= 4; ++j) {
    for (int32_t i = 1; i <= 4; ++i) dmax = std::fmax(dmax, std::fabs(s->P(i, j, 1) - (*before)(i, j, 1)));
  }
  ASSERT_GT(dmax, 0.0f);
  ASSERT_LT(dmax, 1.0f);
  const float theta = dmax / 1.0f;
  const float t = 1.0f - 1.0f + theta;
  const float rho1 = t * t / (theta * 1.0f * 1.0f);
  EXPECT_EQ(run.omega, 2.0f / (std::sqrt(1.0f - rho1) + 1.0f));
  EXPECT_GT(run.omega, 1.0f);
}

TEST(LineSor, OverRelaxationFactorFixedWithoutTol1) {
  for (const float tol1 : {0.0f, -1.0f}) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, 5, 4, 3);
    const SolveResult run = Solve(kSolvers[0], *s, 1.3f, 1.0e-3f, tol1, 400);
    EXPECT_GT(run.iterations, 2);
    EXPECT_EQ(run.omega, 1.3f) << tol1;
  }
}

// An exact solve makes the change ratio 0: the OMEGA estimate is undefined and
// OMEGA stays; the success message shows the last RHO1 that was computed.
TEST(LineSor, ZeroChangeRatioLeavesOmega) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 1, 1, 4);
  for (int32_t k = 1; k <= 4; ++k) s->P(1, 1, k) = KnownSolution(1, 1, k);
  s->P(1, 1, 2) = s->P(1, 1, 2) + 2.0f;  // first change about 2: RHO1 = THETA >= 1
  const SolveResult run = Solve(kSolvers[2], *s, 1.0f, 1.0e-3f, 5.0f, 10, 1, 1);
  EXPECT_EQ(run.iterations, 2);
  EXPECT_EQ(run.omega, 1.0f);
  ASSERT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[1].substr(0, 44), "    DMAX =   0.000000     THETA =   0.000000");

  // With a negative TOL every iteration runs; the ratio after two unchanged
  // iterations stays 0 and OMEGA stays finite.
  for (int32_t k = 1; k <= 4; ++k) s->P(1, 1, k) = 0.0f;
  const SolveResult all = Solve(kSolvers[2], *s, 1.0f, -1.0f, 5.0f, 6);
  EXPECT_EQ(all.iterations, 6);
  EXPECT_EQ(all.omega, 1.0f);
  EXPECT_EQ(all.lines.size(), 2u);
}

TEST(LineSor, ZeroPivotIsFatalAndLeavesThePressures) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 3, 2, 1);
  s->E(2, 2, 1) = 0.0f;
  s->AW(2, 2, 1) = s->AE(2, 2, 1) = s->AS(2, 2, 1) = s->AN(2, 2, 1) = 0.0f;
  const auto before = std::make_unique<BlockArray>(s->P);
  // LSORY's lines along y start with the zero row of block (2,2,1) after (2,1,1).
  std::ostringstream out;
  Listing listing(out);
  float omega = 1.0f;
  s->AS(2, 2, 1) = 0.0f;
  s->AN(2, 1, 1) = 0.0f;
  const int32_t iterations = LSORZ(*s, listing, 3, 2, 1, omega, 1.0e-3f, 0.0f, 10, 1.0f, 1.0f, 0, 1);
  EXPECT_EQ(iterations, 0);
  EXPECT_EQ(s->FatalErrorCount, 1);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            " ", "     -----ZERO PIVOT IN LSORZ ELIMINATION AT IJK =    2    2    1",
                            " "}));
  for (int32_t n = 0; n < BlockArray::kSize; ++n) EXPECT_EQ(s->P.data[n], before->data[n]);
}

}  // namespace
}  // namespace quarling
