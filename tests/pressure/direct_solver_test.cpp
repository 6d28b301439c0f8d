// The direct solver of a one-dimensional grid.
#include <gtest/gtest.h>

#include <cmath>

#include "pressure/pressure_solver.h"
#include "solver_system.h"

namespace quarling {
namespace {

using testing::BuildKnownSystem;
using testing::KnownSolution;

// Solves the system of the state's arrays on an nx x ny x nz grid.
SolverReport SolveDirect(ReservoirState& s, int32_t nx, int32_t ny, int32_t nz) {
  return SolveDirectAlongLine(PressureSystem(s, nx, ny, nz), s.P, SolverSettings{}, s);
}

TEST(DirectSolver, OneBlock) {
  auto s = NewReservoirState();
  s->E(1, 1, 1) = -2.0f;
  s->B(1, 1, 1) = -6.0f;
  const SolverReport report = SolveDirect(*s, 1, 1, 1);
  EXPECT_EQ(s->P(1, 1, 1), 3.0f);
  EXPECT_TRUE(report.converged());
  EXPECT_EQ(report.iterations, 0);
}

TEST(DirectSolver, OneBlockWithZeroDiagonalIsReported) {
  auto s = NewReservoirState();
  s->P(1, 1, 1) = 1500.0f;
  s->B(1, 1, 1) = -6.0f;
  const SolverReport report = SolveDirect(*s, 1, 1, 1);
  EXPECT_EQ(report.status, SolveStatus::ZeroDiagonal);
  EXPECT_FALSE(report.converged());
  EXPECT_EQ(s->P(1, 1, 1), 1500.0f);
  EXPECT_EQ(s->FatalErrorCount, 0);
}

struct LineCase {
  int32_t nx, ny, nz;
};

class DirectSolverLine : public ::testing::TestWithParam<LineCase> {};

// The single line of the grid is solved with its own pair of coefficients;
// the coefficients across the line are not looked at, and a block without
// pore volume in the line returns its old pressure.
TEST_P(DirectSolverLine, SolvesTheLineWithItsOwnCoefficients) {
  const LineCase c = GetParam();
  auto s = NewReservoirState();
  BuildKnownSystem(*s, c.nx, c.ny, c.nz);
  const int32_t m = c.nx * c.ny * c.nz;
  const int32_t inactive = m / 2 + 1;
  auto block = [&](int32_t n, int32_t (&ijk)[3]) {
    ijk[0] = c.nx > 1 ? n : 1;
    ijk[1] = c.ny > 1 ? n : 1;
    ijk[2] = c.nz > 1 ? n : 1;
  };
  int32_t ijk[3];
  block(inactive, ijk);
  testing::MakeInactiveRow(*s, ijk[0], ijk[1], ijk[2], 1777.0f);
  for (int32_t n = 1; n <= m; ++n) {
    block(n, ijk);
    // Couplings across the line would be outside the grid: poison them.
    for (BlockArray* a : {&s->AW, &s->AE, &s->AS, &s->AN, &s->AT, &s->AB}) {
      const bool along = (a == &s->AW || a == &s->AE) ? c.nx > 1
                         : (a == &s->AS || a == &s->AN) ? c.ny > 1
                                                        : c.nz > 1;
      if (!along) (*a)(ijk[0], ijk[1], ijk[2]) = 1.0e6f;
    }
  }
  EXPECT_TRUE(SolveDirect(*s, c.nx, c.ny, c.nz).converged());
  for (int32_t n = 1; n <= m; ++n) {
    block(n, ijk);
    const float p = s->P(ijk[0], ijk[1], ijk[2]);
    if (n == inactive) {
      EXPECT_EQ(p, 1777.0f);
    } else {
      // The inactive row cut the couplings of its neighbours, so each row's
      // equation is checked rather than the undisturbed solution.
      const int32_t i = ijk[0], j = ijk[1], k = ijk[2];
      double lhs = static_cast<double>(s->E(i, j, k)) * p;
      if (c.nx > 1 && i > 1) lhs += static_cast<double>(s->AW(i, j, k)) * s->P(i - 1, j, k);
      if (c.nx > 1 && i < c.nx) lhs += static_cast<double>(s->AE(i, j, k)) * s->P(i + 1, j, k);
      if (c.ny > 1 && j > 1) lhs += static_cast<double>(s->AS(i, j, k)) * s->P(i, j - 1, k);
      if (c.ny > 1 && j < c.ny) lhs += static_cast<double>(s->AN(i, j, k)) * s->P(i, j + 1, k);
      if (c.nz > 1 && k > 1) lhs += static_cast<double>(s->AT(i, j, k)) * s->P(i, j, k - 1);
      if (c.nz > 1 && k < c.nz) lhs += static_cast<double>(s->AB(i, j, k)) * s->P(i, j, k + 1);
      EXPECT_NEAR(lhs, s->B(i, j, k), 1.0e-5 * std::fabs(s->B(i, j, k))) << "block " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, DirectSolverLine,
                         ::testing::Values(LineCase{5, 1, 1}, LineCase{13, 1, 1},
                                           LineCase{1, 5, 1}, LineCase{1, 1, 4}));

TEST(DirectSolver, SolvesAnUndisturbedColumnToItsKnownSolution) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 1, 1, 4);
  SolveDirect(*s, 1, 1, 4);
  for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(s->P(1, 1, k), KnownSolution(1, 1, k), 1.0e-3);
}

TEST(DirectSolver, GridInTwoDirectionsIsRejected) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 3, 2, 1);
  EXPECT_EQ(SolveDirect(*s, 3, 2, 1).status, SolveStatus::NotOneDimensional);
  EXPECT_EQ(s->P(1, 1, 1), 900.0f);
  EXPECT_EQ(s->P(3, 2, 1), 900.0f);
}

// Rows (1 1 | 1 1) along each axis: the second pivot is 1 - 1*1 = 0, and the
// report names the second block of the line.
TEST(DirectSolver, ZeroPivotIsReportedWithItsBlockAndLeavesThePressures) {
  const struct {
    int32_t nx, ny, nz;
    BlockArray ReservoirState::*lower;
    BlockArray ReservoirState::*upper;
  } cases[] = {{2, 1, 1, &ReservoirState::AW, &ReservoirState::AE},
               {1, 2, 1, &ReservoirState::AS, &ReservoirState::AN},
               {1, 1, 2, &ReservoirState::AT, &ReservoirState::AB}};
  for (const auto& c : cases) {
    auto s = NewReservoirState();
    const int32_t i2 = c.nx, j2 = c.ny, k2 = c.nz;  // the second block
    s->E(1, 1, 1) = 1.0f;
    ((*s).*c.upper)(1, 1, 1) = 1.0f;
    ((*s).*c.lower)(i2, j2, k2) = 1.0f;
    s->E(i2, j2, k2) = 1.0f;
    s->B(1, 1, 1) = 2.0f;
    s->B(i2, j2, k2) = 3.0f;
    s->P(1, 1, 1) = 11.0f;
    s->P(i2, j2, k2) = 12.0f;
    const SolverReport report = SolveDirect(*s, c.nx, c.ny, c.nz);
    EXPECT_EQ(report.status, SolveStatus::ZeroPivot);
    EXPECT_EQ(report.zero_pivot_block.i, i2);
    EXPECT_EQ(report.zero_pivot_block.j, j2);
    EXPECT_EQ(report.zero_pivot_block.k, k2);
    EXPECT_EQ(s->P(1, 1, 1), 11.0f);
    EXPECT_EQ(s->P(i2, j2, k2), 12.0f);
  }
}

}  // namespace
}  // namespace quarling
