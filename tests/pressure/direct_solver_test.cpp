#include "pressure/direct_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "pressure_fixture.h"
#include "solver_system.h"

namespace quarling {
namespace {

using testing::BuildKnownSystem;
using testing::KnownSolution;
using testing::Lines;

TEST(GAUS1D, OneBlock) {
  auto s = NewReservoirState();
  s->E(1, 1, 1) = -2.0f;
  s->B(1, 1, 1) = -6.0f;
  std::ostringstream out;
  Listing listing(out);
  GAUS1D(*s, listing, 1, 1, 1);
  EXPECT_EQ(s->P(1, 1, 1), 3.0f);
  EXPECT_EQ(s->FatalErrorCount, 0);
  EXPECT_EQ(out.str(), "");
}

TEST(GAUS1D, OneBlockWithZeroDiagonalIsFatal) {
  auto s = NewReservoirState();
  s->P(1, 1, 1) = 1500.0f;
  s->B(1, 1, 1) = -6.0f;
  std::ostringstream out;
  Listing listing(out);
  GAUS1D(*s, listing, 1, 1, 1);
  EXPECT_EQ(s->P(1, 1, 1), 1500.0f);
  EXPECT_EQ(s->FatalErrorCount, 1);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            " ",
                            "     -----COEF E(1,1,1) = 0 FOR NX=NY=NZ=1 CASE; PLEASE CHECK INPUT DATA.",
                            " "}));
}

struct LineCase {
  int32_t nx, ny, nz;
};

class GAUS1DLine : public ::testing::TestWithParam<LineCase> {};

// The single line of the grid is solved with its own pair of coefficients;
// the coefficients across the line are not looked at, and a block without
// pore volume in the line returns its old pressure.
TEST_P(GAUS1DLine, SolvesTheLineWithItsOwnCoefficients) {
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
  std::ostringstream out;
  Listing listing(out);
  GAUS1D(*s, listing, c.nx, c.ny, c.nz);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(s->FatalErrorCount, 0);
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

INSTANTIATE_TEST_SUITE_P(Lines, GAUS1DLine,
                         ::testing::Values(LineCase{5, 1, 1}, LineCase{13, 1, 1},
                                           LineCase{1, 5, 1}, LineCase{1, 1, 4}));

TEST(GAUS1D, SolvesAnUndisturbedColumnToItsKnownSolution) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 1, 1, 4);
  std::ostringstream out;
  Listing listing(out);
  GAUS1D(*s, listing, 1, 1, 4);
  for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(s->P(1, 1, k), KnownSolution(1, 1, k), 1.0e-3);
}

TEST(GAUS1D, GridInTwoDirectionsIsRejected) {
  auto s = NewReservoirState();
  BuildKnownSystem(*s, 3, 2, 1);
  std::ostringstream out;
  Listing listing(out);
  GAUS1D(*s, listing, 3, 2, 1);
  EXPECT_EQ(s->FatalErrorCount, 1);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            " ", "     -----GAUS1D INCORRECTLY CALLED WHEN NX,NY,NZ =     3    2    1",
                            " "}));
  EXPECT_EQ(s->P(1, 1, 1), 900.0f);
  EXPECT_EQ(s->P(3, 2, 1), 900.0f);
}

TEST(GAUS1D, ZeroPivotIsFatalAndLeavesThePressures) {
  auto s = NewReservoirState();
  // Rows (1 1 | 1 1): the second pivot is 1 - 1*1 = 0.
  s->E(1, 1, 1) = 1.0f;
  s->AE(1, 1, 1) = 1.0f;
  s->AW(2, 1, 1) = 1.0f;
  s->E(2, 1, 1) = 1.0f;
  s->B(1, 1, 1) = 2.0f;
  s->B(2, 1, 1) = 3.0f;
  s->P(1, 1, 1) = 11.0f;
  s->P(2, 1, 1) = 12.0f;
  std::ostringstream out;
  Listing listing(out);
  GAUS1D(*s, listing, 2, 1, 1);
  EXPECT_EQ(s->FatalErrorCount, 1);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            " ", "     -----ZERO PIVOT IN GAUS1D ELIMINATION AT IJK =    2    1    1",
                            " "}));
  EXPECT_EQ(s->P(1, 1, 1), 11.0f);
  EXPECT_EQ(s->P(2, 1, 1), 12.0f);
}

}  // namespace
}  // namespace quarling
