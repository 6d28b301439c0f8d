// The infinite radial aquifer of model code 12: its dimensionless pressure
// and derivative against the published function and the exact solution, the
// switch of the function at tD = 100, and Carter-Tracy influx against the
// van Everdingen-Hurst superposition of the same boundary pressures, step by
// step on one block and through the real executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aquifer/aquifer_influx.h"
#include "state/state.h"
#include "support/deck_builder.h"
#include "support/e2e.h"

namespace quarling {
namespace {

// The published function, in double: the rational fit below tD = 100, the
// long-time form from there on.
double PublishedPD(double td) {
  if (td < 100.0) {
    const double r = std::sqrt(td);
    return (370.529 * r + 137.582 * td + 5.69549 * td * r) /
           (328.834 + 265.488 * r + 45.2157 * td + td * r);
  }
  return 0.5 * (std::log(td) + 0.80907);
}

// Exact solutions of the infinite radial aquifer, by numerical inversion of
// their Laplace transforms (Stehfest, 12 terms, in double: six or more
// significant digits over tD 0.1 .. 1e6). With s the Laplace variable and
// K0, K1 the modified Bessel functions of the second kind:
//   constant rate at the inner boundary:     pD(s) = K0(sqrt s) / (s^1.5 K1(sqrt s))
//   constant pressure at the inner boundary: WD(s) = K1(sqrt s) / (s^1.5 K0(sqrt s))
// WD is the van Everdingen-Hurst dimensionless cumulative influx.
constexpr int kStehfestTerms = 12;

// Stehfest's weights V(i), i = 1..N, N even.
std::vector<double> StehfestWeights() {
  const int half = kStehfestTerms / 2;
  std::vector<double> v(kStehfestTerms + 1, 0.0);
  for (int i = 1; i <= kStehfestTerms; ++i) {
    double sum = 0.0;
    for (int k = (i + 1) / 2; k <= std::min(i, half); ++k) {
      sum += std::pow(k, half) * std::tgamma(2 * k + 1) /
             (std::tgamma(half - k + 1) * std::tgamma(k + 1) * std::tgamma(k) *
              std::tgamma(i - k + 1) * std::tgamma(2 * k - i + 1));
    }
    v[static_cast<size_t>(i)] = (i + half) % 2 == 0 ? sum : -sum;
  }
  return v;
}

// f(t) from its transform F(s): (ln 2 / t) * sum of V(i) * F(i ln 2 / t).
template <typename Transform>
double InvertLaplace(Transform f, double t) {
  static const std::vector<double> weights = StehfestWeights();
  const double a = std::log(2.0) / t;
  double sum = 0.0;
  for (int i = 1; i <= kStehfestTerms; ++i) sum += weights[static_cast<size_t>(i)] * f(a * i);
  return a * sum;
}

double ExactConstantRatePD(double td) {
  return InvertLaplace(
      [](double s) {
        const double r = std::sqrt(s);
        return std::cyl_bessel_k(0.0, r) / (s * r * std::cyl_bessel_k(1.0, r));
      },
      td);
}

double VanEverdingenHurstWD(double td) {
  if (td <= 0.0) return 0.0;
  return InvertLaplace(
      [](double s) {
        const double r = std::sqrt(s);
        return std::cyl_bessel_k(1.0, r) / (s * r * std::cyl_bessel_k(0.0, r));
      },
      td);
}

const double kSampleTimes[] = {0.1, 0.3, 1.0, 3.0, 10.0, 30.0, 99.0, 100.0,
                               101.0, 300.0, 1e3, 1e4, 1e5, 1e6};

TEST(InfiniteAquifer, PDAndItsDerivativeFollowThePublishedFunction) {
  for (double td : kSampleTimes) {
    SCOPED_TRACE(td);
    const float x = static_cast<float>(td);
    const double pd = PublishedPD(x);
    EXPECT_NEAR(InfiniteAquiferPD(x), pd, 2e-6 * pd);
    // The derivative against a second-order difference of the published
    // function on the branch the point lies on: central, or one-sided upwards
    // at 100, where the long-time form starts.
    const double h = 1e-4 * td;
    const double slope =
        td == 100.0
            ? (-3.0 * PublishedPD(td) + 4.0 * PublishedPD(td + h) - PublishedPD(td + 2.0 * h)) /
                  (2.0 * h)
            : (PublishedPD(td + h) - PublishedPD(td - h)) / (2.0 * h);
    EXPECT_NEAR(InfiniteAquiferPDPrime(x), slope, 1e-5 * slope);
    EXPECT_GT(InfiniteAquiferPDPrime(x), 0.0f);
  }
  // The long-time form's derivative is 0.5 / tD exactly.
  EXPECT_EQ(InfiniteAquiferPDPrime(100.0f), 0.005f);
  EXPECT_EQ(InfiniteAquiferPDPrime(1.0e6f), 5.0e-7f);
  // No time, no pressure drop; nothing is divided by zero.
  for (float x : {0.0f, -1.0f}) {
    EXPECT_EQ(InfiniteAquiferPD(x), 0.0f);
    EXPECT_EQ(InfiniteAquiferPDPrime(x), 0.0f);
  }
}

// The published function is the infinite radial aquifer's dimensionless
// pressure (the code-11 correlation gives 3.0, 8.2 and 16.2 at tD 10, 100,
// 1000). The long-time form is furthest from the exact solution where it
// takes over, 0.58 % low at tD = 100.
TEST(InfiniteAquifer, PDIsTheExactInfiniteRadialSolution) {
  for (double td : kSampleTimes) {
    SCOPED_TRACE(td);
    const double exact = ExactConstantRatePD(td);
    EXPECT_NEAR(InfiniteAquiferPD(static_cast<float>(td)), exact, (td < 100.0 ? 0.001 : 0.006) * exact);
  }
  EXPECT_NEAR(InfiniteAquiferPD(10.0f), 1.65f, 0.005f);
  EXPECT_NEAR(InfiniteAquiferPD(100.0f), 2.71f, 0.005f);
  EXPECT_NEAR(InfiniteAquiferPD(1000.0f), 3.86f, 0.005f);
}

// Where the function changes form, pD steps by 0.58 % (2.7229 below, 2.7071
// from tD = 100 on) and its slope by 2.6 % (0.004872 to 0.005).
TEST(InfiniteAquifer, SwitchAtTD100) {
  const float below = std::nextafter(100.0f, 0.0f);
  const float pd_below = InfiniteAquiferPD(below);
  const float pd_at = InfiniteAquiferPD(100.0f);
  EXPECT_NEAR(pd_below, 2.72289f, 2e-5f);
  EXPECT_NEAR(pd_at, 2.70712f, 2e-5f);
  EXPECT_LT(std::fabs(pd_below - pd_at) / pd_at, 0.006f);
  EXPECT_NEAR(InfiniteAquiferPDPrime(below), 0.004872f, 2e-6f);
}

// A Carter-Tracy block of code 12, taken step by step through the aquifer
// terms, the influx and the accumulation. Returns the cumulative influx
// (positive into the reservoir, ft3) after every step; the block pressure of
// step n is pressure(n, old pressure, state after the terms).
struct RadialAquifer {
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  ReservoirState& s = *state;
  static constexpr float kPar1 = 0.05f;   // dimensionless time per day
  static constexpr float kPar2 = 1000.0f;  // influx constant, ft3/psi
  static constexpr float kPinit = 3000.0f;

  RadialAquifer() {
    s.NX = s.NY = s.NZ = 1;
    s.NROCK = 1;
    s.NPVT = 1;
    // Water of weight 1: BW = 1, RSW = 0.
    s.PWT(1, 1) = 14.7f;
    s.PWT(1, 2) = 5000.0f;
    s.BW(1, 1) = 1.0f;
    s.BW(1, 2) = 1.0f;
    s.NWAT(1) = 2;
    s.PGT(1, 1) = 14.7f;
    s.PGT(1, 2) = 5000.0f;
    s.BG(1, 1) = 0.2f;
    s.BG(1, 2) = 0.001f;
    s.NGAS(1) = 2;
    s.AQMODEL = 12;
    s.AQCODE(1, 1, 1) = 12;
    s.AQPAR1(1, 1, 1) = kPar1;
    s.AQPAR2(1, 1, 1) = kPar2;
    s.AQPINIT(1, 1, 1) = kPinit;
    s.POLD(1, 1, 1) = kPinit;
    s.P(1, 1, 1) = kPinit;
  }
};

// Van Everdingen-Hurst: the boundary pressure of step n, p(n), holds over the
// step, so the drop from the initial pressure changes by
// (pinit - p(n)) - (pinit - p(n-1)) at the step's start t(n-1), and the
// cumulative influx at t(N) is U * sum of those changes * WD(tD(N) - tD(n-1)).
// times(0) = 0 and pressures(0) = the initial pressure; par1 the
// dimensionless time per day, par2 the influx constant U (ft3/psi).
double SuperposedInflux(const std::vector<double>& times, const std::vector<double>& pressures,
                        size_t last, double par1 = RadialAquifer::kPar1,
                        double par2 = RadialAquifer::kPar2) {
  double w = 0.0;
  double previous_drop = 0.0;
  for (size_t n = 1; n <= last; ++n) {
    const double drop = pressures[0] - pressures[n];
    const double elapsed = par1 * (times[last] - times[n - 1]);
    w += (drop - previous_drop) * VanEverdingenHurstWD(elapsed);
    previous_drop = drop;
  }
  return par2 * w;
}

// Carter-Tracy replaces the superposition by a step-by-step balance that is
// exact while the influx rate is constant. It is close to the superposition
// once the dimensionless time is well past the time over which the boundary
// pressure changed; early on, and while the pressure keeps falling steadily,
// it stays below it.
TEST(InfiniteAquifer, CarterTracyInfluxMatchesVanEverdingenHurstSuperposition) {
  enum class Drive { PressureStep, Decline, ProducedBlock };
  const struct {
    const char* name;
    Drive drive;
    float first_step, growth;  // days; each step is the last one times growth
    int32_t steps;
    double from_td, tolerance;  // the match checked from this dimensionless time on
    double late_tolerance;      // and at the last step
  } cases[] = {
      // 100 psi below the initial pressure from the start, held: the
      // constant-terminal-pressure case itself, to tD 13800.
      {"pressure step", Drive::PressureStep, 2.0f, 1.1f, 100, 0.5, 0.05, 0.005},
      // A block of PV * ct = 2000 ft3/psi producing 10000 ft3/D of water,
      // its pressure from its one-row pressure equation, to tD 230.
      {"produced block", Drive::ProducedBlock, 10.0f, 1.05f, 65, 15.0, 0.05, 0.01},
      // Boundary pressure falling 0.1 psi a day for 2000 days, then held:
      // 8 to 11 % low while it falls (tD 10 to 100), within 4 % 1000 days after.
      {"decline", Drive::Decline, 20.0f, 1.0f, 150, 10.0, 0.11, 0.04},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RadialAquifer a;
    ReservoirState& s = a.s;
    std::vector<double> times = {0.0};
    std::vector<double> pressures = {RadialAquifer::kPinit};
    float t = 0.0f;
    float delt = c.first_step;
    double error = 0.0;
    for (int32_t n = 1; n <= c.steps; ++n) {
      const float pvct = 2000.0f;
      s.E(1, 1, 1) = -pvct / delt;
      s.B(1, 1, 1) = 10000.0f - pvct / delt * s.POLD(1, 1, 1);
      AddAquiferTerms(s, 1, 1, 1, delt, t);
      const float t1 = t + delt;
      switch (c.drive) {
        case Drive::PressureStep: s.P(1, 1, 1) = RadialAquifer::kPinit - 100.0f; break;
        case Drive::Decline:
          s.P(1, 1, 1) = RadialAquifer::kPinit - 0.1f * std::min(t1, 2000.0f);
          break;
        case Drive::ProducedBlock: s.P(1, 1, 1) = s.B(1, 1, 1) / s.E(1, 1, 1); break;
      }
      ComputeAquiferInflux(s, 1, 1, 1, delt);
      AccumulateAquiferInflux(s, n);
      s.POLD(1, 1, 1) = s.P(1, 1, 1);
      t = t1;
      times.push_back(t);
      pressures.push_back(s.P(1, 1, 1));
      const double reference = SuperposedInflux(times, pressures, times.size() - 1);
      const double influx = -static_cast<double>(s.AQCUM(1, 1, 1));
      ASSERT_GT(reference, 0.0) << n;
      error = influx / reference - 1.0;
      const double td = RadialAquifer::kPar1 * t;
      if (td >= c.from_td) {
        EXPECT_LT(std::fabs(error), c.tolerance) << "step " << n << ", tD " << td;
      }
      delt = delt * c.growth;
    }
    EXPECT_LT(std::fabs(error), c.late_tolerance) << "last step, tD " << RadialAquifer::kPar1 * t;
  }
}


// One block of 1000 x 1000 x 100 ft producing 500 STB/D of oil, with a
// code-12 aquifer on it, run by the executable for 1000 days (largest
// dimensionless time about 2800, beyond the 1000 of code 11). For one block
// the average pressure of history.csv is the block pressure, so the
// superposition of those pressures is the reference for its cumulative
// aquifer influx.
TEST(InfiniteAquiferRun, InfluxOfTheRunMatchesVanEverdingenHurstSuperposition) {
  e2e::DeckSpec d;
  d.nx = d.ny = d.nz = 1;
  d.dx = d.dy = 1000.0f;
  d.dz = 100.0f;
  d.ksol = 1;
  d.nn = 200;
  d.tmax = 1000.0f;
  // rock and water compressibility, viscosity, permeability, porosity,
  // thickness, boundary fraction, radius (that of a circle of the block's area)
  const float cr = 4.0e-6f, cw = 3.0e-6f, mu = 0.5f, k = 100.0f, phi = 0.2f, h = 100.0f,
              f = 1.0f, r = 564.19f;
  d.aquifer = "12\n1\n" + e2e::Num(cr) + " " + e2e::Num(cw) + " " + e2e::Num(mu) + " " +
              e2e::Num(k) + " " + e2e::Num(phi) + " " + e2e::Num(h) + " " + e2e::Num(f) + " " +
              e2e::Num(r) + "\n1\n1 1 1 1 1 1";
  d.recurrent = e2e::Group(100, 1, 100, 10.0f, 1.0f, 10.0f,
                           e2e::NewWells(1, e2e::WellCards("PROD", 1, 1, 1, 1, 1, 500.0f, 0.0f,
                                                           0.0f, 0.0f)));
  e2e::TempDir dir;
  dir.Write("deck.dat", e2e::BuildDeck(d));
  const e2e::RunResult run =
      e2e::RunExecutable(dir, {"--results", "out", "deck.dat", "listing.lst"}, "listing.lst");
  ASSERT_EQ(run.status, 0) << run.console;
  EXPECT_NE(e2e::FindLine(run.listing, "INFINITE-ACTING AQUIFER CASE"), -1);
  EXPECT_EQ(e2e::FindLine(run.listing, "MAX DIMENSIONLESS TIME"), -1);
  for (const std::string& line : run.listing) {  // no validation message
    EXPECT_FALSE(line.rfind("      -----", 0) == 0 && line.size() > 11 && line[11] != '-') << line;
  }

  const double ct = static_cast<double>(cr) + cw;
  const double r2 = static_cast<double>(r) * r;
  const double par1 = 0.00633 * k / (mu * phi * ct * r2);
  const double par2 = phi * h * ct * r2 * f * 6.1832;
  std::vector<double> times = {0.0};
  std::vector<double> pressures;  // from step 1; the initial pressure goes in front below
  std::vector<double> influx = {0.0};
  const std::vector<std::string> rows = e2e::ReadLines(dir.File("out/history.csv"));
  ASSERT_GT(rows.size(), 50u);
  for (size_t n = 1; n < rows.size(); ++n) {
    std::vector<double> v;
    std::istringstream row(rows[n]);
    for (std::string cell; std::getline(row, cell, ',');) v.push_back(std::strtod(cell.c_str(), nullptr));
    ASSERT_GE(v.size(), 17u) << rows[n];
    if (v[0] == 0.0) continue;  // the day-0 row: the initial state
    times.push_back(v[1]);
    pressures.push_back(v[9]);
    influx.push_back(-v[16] * 1.0e6 * 5.615);  // MMSTB of influx, negative, to ft3
  }
  // The initial pressure, from which the aquifer's drawdown counts: the
  // block's pressure at step 0.
  const std::vector<std::string> blocks = e2e::ReadLines(dir.File("out/blocks.csv"));
  ASSERT_GE(blocks.size(), 2u);
  ASSERT_EQ(blocks[1].rfind("0,0,1,1,1,", 0), 0u) << blocks[1];
  pressures.insert(pressures.begin(), std::strtod(blocks[1].c_str() + 10, nullptr));
  ASSERT_GT(pressures[0], pressures.back() + 10.0);  // the aquifer acts

  // The first steps of 10 days (tD 28 each) fall short, as every
  // Carter-Tracy start does (6 % at the fourth step); from day 100 on the
  // influx is within 5 % of the superposition, within 1 % at the end.
  double error = 0.0;
  for (size_t n = 1; n < times.size(); ++n) {
    const double reference = SuperposedInflux(times, pressures, n, par1, par2);
    error = influx[n] / reference - 1.0;
    if (times[n] >= 100.0) {
      EXPECT_LT(std::fabs(error), 0.05) << "step " << n << ", day " << times[n];
    }
  }
  EXPECT_LT(std::fabs(error), 0.01);
  EXPECT_EQ(times.back(), 1000.0);
  EXPECT_GT(par1 * times.back(), 2000.0);
}

}  // namespace
}  // namespace quarling
