// Line over-relaxation: the three orientations, the agreement with a plain
// version of the algorithm, and the solver reports.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "pressure/pressure_solver.h"
#include "state/parallel.h"
#include "pressure_fixture.h"
#include "solver_system.h"

namespace quarling {
namespace {

using testing::BuildKnownSystem;
using testing::KnownSolution;

struct SolverCase {
  const char* name;
  PressureSolver solve;
  int32_t nx, ny, nz;  // a grid along the solver's own lines
};

const SolverCase kSolvers[] = {
    {"x lines", SolveLineOverRelaxationX, 6, 1, 1},
    {"y lines", SolveLineOverRelaxationY, 1, 6, 1},
    {"z lines", SolveLineOverRelaxationZ, 1, 1, 4},
};

// Solves the system of the state's arrays on the state's grid.
SolverReport Solve(const SolverCase& c, ReservoirState& s, float omega, float tol, float tol1,
                   int32_t miter) {
  return c.solve(PressureSystem(s, s), s.P, SolverSettings{omega, tol, tol1, miter}, s);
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
    ASSERT_TRUE(SolveDirectAlongLine(PressureSystem(*direct, *direct), direct->P, SolverSettings{},
                                     *direct)
                    .converged());

    const SolverReport run = Solve(c, *s, 1.0f, 1.0e-6f, 0.0f, 10);
    EXPECT_TRUE(run.converged()) << c.name;
    EXPECT_EQ(run.iterations, 2) << c.name;
    EXPECT_EQ(run.largest_change, 0.0f) << c.name;
    EXPECT_EQ(run.omega, 1.0f) << c.name;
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
    const SolverReport run = Solve(c, *s, 1.3f, 1.0e-3f, 0.0f, 400);
    EXPECT_TRUE(run.converged()) << c.name;
    EXPECT_LE(run.largest_change, 1.0e-3f) << c.name;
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

// Coefficients on the grid's outer faces, where the assembly leaves 0: a line
// at a face then takes its own pressure for the missing neighbour, and the
// product with the coefficient shows whether it did.
void SetOuterFaceCoefficients(ReservoirState& s) {
  for (int32_t k = 1; k <= s.NZ; ++k) {
    for (int32_t j = 1; j <= s.NY; ++j) {
      for (int32_t i = 1; i <= s.NX; ++i) {
        const float f = 0.05f * static_cast<float>(i + 3 * j + 5 * k);
        if (i == 1) s.AW(i, j, k) = 0.4f + f;
        if (i == s.NX) s.AE(i, j, k) = 0.3f + f;
        if (j == 1) s.AS(i, j, k) = 0.6f - f;
        if (j == s.NY) s.AN(i, j, k) = 0.2f + f;
        if (k == 1) s.AT(i, j, k) = 0.5f + f;
        if (k == s.NZ) s.AB(i, j, k) = 0.7f - f;
        s.P(i, j, k) = 900.0f + 3.0f * f;
      }
    }
  }
}

TEST(LineSor, SameIterateAsTheLoopOrderToTheLastBit) {
  const ReferenceAxes axes[] = {{0, 2, 1, 1, 2}, {1, 2, 0, 0, 2}, {2, 0, 1, 1, 0}};
  const int32_t grids[][3] = {{13, 10, 4}, {5, 4, 3}, {7, 1, 3}, {1, 6, 4}, {2, 2, 2}};
  for (const auto& grid : grids) {
    for (int32_t n = 0; n < 3; ++n) {
      for (const bool faces : {false, true}) {
        auto s = NewReservoirState();
        BuildKnownSystem(*s, grid[0], grid[1], grid[2]);
        if (faces) SetOuterFaceCoefficients(*s);
        auto reference = NewReservoirState();
        *reference = *s;
        for (const int32_t miter : {1, 3, 60}) {
          *s = *reference;
          float omega = 1.2f, reference_omega = 1.2f;
          auto expected = NewReservoirState();
          *expected = *reference;
          const int32_t expected_iterations =
              ReferenceLineSor(*expected, axes[n], reference_omega, 1.0e-3f, 0.5f, miter);
          const SolverReport run = Solve(kSolvers[n], *s, omega, 1.0e-3f, 0.5f, miter);
          EXPECT_EQ(run.iterations, expected_iterations) << kSolvers[n].name;
          EXPECT_EQ(run.omega, reference_omega) << kSolvers[n].name;
          for (int32_t e = 0; e < BlockArray::kSize; ++e) {
            ASSERT_EQ(s->P.data[e], expected->P.data[e])
                << kSolvers[n].name << " grid " << grid[0] << "x" << grid[1] << "x" << grid[2]
                << (faces ? " with face coefficients" : "") << " MITER " << miter << " element "
                << e;
          }
        }
      }
    }
  }
}

// Lines of a single block: the elimination is x(1) = r(1)/d(1).
TEST(LineSor, LinesOfOneBlock) {
  const SolverCase cases[] = {{"z lines", SolveLineOverRelaxationZ, 4, 3, 1},
                              {"x lines", SolveLineOverRelaxationX, 1, 4, 3},
                              {"y lines", SolveLineOverRelaxationY, 3, 1, 2}};
  for (const SolverCase& c : cases) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, c.nx, c.ny, c.nz);
    const SolverReport run = Solve(c, *s, 1.0f, 1.0e-3f, 0.0f, 400);
    EXPECT_TRUE(run.converged()) << c.name;
    for (int32_t k = 1; k <= c.nz; ++k) {
      for (int32_t j = 1; j <= c.ny; ++j) {
        for (int32_t i = 1; i <= c.nx; ++i) {
          EXPECT_NEAR(s->P(i, j, k), KnownSolution(i, j, k), 2.0e-3) << c.name;
        }
      }
    }
  }
}

// MITER reached: the last iterate stays, with the change of the last
// iteration; MITER below 1 runs none and leaves the pressures and DMAX = 1.
TEST(LineSor, IterationLimitIsReportedWithTheLastChange) {
  for (const int32_t miter : {3, 0, -2}) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, 5, 4, 3);
    auto two = NewReservoirState();
    *two = *s;
    const SolverReport run = Solve(kSolvers[1], *s, 1.0f, 1.0e-12f, 0.0f, miter);
    EXPECT_EQ(run.status, SolveStatus::IterationLimit) << miter;
    EXPECT_FALSE(run.converged());
    if (miter < 1) {
      EXPECT_EQ(run.iterations, 0);
      EXPECT_EQ(run.largest_change, 1.0f);
      EXPECT_EQ(s->P(3, 2, 2), 900.0f);
      continue;
    }
    EXPECT_EQ(run.iterations, 3);
    // The change of iteration 3 alone: from the iterate after two.
    Solve(kSolvers[1], *two, 1.0f, 1.0e-12f, 0.0f, 2);
    float dmax = 0.0f;
    for (int32_t e = 0; e < BlockArray::kSize; ++e) {
      dmax = std::fmax(dmax, std::fabs(s->P.data[e] - two->P.data[e]));
    }
    EXPECT_EQ(run.largest_change, dmax);
    EXPECT_GT(run.largest_change, 0.0f);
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
  const SolverReport run = Solve(kSolvers[0], *s, 1.0f, 1.0e-9f, 10.0f, 1);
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
  EXPECT_EQ(run.largest_change, dmax);
  EXPECT_EQ(run.change_ratio, theta);
  EXPECT_EQ(run.rho, rho1);
  EXPECT_EQ(run.omega, 2.0f / (std::sqrt(1.0f - rho1) + 1.0f));
  EXPECT_GT(run.omega, 1.0f);
}

TEST(LineSor, OverRelaxationFactorFixedWithoutTol1) {
  for (const float tol1 : {0.0f, -1.0f}) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, 5, 4, 3);
    const SolverReport run = Solve(kSolvers[0], *s, 1.3f, 1.0e-3f, tol1, 400);
    EXPECT_GT(run.iterations, 2);
    EXPECT_EQ(run.omega, 1.3f) << tol1;
  }
}

// An exact solve makes the change ratio 0: the OMEGA estimate is undefined and
// OMEGA stays; the report keeps the last RHO1 that was computed.
TEST(LineSor, ZeroChangeRatioLeavesOmega) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 1, 1, 4);
  for (int32_t k = 1; k <= 4; ++k) s->P(1, 1, k) = KnownSolution(1, 1, k);
  s->P(1, 1, 2) = s->P(1, 1, 2) + 2.0f;  // first change about 2: RHO1 = THETA >= 1
  const SolverReport run = Solve(kSolvers[2], *s, 1.0f, 1.0e-3f, 5.0f, 10);
  EXPECT_TRUE(run.converged());
  EXPECT_EQ(run.iterations, 2);
  EXPECT_EQ(run.omega, 1.0f);
  EXPECT_EQ(run.largest_change, 0.0f);
  EXPECT_EQ(run.change_ratio, 0.0f);
  EXPECT_GE(run.rho, 1.0f);

  // With a negative TOL every iteration runs; the ratio after two unchanged
  // iterations stays 0 and OMEGA stays finite.
  for (int32_t k = 1; k <= 4; ++k) s->P(1, 1, k) = 0.0f;
  const SolverReport all = Solve(kSolvers[2], *s, 1.0f, -1.0f, 5.0f, 6);
  EXPECT_EQ(all.status, SolveStatus::IterationLimit);
  EXPECT_EQ(all.iterations, 6);
  EXPECT_EQ(all.omega, 1.0f);
}

// Block (2,2,1) has a zero row, cut off from its neighbours: along z lines it
// is a line of its own, along x and y lines the second pivot of its line
// vanishes. The report names the block and the pressures stay as they were.
TEST(LineSor, ZeroPivotIsReportedWithItsBlockAndLeavesThePressures) {
  for (const SolverCase& c : kSolvers) {
    auto s = NewReservoirState();
    BuildKnownSystem(*s, 3, 2, 1);
    s->E(2, 2, 1) = 0.0f;
    s->AW(2, 2, 1) = s->AE(2, 2, 1) = s->AS(2, 2, 1) = s->AN(2, 2, 1) = 0.0f;
    s->AN(2, 1, 1) = 0.0f;
    const auto before = std::make_unique<BlockArray>(s->P);
    const SolverReport run = Solve(c, *s, 1.0f, 1.0e-3f, 0.0f, 10);
    EXPECT_EQ(run.status, SolveStatus::ZeroPivot) << c.name;
    EXPECT_FALSE(run.converged());
    EXPECT_EQ(run.iterations, 0);
    EXPECT_EQ(run.zero_pivot_block.i, 2) << c.name;
    EXPECT_EQ(run.zero_pivot_block.j, 2) << c.name;
    EXPECT_EQ(run.zero_pivot_block.k, 1) << c.name;
    EXPECT_EQ(s->FatalErrorCount, 0);
    for (int32_t n = 0; n < BlockArray::kSize; ++n) EXPECT_EQ(s->P.data[n], before->data[n]);
  }
}

// Two x lines with a zero first pivot, (J, K) = (1, 2) and (3, 1). The sweep
// takes line (K, J) = (2, 1) before (1, 3), the loop order the other way
// round; the report names the first in the loop order.
TEST(LineSor, FirstZeroPivotInTheLoopOrderIsReported) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 3, 3, 2);
  s->E(1, 1, 2) = 0.0f;
  s->E(1, 3, 1) = 0.0f;
  const SolverReport run = Solve(kSolvers[0], *s, 1.0f, 1.0e-3f, 0.0f, 10);
  EXPECT_EQ(run.status, SolveStatus::ZeroPivot);
  EXPECT_EQ(run.zero_pivot_block.i, 1);
  EXPECT_EQ(run.zero_pivot_block.j, 3);
  EXPECT_EQ(run.zero_pivot_block.k, 1);
}

// With worker threads the lines of a diagonal are shared out, each thread a
// diagonal behind the one before it: the iterate, the count and the report
// are those of one thread, to the last bit. Grids of several groups and
// pieces along every orientation, with inactive blocks, a zero pivot, and an
// iteration limit that stops mid-way.
TEST(LineSor, WorkerThreadsGiveTheSameIterateAndReport) {
  struct Case {
    const char* name;
    int32_t nx, ny, nz;
    bool inactive, zero_pivot, faces;
    float tol;
    int32_t miter;
  };
  const Case cases[] = {
      {"full grid", 13, 10, 4, false, false, false, 1.0e-4f, 200},
      {"inactive blocks", 13, 10, 4, true, false, false, 1.0e-4f, 200},
      {"iteration limit", 12, 9, 3, true, false, false, 1.0e-9f, 7},
      {"zero pivot", 13, 10, 4, false, true, false, 1.0e-4f, 200},
      {"flat grid", 13, 10, 1, true, false, false, 1.0e-4f, 200},
      {"face coefficients", 13, 10, 4, false, false, true, 1.0e-4f, 200},
  };
  // Pieces for every diagonal these small grids have.
  SetLineSorMinimumShare(1);
  struct Threads {
    ~Threads() {
      SetWorkerThreads(1);
      SetLineSorMinimumShare(kLineSorMinimumShare);
    }
  } restore;
  for (const Case& c : cases) {
    for (int32_t n = 0; n < 3; ++n) {
      auto start = NewReservoirState();
      BuildKnownSystem(*start, c.nx, c.ny, c.nz);
      if (c.faces) SetOuterFaceCoefficients(*start);
      if (c.inactive) {
        testing::MakeInactiveRow(*start, 2, 3, 1, 1555.0f);
        testing::MakeInactiveRow(*start, 7, 5, c.nz, 1444.0f);
      }
      if (c.zero_pivot) {
        // Two zero rows cut off from their neighbours, in different pieces.
        for (const BlockIndex b : {BlockIndex{9, 7, 3}, BlockIndex{3, 2, 2}}) {
          start->E(b.i, b.j, b.k) = 0.0f;
          start->AW(b.i, b.j, b.k) = start->AE(b.i, b.j, b.k) = 0.0f;
          start->AS(b.i, b.j, b.k) = start->AN(b.i, b.j, b.k) = 0.0f;
          start->AT(b.i, b.j, b.k) = start->AB(b.i, b.j, b.k) = 0.0f;
        }
      }
      SetWorkerThreads(1);
      auto one = NewReservoirState();
      *one = *start;
      const SolverReport expected = Solve(kSolvers[n], *one, 1.4f, c.tol, 0.05f, c.miter);
      if (c.zero_pivot) {
        ASSERT_EQ(expected.status, SolveStatus::ZeroPivot) << kSolvers[n].name;
      } else {
        ASSERT_GT(expected.iterations, 2) << c.name << " " << kSolvers[n].name;
      }
      for (const int32_t threads : {2, 7}) {
        SetWorkerThreads(threads);
        auto s = NewReservoirState();
        *s = *start;
        const SolverReport run = Solve(kSolvers[n], *s, 1.4f, c.tol, 0.05f, c.miter);
        const std::string what = std::string(c.name) + ", " + kSolvers[n].name + ", " +
                                 std::to_string(threads) + " threads";
        EXPECT_EQ(run.status, expected.status) << what;
        EXPECT_EQ(run.iterations, expected.iterations) << what;
        EXPECT_EQ(run.largest_change, expected.largest_change) << what;
        EXPECT_EQ(run.change_ratio, expected.change_ratio) << what;
        EXPECT_EQ(run.rho, expected.rho) << what;
        EXPECT_EQ(run.omega, expected.omega) << what;
        EXPECT_EQ(run.zero_pivot_block.i, expected.zero_pivot_block.i) << what;
        EXPECT_EQ(run.zero_pivot_block.j, expected.zero_pivot_block.j) << what;
        EXPECT_EQ(run.zero_pivot_block.k, expected.zero_pivot_block.k) << what;
        for (int32_t e = 0; e < BlockArray::kSize; ++e) {
          ASSERT_EQ(s->P.data[e], one->P.data[e]) << what << ", element " << e;
        }
        if (c.zero_pivot) {
          for (int32_t e = 0; e < BlockArray::kSize; ++e) {
            ASSERT_EQ(s->P.data[e], start->P.data[e]) << what << ", element " << e;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace quarling
