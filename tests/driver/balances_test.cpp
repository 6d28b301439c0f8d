/*
 * Checks the percent error between expected and in-place amounts, then the field totals, rates and
 * ratios derived from block values. The field tests share a fixture that builds a fresh two-block
 * state for each test. A test changes its inputs first, calls ComputeFieldBalances once, then
 * reads the results from that same state.
 */
#include "driver/balances.h"

#include <gtest/gtest.h>

#include "state/state.h"
#include "state/units.h"

namespace quarling {
namespace {

TEST(Balances, PercentRules) {
  struct Case {
    float expected, in_place, percent;
  } cases[] = {
      {1000.0f, 1000.00005f, 0.0f},  // within 0.0001: balanced
      {0.0f, 0.0f, 0.0f},
      {1000.0f, 1010.0f, 1.0f},
      {1000.0f, 990.0f, -1.0f},
      {0.0f, 5.0f, 100.0f},  // nothing expected but something in place
      {0.0f, -5.0f, -100.0f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(BalancePercent(c.expected, c.in_place), c.percent, 1e-4f)
        << c.expected << " " << c.in_place;
  }
}

class FieldBalances : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewReservoirState();
    s->NX = 2;
    s->NY = 1;
    s->NZ = 1;
    s->PV(1, 1, 1) = 1000.0f;
    s->PV(2, 1, 1) = 3000.0f;
    s->P(1, 1, 1) = 2000.0f;
    s->P(2, 1, 1) = 3000.0f;
    // Copied after both pressures are set, so the step starts and ends at the same pressures.
    s->POLD = s->P;
    s->TotalPoreVolume = 4000.0f;
    s->DELT = 2.0f;
  }
  std::unique_ptr<ReservoirState> s;
};

TEST_F(FieldBalances, WaterProductionAndInjectionWithAquifer) {
  s->QWBLOCK(1, 1, 1) = 1000.0f;  // ft3/D produced
  s->QWBLOCK(2, 1, 1) = -500.0f;  // injected
  s->AQMODEL = 1;
  s->AQRATE(2, 1, 1) = -200.0f;   // influx
  // One state fills all five parameters, so inputs and results share a single object.
  ComputeFieldBalances(*s, *s, *s, *s, *s);
  const float c = units::BarrelsPerCubicFoot * 2.0f;
  EXPECT_FLOAT_EQ(s->StepWaterProduced, 1000.0f * c);
  EXPECT_NEAR(s->StepWaterProduced, 356.19f, 0.01f);
  EXPECT_NEAR(s->WaterRate, 178.09f, 0.01f);
  // Aquifer influx counts as injection and keeps its negative sign: -700 ft3/D over 2 days gives
  // about -249.3 barrels.
  EXPECT_FLOAT_EQ(s->StepWaterInjected, (-200.0f + -500.0f) * c);
  // One step from a fresh state, so the cumulative equals the step amount.
  EXPECT_FLOAT_EQ(s->CumWaterInjected, s->StepWaterInjected);
  // Pressures weighted by the pore volume.
  EXPECT_FLOAT_EQ(s->AveragePressure, (2000.0f * 1000.0f + 3000.0f * 3000.0f) / 4000.0f);
  // No oil produced: producing ratios are 0, not a division by zero.
  EXPECT_EQ(s->ProducingGOR, 0.0f);
  EXPECT_EQ(s->CumWOR, 0.0f);
}

TEST_F(FieldBalances, GasSplitsIntoProductionAndInjectionInMcf) {
  s->QGBLOCK(1, 1, 1) = 5000.0f;   // SCF/D
  s->QGBLOCK(2, 1, 1) = -3000.0f;
  s->QOBLOCK(1, 1, 1) = 561.5f;    // ft3/D, 100 STB/D
  ComputeFieldBalances(*s, *s, *s, *s, *s);
  // 5000 SCF/D * 2 days / 1000 = 10 MCF; the negative block does not reduce it.
  EXPECT_FLOAT_EQ(s->StepGasProduced, 10.0f);   // MCF
  EXPECT_FLOAT_EQ(s->StepGasInjected, -6.0f);
  EXPECT_FLOAT_EQ(s->CumGas, 10.0f);
  EXPECT_FLOAT_EQ(s->GasRate, 5.0f);
  EXPECT_NEAR(s->OilRate, 100.0f, 0.01f);
  EXPECT_FLOAT_EQ(s->ProducingGOR, s->StepGasProduced / s->StepOilProduced);
}

TEST_F(FieldBalances, NoPoreVolumeGivesZeroAveragePressure) {
  // Overrides the fixture's 4000, which would otherwise be the divisor of the pressure average.
  s->TotalPoreVolume = 0.0f;
  ComputeFieldBalances(*s, *s, *s, *s, *s);
  EXPECT_EQ(s->AveragePressure, 0.0f);
}

}  // namespace
}  // namespace quarling
