// Z-factor, gas compressibility, gas viscosity and the four-point Lagrange
// interpolation of the generated gas tables.
#include <gtest/gtest.h>

#include <cmath>

#include "input/gas_data.h"
#include "input/gas_table.h"

namespace quarling {
namespace {

// Pseudo-criticals used to place a reduced state: TEMP = TPR * 400 - 460,
// P = PPR * 500 gives exactly that TPR and PPR without acid gas.
constexpr float kTpc = 400.0f;
constexpr float kPpc = 500.0f;

struct ZResult {
  float Z = -1.0f, CG = -1.0f;
  int32_t IERR = -1;
};

ZResult ZAt(float tpr, float ppr, float h2s = 0.0f, float co2 = 0.0f) {
  ZResult r;
  ZFactorAndCompressibility(tpr * kTpc - 460.0f, kTpc, ppr * kPpc, kPpc, h2s, co2, r.Z, r.CG, r.IERR);
  return r;
}

// The same equation of state in double precision, solved by bisection on the
// reduced density (the left side grows monotonically with the density).
double EosLeft(double tpr, double rho) {
  static const double a[9] = {0,           0.31506237,  -1.0467099, -0.57832729, 0.53530771,
                              -0.61232032, -0.10488813, 0.68157001, 0.68446549};
  const double c1 = a[1] * tpr + a[2] + a[3] / (tpr * tpr);
  const double c2 = a[4] * tpr + a[5];
  const double c3 = a[5] * a[6];
  const double c4 = a[7] / (tpr * tpr);
  const double r2 = rho * rho;
  return rho * (tpr + c1 * rho + c2 * r2 + c3 * std::pow(rho, 5)) +
         c4 * rho * r2 * (1 + a[8] * r2) * std::exp(-a[8] * r2);
}

double BisectionZ(double tpr, double ppr) {
  double lo = 0.0, hi = 3.0;
  const double target = 0.27 * ppr;
  for (int n = 0; n < 200; ++n) {
    const double mid = 0.5 * (lo + hi);
    (EosLeft(tpr, mid) < target ? lo : hi) = mid;
  }
  const double rho = 0.5 * (lo + hi);
  return 0.27 * ppr / (rho * tpr);
}

TEST(ZFactorAndCompressibility, MatchesStandingKatzChart) {
  struct Case {
    float tpr, ppr, z;
  };
  const Case cases[] = {{1.5f, 2.0f, 0.821f}, {1.2f, 1.0f, 0.777f}, {2.0f, 3.0f, 0.938f}};
  for (const auto& c : cases) {
    const ZResult r = ZAt(c.tpr, c.ppr);
    EXPECT_EQ(r.IERR, 0);
    EXPECT_NEAR(r.Z, c.z, 0.002) << "TPR " << c.tpr << " PPR " << c.ppr;
  }
}

TEST(ZFactorAndCompressibility, NewtonAgreesWithBisection) {
  const float tprs[] = {1.05f, 1.1f, 1.3f, 1.6f, 2.0f, 2.5f, 3.0f};
  const float pprs[] = {0.03f, 0.5f, 1.0f, 2.0f, 4.0f, 7.0f, 10.0f, 15.0f};
  for (float tpr : tprs) {
    for (float ppr : pprs) {
      const ZResult r = ZAt(tpr, ppr);
      ASSERT_EQ(r.IERR, 0);
      EXPECT_NEAR(r.Z, BisectionZ(tpr, ppr), 2e-5) << "TPR " << tpr << " PPR " << ppr;
    }
  }
}

TEST(ZFactorAndCompressibility, CompressibilityIsTheDerivativeOfZ) {
  // CG = 1/P - (dZ/dP)/Z, with dZ/dP by central differences of the
  // double-precision solution.
  const float tprs[] = {1.1f, 1.5f, 2.2f, 3.0f};
  const float pprs[] = {0.2f, 1.0f, 2.5f, 6.0f, 12.0f};
  for (float tpr : tprs) {
    for (float ppr : pprs) {
      const ZResult r = ZAt(tpr, ppr);
      ASSERT_EQ(r.IERR, 0);
      const double h = 1e-4 * ppr;
      const double dzdppr = (BisectionZ(tpr, ppr + h) - BisectionZ(tpr, ppr - h)) / (2 * h);
      const double p = ppr * kPpc;
      const double cg = 1.0 / p - dzdppr / kPpc / BisectionZ(tpr, ppr);
      EXPECT_NEAR(r.CG, cg, 1e-3 * std::fabs(cg)) << "TPR " << tpr << " PPR " << ppr;
    }
  }
}

TEST(ZFactorAndCompressibility, SourGasUsesCorrectedPseudoCriticals) {
  // 10 % H2S and 5 % CO2: the Wichert-Aziz correction moves the reduced state.
  const float A = 0.15f, B = 0.10f;
  const double eps = 120.0 * (std::pow(A, 0.9) - std::pow(A, 1.6)) +
                     15.0 * (std::pow(B, 0.5) - std::pow(B, 4.0));
  const double tpc = kTpc - eps;
  const double ppc = kPpc * tpc / (kTpc + B * (1 - B) * eps);
  const float temp = 160.0f, p = 1800.0f;
  float Z, CG;
  int32_t IERR;
  ZFactorAndCompressibility(temp, kTpc, p, kPpc, 10.0f, 5.0f, Z, CG, IERR);
  ASSERT_EQ(IERR, 0);
  const double tpr = (temp + 460.0) / tpc, ppr = p / ppc;
  EXPECT_NEAR(Z, BisectionZ(tpr, ppr), 2e-5);
  // Without acid gas the same pseudo-criticals give another Z.
  const ZResult sweet = ZAt((temp + 460.0f) / kTpc, p / kPpc);
  EXPECT_GT(std::fabs(sweet.Z - Z), 0.01f);
}

TEST(ZFactorAndCompressibility, OutsideTheValidRangeGivesZeroAndAFlag) {
  struct Case {
    float temp, tpc, p, ppc, h2s, co2;
  };
  const Case cases[] = {
      {1.04f * kTpc - 460.0f, kTpc, 1000.0f, kPpc, 0, 0},  // TPR below 1.05
      {3.01f * kTpc - 460.0f, kTpc, 1000.0f, kPpc, 0, 0},  // TPR above 3
      {200.0f, kTpc, 15.1f * kPpc, kPpc, 0, 0},            // PPR above 15
      {200.0f, kTpc, -10.0f, kPpc, 0, 0},                  // negative pressure
      {200.0f, kTpc, 0.0f, kPpc, 0, 0},                    // zero pressure: CG unbounded
      {200.0f, kTpc, 1000.0f, kPpc, 50.0f, 36.0f},         // acid gas above 85 %
      {200.0f, kTpc, 1000.0f, kPpc, -1.0f, 0},             // negative mole percent
      {200.0f, 0.0f, 1000.0f, kPpc, 0, 0},                 // no pseudo-critical temperature
      {200.0f, kTpc, 1000.0f, 0.0f, 0, 0},                 // no pseudo-critical pressure
  };
  for (const auto& c : cases) {
    float Z = -1, CG = -1;
    int32_t IERR = -1;
    ZFactorAndCompressibility(c.temp, c.tpc, c.p, c.ppc, c.h2s, c.co2, Z, CG, IERR);
    EXPECT_EQ(IERR, 1) << c.temp << " " << c.tpc << " " << c.p << " " << c.ppc;
    EXPECT_EQ(Z, 0.0f);
    EXPECT_EQ(CG, 0.0f);
  }
  // The bounds themselves are inside.
  EXPECT_EQ(ZAt(1.05f, 15.0f).IERR, 0);
  EXPECT_EQ(ZAt(3.0f, 0.01f).IERR, 0);
}

TEST(LagrangeInterpolate4, ReproducesACubic) {
  auto f = [](float x) { return ((x - 2.0f) * x + 0.5f) * x + 1.0f; };
  const float xs[] = {1.0f, 1.5f, 2.25f, 3.0f};
  for (float x : {1.0f, 1.2f, 1.8f, 2.9f, 3.0f, 3.4f}) {
    EXPECT_NEAR(LagrangeInterpolate4(x, xs[0], xs[1], xs[2], xs[3], f(xs[0]), f(xs[1]),
                                     f(xs[2]), f(xs[3])),
                f(x), 1e-5f)
        << x;
  }
}

struct ViscResult {
  float ratio = -1, mug = -1;
  int32_t ierr = -1;
};

ViscResult Visc(float tpr, float ppr, float grav = 0.7f, float temp = 200.0f, float h2s = 0,
                float co2 = 0, float n2 = 0) {
  ViscResult r;
  GasViscosity(tpr, ppr, grav, temp, h2s, co2, n2, r.ratio, r.mug, r.ierr);
  return r;
}

TEST(GasViscosity, RatioFollowsTheChart) {
  // At chart nodes the ratio is the chart value; between chart pressures it
  // is linear; below the first chart pressure it runs linearly from 1.0.
  EXPECT_NEAR(Visc(1.5f, 2.0f).ratio, 1.26f, 1e-5f);
  EXPECT_NEAR(Visc(1.05f, 20.0f).ratio, 9.37f, 1e-5f);
  EXPECT_NEAR(Visc(3.0f, 0.7f).ratio, 1.009f, 1e-5f);
  EXPECT_NEAR(Visc(1.2f, 25.0f / 2.0f).ratio, (6.75f + 5.74f) / 2.0f, 1e-5f);
  EXPECT_NEAR(Visc(1.5f, 2.5f).ratio, (1.26f + 1.5f) / 2.0f, 1e-5f);
  EXPECT_NEAR(Visc(1.4f, 0.05f).ratio, 1.0f, 1e-6f);
  EXPECT_NEAR(Visc(2.7f, 0.1f).ratio, 1.0f, 1e-6f);
}

TEST(GasViscosity, TemperatureStencilAtBothEndsOfTheChart) {
  // TPR between chart temperatures: the cubic through the four chart rows
  // around it (the first four near 1.05, the last four near 3.0).
  const auto& T = gasdata::ChartTpr;
  const auto& R = gasdata::ChartRatio;
  auto cubic = [&](double x, int i0, int j) {
    double sum = 0;
    for (int a = i0; a < i0 + 4; ++a) {
      double term = R[a][j];
      for (int b = i0; b < i0 + 4; ++b)
        if (b != a) term *= (x - T[b]) / (T[a] - T[b]);
      sum += term;
    }
    return sum;
  };
  struct Case {
    float tpr;
    int first;  // first chart row of the stencil
  };
  const Case cases[] = {{1.07f, 1}, {1.25f, 3}, {2.1f, 9}, {2.6f, 10}, {2.95f, 10}};
  for (const auto& c : cases) {
    // PPR 8 is chart column 19.
    EXPECT_NEAR(Visc(c.tpr, 8.0f).ratio, cubic(c.tpr, c.first, 19), 2e-5) << c.tpr;
  }
}

TEST(GasViscosity, OneAtmosphereViscosityAndCorrections) {
  // Sweet gas of gravity 0.7 at 200 F: about 0.0123 cp at one atmosphere.
  const double g = 0.7, t = 200.0;
  const double mu = 0.00164574 * g * g - 6.09046e-7 * g * g * t - 7.19221e-7 * g * t -
                    0.00611823 * g + 1.64574e-5 * t + 0.0126585;
  auto corrections = [&](double h2s, double co2, double n2) {
    return ((0.000113 * h2s * g - 3.8e-5 * h2s + 1.0e-6) / (g + 1) + 1.0e-6) +
           ((0.000134 * co2 * g - 4.0e-6 * co2 + 4.0e-6 * g) / (g + 1) - 3.0e-6) +
           ((0.00017 * n2 * g + 2.1e-5 * n2 + 1.0e-5 * g) / (g + 1) - 6.0e-6);
  };
  const ViscResult sweet = Visc(1.5f, 0.05f);
  EXPECT_NEAR(sweet.mug, sweet.ratio * (mu + corrections(0, 0, 0)), 1e-8);
  EXPECT_NEAR(sweet.mug, 0.01231, 1e-4);
  const ViscResult sour = Visc(1.5f, 2.0f, 0.7f, 200.0f, 5.0f, 10.0f, 2.0f);
  EXPECT_NEAR(sour.mug, sour.ratio * (mu + corrections(5, 10, 2)), 1e-7);
  EXPECT_GT(sour.mug, Visc(1.5f, 2.0f).mug);
}

TEST(GasViscosity, OutsideTheValidRangeGivesZeroAndAFlag) {
  const ViscResult bad[] = {
      Visc(1.04f, 1.0f),                 Visc(3.01f, 1.0f),
      Visc(1.5f, 0.009f),                Visc(1.5f, 20.1f),
      Visc(1.5f, 1.0f, 0.54f),           Visc(1.5f, 1.0f, 1.51f),
      Visc(1.5f, 1.0f, 0.7f, 39.9f),     Visc(1.5f, 1.0f, 0.7f, 400.1f),
      Visc(std::nanf(""), 1.0f),
  };
  for (const auto& r : bad) {
    EXPECT_EQ(r.ierr, 1);
    EXPECT_EQ(r.ratio, 0.0f);
    EXPECT_EQ(r.mug, 0.0f);
  }
  EXPECT_EQ(Visc(1.05f, 0.01f, 0.55f, 40.0f).ierr, 0);
  EXPECT_EQ(Visc(3.0f, 20.0f, 1.5f, 400.0f).ierr, 0);
}

}  // namespace
}  // namespace quarling
