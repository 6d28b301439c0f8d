// Aquifer influx of the time step: Carter-Tracy correlations, the implicit
// aquifer terms of the pressure equation, the influx from the new pressures,
// the per-block and per-region accumulation with its history entries, and the
// summary report's aquifer lines.
#include "aquifer/aquifer_influx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "deck/listing.h"
#include "state/state.h"
#include "support/listing_capture.h"

namespace quarling {
namespace {

// The correlation coefficients (a0, a1, a2, a3) of the Carter-Tracy codes.
struct Coefficients {
  int32_t code;
  double a0, a1, a2, a3;
};
const Coefficients kExpectedCoefficients[] = {
    {3, 0.10371, 1.66657, -0.04579, -0.01023},  {4, 0.30210, 0.68178, -0.01599, -0.01356},
    {5, 0.51243, 0.29317, 0.01534, -0.06732},   {6, 0.63656, 0.16101, 0.15812, -0.09104},
    {7, 0.65106, 0.10414, 0.30953, -0.11258},   {8, 0.63367, 0.06940, 0.41750, -0.11137},
    {9, 0.40132, 0.04104, 0.69592, -0.14350},   {10, 0.14386, 0.02649, 0.89646, -0.15502},
    {11, 0.82092, -0.000368, 0.28908, 0.28817},
};

double ReferencePD(const Coefficients& c, double x) {
  const double l = std::log(x);
  return c.a0 + c.a1 * x + c.a2 * l + c.a3 * l * l;
}
double ReferencePDPrime(const Coefficients& c, double x) {
  const double l = std::log(x);
  return c.a1 + c.a2 / x + 2.0 * c.a3 * l / x;
}
const Coefficients& Expected(int32_t code) { return kExpectedCoefficients[code - 3]; }

// A 3 x 1 x 1 grid. PVT region 1 varies with pressure and gives, at exactly
// 2000 psia, BW = 1.125, RSW = 1.0, BG = 0.25, so the water weight
// BW - BG*RSW is 0.875 there. PVT region 2 is constant: BW = 1, RSW = 0, so
// its weight is 1 at every pressure.
struct InfluxFixture {
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  ReservoirState& s = *state;

  InfluxFixture() {
    s.NX = 3;
    s.NY = 1;
    s.NZ = 1;
    s.NROCK = 1;
    s.NPVT = 2;
    s.PWT(1, 1) = 1000.0f;
    s.PWT(1, 2) = 3000.0f;
    s.BW(1, 1) = 1.25f;
    s.BW(1, 2) = 1.0f;
    s.RSW(1, 1) = 0.5f;
    s.RSW(1, 2) = 1.5f;
    s.NWAT(1) = 2;
    s.PGT(1, 1) = 1000.0f;
    s.PGT(1, 2) = 3000.0f;
    s.BG(1, 1) = 0.375f;
    s.BG(1, 2) = 0.125f;
    s.NGAS(1) = 2;

    s.PWT(2, 1) = 1000.0f;
    s.PWT(2, 2) = 5000.0f;
    s.BW(2, 1) = 1.0f;
    s.BW(2, 2) = 1.0f;
    s.NWAT(2) = 2;
    s.PGT(2, 1) = 1000.0f;
    s.PGT(2, 2) = 5000.0f;
    s.BG(2, 1) = 0.005f;
    s.BG(2, 2) = 0.001f;
    s.NGAS(2) = 2;

    for (int32_t i = 1; i <= s.NX; ++i) {
      s.POLD(i, 1, 1) = 2000.0f;
      s.P(i, 1, 1) = 2000.0f;
      s.E(i, 1, 1) = -10.0f * static_cast<float>(i);
      s.B(i, 1, 1) = -20000.0f * static_cast<float>(i);
    }
  }

  void Add(float delt, float eti) { AddAquiferTerms(s, s.NX, s.NY, s.NZ, delt, eti); }
  void Influx(float delt) { ComputeAquiferInflux(s, s.NX, s.NY, s.NZ, delt); }
};

TEST(CarterTracy, CoefficientTableOfTheNineCodes) {
  for (const Coefficients& e : kExpectedCoefficients) {
    SCOPED_TRACE(e.code);
    const CarterTracyCoefficients* c = CarterTracyCoefficientsOf(e.code);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->a0, static_cast<float>(e.a0));
    EXPECT_FLOAT_EQ(c->a1, static_cast<float>(e.a1));
    EXPECT_FLOAT_EQ(c->a2, static_cast<float>(e.a2));
    EXPECT_FLOAT_EQ(c->a3, static_cast<float>(e.a3));
  }
  for (int32_t code : {-1, 0, 1, 2, 12, 13}) EXPECT_EQ(CarterTracyCoefficientsOf(code), nullptr) << code;
}

TEST(CarterTracy, PDAndItsDerivativeAgainstTheCorrelation) {
  for (const Coefficients& e : kExpectedCoefficients) {
    SCOPED_TRACE(e.code);
    const CarterTracyCoefficients& c = *CarterTracyCoefficientsOf(e.code);
    // At tD = 1 the logarithm vanishes: pD = a0 + a1, pD' = a1 + a2.
    EXPECT_FLOAT_EQ(CarterTracyPD(c.a0, c.a1, c.a2, c.a3, 1.0f), c.a0 + c.a1);
    EXPECT_FLOAT_EQ(CarterTracyPDPrime(c.a1, c.a2, c.a3, 1.0f), c.a1 + c.a2);
    for (float x : {0.05f, 0.2f, 0.8f, 3.0f, 25.0f, 400.0f}) {
      SCOPED_TRACE(x);
      const double pd = ReferencePD(e, x);
      const double dpd = ReferencePDPrime(e, x);
      EXPECT_NEAR(CarterTracyPD(c.a0, c.a1, c.a2, c.a3, x), pd, 2e-6 * (1.0 + std::fabs(pd)));
      EXPECT_NEAR(CarterTracyPDPrime(c.a1, c.a2, c.a3, x), dpd, 2e-6 * (1.0 + std::fabs(dpd)));
      // PDPrime is the slope of PD: a central difference of PD agrees.
      const float xp = x * 1.001f;
      const float xm = x * 0.999f;
      const double slope = (static_cast<double>(CarterTracyPD(c.a0, c.a1, c.a2, c.a3, xp)) -
                            CarterTracyPD(c.a0, c.a1, c.a2, c.a3, xm)) /
                           (static_cast<double>(xp) - xm);
      EXPECT_NEAR(slope, CarterTracyPDPrime(c.a1, c.a2, c.a3, x),
                  1e-3 * std::fabs(dpd) + 2e-4 * (1.0 + std::fabs(pd)) / x);
    }
  }
}

TEST(AquiferTerms, PotAquiferTermsAndInflux) {
  InfluxFixture f;
  ReservoirState& s = f.s;
  s.AQMODEL = 1;
  s.AQCODE(1, 1, 1) = 1;
  s.AQCODE(2, 1, 1) = 1;
  s.IPVT(2, 1, 1) = 2;
  s.AQPAR1(1, 1, 1) = 1000.0f;
  s.AQPAR1(2, 1, 1) = 1000.0f;
  s.AQPAR1(3, 1, 1) = 1000.0f;  // outside every box: AQCODE 0
  // The weights are taken at the old pressure, not at the current one.
  s.P(1, 1, 1) = 2600.0f;
  s.P(2, 1, 1) = 2600.0f;

  f.Add(5.0f, 0.0f);
  EXPECT_EQ(s.AQCOEF(1, 1, 1), 200.0f);
  EXPECT_EQ(s.AQCONST(1, 1, 1), 0.0f);
  EXPECT_EQ(s.AQPREF(1, 1, 1), 2000.0f);
  // Weight 0.875: E - 200 * 0.875, B - 200 * 2000 * 0.875.
  EXPECT_EQ(s.E(1, 1, 1), -10.0f - 175.0f);
  EXPECT_EQ(s.B(1, 1, 1), -20000.0f - 350000.0f);
  // PVT region 2, weight 1.
  EXPECT_EQ(s.E(2, 1, 1), -20.0f - 200.0f);
  EXPECT_EQ(s.B(2, 1, 1), -40000.0f - 400000.0f);
  EXPECT_EQ(s.E(3, 1, 1), -30.0f);
  EXPECT_EQ(s.B(3, 1, 1), -60000.0f);
  EXPECT_EQ(s.AQCOEF(3, 1, 1), 0.0f);

  // A drop of 10 psi over the 5-day step: 1000 / 5 * (-10) = -2000 ft3/D into
  // the reservoir; a rise pushes water back into the pot.
  s.P(1, 1, 1) = 1990.0f;
  s.P(2, 1, 1) = 2010.0f;
  s.P(3, 1, 1) = 1990.0f;
  f.Influx(5.0f);
  EXPECT_EQ(s.AQRATE(1, 1, 1), -2000.0f);
  EXPECT_EQ(s.AQRATE(2, 1, 1), 2000.0f);
  EXPECT_EQ(s.AQRATE(3, 1, 1), 0.0f);

  // A step of size 0 keeps the coefficient of the last step; the reference
  // pressure follows the old pressure.
  s.POLD(1, 1, 1) = 1990.0f;
  f.Add(0.0f, 5.0f);
  EXPECT_EQ(s.AQCOEF(1, 1, 1), 200.0f);
  EXPECT_EQ(s.AQPREF(1, 1, 1), 1990.0f);
}

TEST(AquiferTerms, SteadyStateInfluxFollowsTheTotalDrawdown) {
  InfluxFixture f;
  ReservoirState& s = f.s;
  s.AQMODEL = 2;
  s.AQCODE(1, 1, 1) = 2;
  s.AQPAR1(1, 1, 1) = 3.0f;
  s.AQPREF(1, 1, 1) = 2100.0f;  // the initial pressure, set at input

  // At its initial pressure the block takes no influx.
  s.POLD(1, 1, 1) = 2100.0f;
  s.P(1, 1, 1) = 2100.0f;
  f.Add(5.0f, 0.0f);
  f.Influx(5.0f);
  EXPECT_EQ(s.AQRATE(1, 1, 1), 0.0f);

  // Later, from 2000 to 1990 psia: 3 * (1990 - 2100), not 3 * (-10).
  s.POLD(1, 1, 1) = 2000.0f;
  s.E(1, 1, 1) = -10.0f;
  s.B(1, 1, 1) = -20000.0f;
  f.Add(5.0f, 20.0f);
  EXPECT_EQ(s.AQCOEF(1, 1, 1), 3.0f);
  EXPECT_EQ(s.AQCONST(1, 1, 1), 0.0f);
  EXPECT_EQ(s.AQPREF(1, 1, 1), 2100.0f);
  EXPECT_EQ(s.E(1, 1, 1), -10.0f - 3.0f * 0.875f);
  EXPECT_EQ(s.B(1, 1, 1), -20000.0f - 3.0f * 2100.0f * 0.875f);
  s.P(1, 1, 1) = 1990.0f;
  f.Influx(5.0f);
  EXPECT_EQ(s.AQRATE(1, 1, 1), -330.0f);
}

TEST(AquiferTerms, CarterTracyFirstStepUsesPDAtTheEndOfTheStep) {
  InfluxFixture f;
  ReservoirState& s = f.s;
  s.AQMODEL = 11;
  s.AQCODE(1, 1, 1) = 11;
  s.AQPAR1(1, 1, 1) = 0.02f;
  s.AQPAR2(1, 1, 1) = 500.0f;
  s.AQPINIT(1, 1, 1) = 2000.0f;

  // t = 0: tD0 = 0, so den = pD(tD1) with tD1 = 0.02 * 10; no drawdown and
  // no influx yet, so the constant is 0.
  f.Add(10.0f, 0.0f);
  const float td1 = 0.02f * 10.0f;
  const CarterTracyCoefficients& c = *CarterTracyCoefficientsOf(11);
  EXPECT_FLOAT_EQ(s.AQCOEF(1, 1, 1), 0.02f * 500.0f / CarterTracyPD(c.a0, c.a1, c.a2, c.a3, td1));
  EXPECT_NEAR(s.AQCOEF(1, 1, 1), 10.0 / ReferencePD(Expected(11), 0.2), 1e-4);
  EXPECT_EQ(s.AQCONST(1, 1, 1), 0.0f);
  EXPECT_EQ(s.AQPREF(1, 1, 1), 2000.0f);
  EXPECT_FLOAT_EQ(s.E(1, 1, 1), -10.0f - s.AQCOEF(1, 1, 1) * 0.875f);
  EXPECT_FLOAT_EQ(s.B(1, 1, 1), -20000.0f - s.AQCOEF(1, 1, 1) * 2000.0f * 0.875f);
  s.P(1, 1, 1) = 1990.0f;
  f.Influx(10.0f);
  EXPECT_FLOAT_EQ(s.AQRATE(1, 1, 1), s.AQCOEF(1, 1, 1) * -10.0f);
  EXPECT_LT(s.AQRATE(1, 1, 1), 0.0f);
}

TEST(AquiferTerms, CarterTracyLaterStepCarriesDrawdownAndCumulativeInflux) {
  InfluxFixture f;
  ReservoirState& s = f.s;
  s.AQMODEL = 11;
  s.AQCODE(1, 1, 1) = 11;
  s.AQPAR1(1, 1, 1) = 0.02f;
  s.AQPAR2(1, 1, 1) = 500.0f;
  s.AQPINIT(1, 1, 1) = 2100.0f;
  s.AQCUM(1, 1, 1) = -5000.0f;
  s.AQPREF(1, 1, 1) = 123.0f;  // rebuilt by every call

  // Step from t = 30 to 40 days: tD0 = 0.6, tD1 = 0.8.
  f.Add(10.0f, 30.0f);
  const Coefficients& e = Expected(11);
  const double pd = ReferencePD(e, 0.8);
  const double dpd = ReferencePDPrime(e, 0.8);
  const double den = pd - 0.6 * dpd;
  const double coef = 0.02 * 500.0 / den;
  const double konst = ((2100.0 - 2000.0) * 500.0 + -5000.0 * dpd) * 0.02 / den;
  EXPECT_NEAR(s.AQCOEF(1, 1, 1), coef, 1e-5 * coef);
  EXPECT_NEAR(s.AQCONST(1, 1, 1), konst, 1e-5 * konst);
  EXPECT_EQ(s.AQPREF(1, 1, 1), 2000.0f);
  EXPECT_NEAR(s.B(1, 1, 1), -20000.0 - (coef * 2000.0 + konst) * 0.875, 1e-5 * 2e4 * coef);

  // The drawdown from the initial pressure keeps water coming in even when
  // the block pressure does not change over the step.
  s.P(1, 1, 1) = 2000.0f;
  f.Influx(10.0f);
  EXPECT_NEAR(s.AQRATE(1, 1, 1), -konst, 1e-5 * konst);
  s.P(1, 1, 1) = 1990.0f;
  f.Influx(10.0f);
  EXPECT_NEAR(s.AQRATE(1, 1, 1), -10.0 * coef - konst, 1e-5 * (10.0 * coef + konst));
}

// A Carter-Tracy block whose dimensionless time at the end of the step is not
// positive, or whose code has no correlation, takes no term and no influx.
TEST(AquiferTerms, CarterTracyWithoutAPositiveDimensionlessTimeTakesNoInflux) {
  struct Case {
    const char* name;
    int32_t code;
    float par1, delt, eti;
  };
  const Case cases[] = {
      {"zero AQPAR1", 11, 0.0f, 10.0f, 0.0f},
      {"zero AQPAR1 later in the run", 5, 0.0f, 10.0f, 50.0f},
      {"zero step at t = 0", 11, 0.02f, 0.0f, 0.0f},
      {"negative AQPAR1", 8, -0.02f, 10.0f, 0.0f},
      {"code without correlation", 13, 0.02f, 10.0f, 0.0f},
      {"infinite radial aquifer, zero AQPAR1", 12, 0.0f, 10.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InfluxFixture f;
    ReservoirState& s = f.s;
    s.AQMODEL = c.code;
    s.AQCODE(1, 1, 1) = c.code;
    s.AQPAR1(1, 1, 1) = c.par1;
    s.AQPAR2(1, 1, 1) = 500.0f;
    s.AQPINIT(1, 1, 1) = 2100.0f;
    s.AQCUM(1, 1, 1) = -5000.0f;
    s.AQCOEF(1, 1, 1) = 7.0f;  // a stale coefficient is not kept
    s.AQCONST(1, 1, 1) = 9.0f;
    f.Add(c.delt, c.eti);
    EXPECT_EQ(s.AQCOEF(1, 1, 1), 0.0f);
    EXPECT_EQ(s.AQCONST(1, 1, 1), 0.0f);
    EXPECT_EQ(s.AQPREF(1, 1, 1), 2000.0f);
    EXPECT_EQ(s.E(1, 1, 1), -10.0f);
    EXPECT_EQ(s.B(1, 1, 1), -20000.0f);
    s.P(1, 1, 1) = 1990.0f;
    f.Influx(c.delt);
    EXPECT_EQ(s.AQRATE(1, 1, 1), 0.0f);
  }
}

TEST(AquiferTerms, OnlyBlocksOfTheGivenGridTakeTerms) {
  InfluxFixture f;
  ReservoirState& s = f.s;
  s.AQMODEL = 1;
  for (int32_t i = 1; i <= 3; ++i) {
    s.AQCODE(i, 1, 1) = 1;
    s.AQPAR1(i, 1, 1) = 1000.0f;
    s.P(i, 1, 1) = 1990.0f;
  }
  AddAquiferTerms(s, 2, 1, 1, 5.0f, 0.0f);
  ComputeAquiferInflux(s, 2, 1, 1, 5.0f);
  EXPECT_EQ(s.AQRATE(2, 1, 1), -2000.0f);
  EXPECT_EQ(s.E(3, 1, 1), -30.0f);
  EXPECT_EQ(s.AQCOEF(3, 1, 1), 0.0f);
  EXPECT_EQ(s.AQRATE(3, 1, 1), 0.0f);
}

TEST(AquiferAccumulation, BlocksRegionsAndHistoryEntries) {
  InfluxFixture f;
  ReservoirState& s = f.s;
  s.NROCK = 2;
  s.AQMODEL = 1;
  s.IROCK(2, 1, 1) = 2;
  s.IROCK(3, 1, 1) = 2;
  for (int32_t i = 1; i <= 3; ++i) {
    s.AQCODE(i, 1, 1) = 1;
    s.AQPAR1(i, 1, 1) = 5615.0f;
  }
  s.AQCODE(3, 1, 1) = 0;
  s.AQRATE(3, 1, 1) = -99.0f;  // not an aquifer block: never accumulated

  // Step 1 of 2 days, first tried with 10 days and repeated: the step is
  // accumulated with the size it finally ran. AQCOEF = 5615 / 2 ft3/D/psi.
  s.P(1, 1, 1) = 1999.0f;  // -2807.5 ft3/D = -500 STB/D
  s.P(2, 1, 1) = 1998.0f;  // -5615 ft3/D = -1000 STB/D
  f.Add(10.0f, 0.0f);
  f.Influx(10.0f);
  f.Add(2.0f, 0.0f);
  f.Influx(2.0f);
  AccumulateAquiferInflux(s, 1);
  EXPECT_EQ(s.AQCUM(1, 1, 1), -5615.0f);
  EXPECT_EQ(s.AQCUM(2, 1, 1), -11230.0f);
  EXPECT_FLOAT_EQ(s.AQRATESTB(1, 1, 1), -500.0f);
  EXPECT_FLOAT_EQ(s.AQCUMSTB(2, 1, 1), -2000.0f);
  EXPECT_EQ(s.AQCUM(3, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(s.AQREGRATE(1), -500.0f);
  EXPECT_FLOAT_EQ(s.AQREGRATE(2), -1000.0f);
  EXPECT_FLOAT_EQ(s.AQREGCUM(1), -1000.0f);
  EXPECT_FLOAT_EQ(s.AQREGCUM(2), -2000.0f);
  EXPECT_FLOAT_EQ(s.StepHistory[HistAquiferRate](1), -1.5f);     // MSTB/D
  EXPECT_FLOAT_EQ(s.StepHistory[HistAquiferCum](1), -0.003f);    // MMSTB

  // Step 2 of 2 days at the same drawdown per step: the region rate is the
  // step's, the cumulatives grow.
  for (int32_t i = 1; i <= 2; ++i) s.POLD(i, 1, 1) = s.P(i, 1, 1);
  s.P(1, 1, 1) = 1998.0f;
  s.P(2, 1, 1) = 1996.0f;
  f.Add(2.0f, 2.0f);
  f.Influx(2.0f);
  EXPECT_EQ(s.AQREGRATE(1), 0.0f);  // cleared by the influx, refilled by the accumulation
  EXPECT_EQ(s.AQREGRATE(2), 0.0f);
  AccumulateAquiferInflux(s, 2);
  EXPECT_EQ(s.AQCUM(1, 1, 1), -11230.0f);
  EXPECT_FLOAT_EQ(s.AQREGRATE(1), -500.0f);
  EXPECT_FLOAT_EQ(s.AQREGCUM(2), -4000.0f);
  EXPECT_FLOAT_EQ(s.StepHistory[HistAquiferRate](2), -1.5f);
  EXPECT_FLOAT_EQ(s.StepHistory[HistAquiferCum](2), -0.006f);
  EXPECT_FLOAT_EQ(s.StepHistory[HistAquiferCum](1), -0.003f);
}

TEST(AquiferAccumulation, OutOfRangeRegionAndStepStayInsideTheArrays) {
  InfluxFixture f;
  ReservoirState& s = f.s;
  s.AQMODEL = 1;
  s.AQCODE(1, 1, 1) = 1;
  s.AQPAR1(1, 1, 1) = 1000.0f;
  s.IROCK(1, 1, 1) = MaxRockRegions + 1;
  s.P(1, 1, 1) = 1990.0f;
  f.Add(5.0f, 0.0f);
  f.Influx(5.0f);
  AccumulateAquiferInflux(s, MaxTimeSteps + 1);
  AccumulateAquiferInflux(s, 0);
  // The block accumulates; its region does not exist, so no region does.
  EXPECT_EQ(s.AQCUM(1, 1, 1), -20000.0f);
  EXPECT_EQ(s.AQREGRATE(1), 0.0f);
  EXPECT_EQ(s.AQREGCUM(1), 0.0f);
  EXPECT_EQ(s.StepHistory[HistAquiferCum](MaxTimeSteps), 0.0f);
}

// One block produced at a constant water rate against a steady-state aquifer,
// solved step by step with its one-row pressure equation: every step balances
// the compressed volume against production and influx, and the block settles
// at the pressure where influx equals withdrawal.
TEST(AquiferPhysics, SteadyStateAquiferSettlesWhereInfluxEqualsWithdrawal) {
  InfluxFixture f;
  ReservoirState& s = f.s;
  s.NX = 1;
  s.AQMODEL = 2;
  s.IPVT(1, 1, 1) = 2;  // water weight 1
  s.AQCODE(1, 1, 1) = 2;
  s.AQPAR1(1, 1, 1) = 50.0f;  // ft3/D/psi
  s.AQPREF(1, 1, 1) = 3000.0f;
  s.POLD(1, 1, 1) = 3000.0f;
  const float pvct = 10.0f;  // PV * CT, ft3/psi
  const float qw = 1000.0f;  // ft3/D produced
  const float delt = 1.0f;
  float produced = 0.0f;
  for (int32_t step = 1; step <= 60; ++step) {
    const float accum = pvct / delt;
    s.E(1, 1, 1) = -accum;
    s.B(1, 1, 1) = qw - accum * s.POLD(1, 1, 1);
    AddAquiferTerms(s, 1, 1, 1, delt, static_cast<float>(step - 1) * delt);
    s.P(1, 1, 1) = s.B(1, 1, 1) / s.E(1, 1, 1);
    ComputeAquiferInflux(s, 1, 1, 1, delt);
    const float compressed = pvct * (s.P(1, 1, 1) - s.POLD(1, 1, 1));
    EXPECT_NEAR(compressed, -(qw + s.AQRATE(1, 1, 1)) * delt, 0.05f) << step;
    EXPECT_LT(s.AQRATE(1, 1, 1), 0.0f);
    AccumulateAquiferInflux(s, step);
    produced += qw * delt;
    s.POLD(1, 1, 1) = s.P(1, 1, 1);
  }
  EXPECT_NEAR(s.P(1, 1, 1), 3000.0f - qw / 50.0f, 2e-3f);
  EXPECT_NEAR(s.AQRATE(1, 1, 1), -qw, 0.05f);
  // Water balance including the influx, within 0.1 percent of the withdrawal.
  const float change = pvct * (s.P(1, 1, 1) - 3000.0f);
  EXPECT_NEAR(change, -(produced + s.AQCUM(1, 1, 1)), 1e-3f * produced);
}

std::vector<std::string> PrintLines(const ReservoirState& s) {
  testing::ListingCapture c;
  PrintAquiferSummary(c.L, s);
  return c.Lines();
}

TEST(AquiferSummary, InfluxPrintsNegativeRateAndCumulative) {
  auto st = NewReservoirState();
  ReservoirState& s = *st;
  s.NROCK = 2;
  s.AQREGRATE(1) = -1234.56f;
  s.AQREGCUM(1) = -617280.0f;
  s.AQREGRATE(2) = 25.0f;
  s.AQREGCUM(2) = 1.5e3f;
  const std::vector<std::string> expected = {
      " AQUIFER MODEL FOR ROCK REGION   1:",
      " AQUIFER INFLUX RATE (STB/D) =  -1234.6   CUM. AQUIFER INFLUX (STB)    =-.6173E+06",
      " ",
      " ",
      " AQUIFER MODEL FOR ROCK REGION   2:",
      " AQUIFER INFLUX RATE (STB/D) =     25.0   CUM. AQUIFER INFLUX (STB)    =0.1500E+04",
      " ",
      " ",
  };
  EXPECT_EQ(PrintLines(s), expected);
}

TEST(AquiferSummary, RunWithoutAquiferPrintsZeroLinesPerRockRegion) {
  auto st = NewReservoirState();  // three rock regions, no aquifer
  const std::vector<std::string> lines = PrintLines(*st);
  ASSERT_EQ(lines.size(), 12u);
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(lines[4 * r], " AQUIFER MODEL FOR ROCK REGION   " + std::to_string(r + 1) + ":");
    EXPECT_EQ(lines[4 * r + 1],
              " AQUIFER INFLUX RATE (STB/D) =      0.0   CUM. AQUIFER INFLUX (STB)    =0.0000E+00");
    EXPECT_EQ(lines[4 * r + 2], " ");
    EXPECT_EQ(lines[4 * r + 3], " ");
  }
}

}  // namespace
}  // namespace quarling
