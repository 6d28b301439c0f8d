// The flash of one block at acceptance (REPRS 2) on two-entry PVT tables:
// what it conserves, the pressure it relaxes to, and the blocks it leaves.
#include <gtest/gtest.h>

#include <memory>

#include "flow/block_fluid.h"
#include "flow/bubble_point.h"
#include "state/fluid.h"
#include "state/state.h"
#include "flow/two_entry_fluid.h"
#include "support/tables.h"

namespace quarling {
namespace {

// Tables from 0 to 5000 psia: BO 1.0 to 1.5, RSO 0 to 500, BW 1, BG 0.01 to
// 0.001, BSLOPE -2E-5, rock compressibility 1E-5. One block of PV 1000 at
// 2000 psia, bubble point 1000, SO 0.5, SW 0.3, SG 0.2.
class RedissolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewReservoirState();
    s->NX = s->NY = s->NZ = 1;
    s->REPRS = 2;
    testing::SetTwoEntryFluid(*s);
    s->BSLOPE(1) = -2.0e-5f;
    s->PV(1, 1, 1) = 1000.0f;
    s->P(1, 1, 1) = 2000.0f;
    s->PBOT(1, 1, 1) = 1000.0f;
    s->SO(1, 1, 1) = 0.5f;
    s->SW(1, 1, 1) = 0.3f;
    s->SG(1, 1, 1) = 0.2f;
  }

  // Stock-tank oil, water and all gas of the block, in double.
  struct Contents {
    double oil, water, gas;
  };
  Contents Held() const {
    const Fluid f = PvtTables(*s).at(s->P(1, 1, 1), 1, s->PBOT(1, 1, 1));
    const double pv = s->PV(1, 1, 1);
    const double oil = pv * s->SO(1, 1, 1) / f.bo, water = pv * s->SW(1, 1, 1) / f.bw;
    return {oil, water, pv * s->SG(1, 1, 1) / f.bg + oil * f.rso + water * f.rsw};
  }
  void ExpectConserved(const Contents& a) const {
    const Contents b = Held();
    EXPECT_NEAR(b.oil / a.oil, 1.0, 2e-7);
    EXPECT_NEAR(b.water / a.water, 1.0, 2e-7);
    EXPECT_NEAR(b.gas / a.gas, 1.0, 2e-7);
  }
  // The pressure the block relaxes to, from VOID = PV * CT * (P - P1).
  float RelaxedPressure() const {
    return s->P(1, 1, 1) - s->VOID(1, 1, 1) / (s->PV(1, 1, 1) * s->CT(1, 1, 1));
  }

  std::unique_ptr<ReservoirState> s;
};

// 0.2 of free gas is more than the oil takes: the block stays saturated at
// the relaxed pressure, below P because the gas shrinks as it dissolves.
TEST_F(RedissolutionTest, FreeGasDissolvesAsFarAsTheOilTakesIt) {
  const Contents before = Held();
  ASSERT_TRUE(RedissolveBlockGas(*s, *s, *s, *s, 1, 1, 1));
  ExpectConserved(before);
  const float p1 = RelaxedPressure();
  EXPECT_LT(p1, 2000.0f);
  EXPECT_GT(s->PBOT(1, 1, 1), 1000.0f);
  EXPECT_NEAR(s->PBOT(1, 1, 1), p1, 0.05f);  // saturated at P1
  EXPECT_GT(s->SG(1, 1, 1), 0.0f);
  EXPECT_EQ(s->SW(1, 1, 1), 0.3f);
  EXPECT_EQ(s->P(1, 1, 1), 2000.0f);
  EXPECT_FLOAT_EQ(s->BOBLOCK(1, 1, 1), PvtTables(*s).at(2000.0f, 1, s->PBOT(1, 1, 1)).bo);
  EXPECT_FLOAT_EQ(s->CT(1, 1, 1), TotalCompressibility(*s, 1, 1, 1, EvaluateBlockFluid(*s, *s, 1, 1, 1)));
}

// A trace of gas dissolves completely; with RSLOPE not 0 the bubble point
// comes from the undersaturated ratio, found by bisection.
TEST_F(RedissolutionTest, ATraceOfGasDissolvesCompletelyWithOrWithoutRslope) {
  for (const float rslope : {0.0f, 0.01f}) {
    SCOPED_TRACE(rslope);
    SetUp();
    s->RSLOPE(1) = rslope;
    s->SO(1, 1, 1) = 0.69f;
    s->SG(1, 1, 1) = 0.01f;
    const Contents before = Held();
    ASSERT_TRUE(RedissolveBlockGas(*s, *s, *s, *s, 1, 1, 1));
    ExpectConserved(before);
    EXPECT_EQ(s->SG(1, 1, 1), 0.0f);
    EXPECT_GT(s->PBOT(1, 1, 1), 1000.0f);
    EXPECT_LT(s->PBOT(1, 1, 1), RelaxedPressure());
    EXPECT_LT(RelaxedPressure(), 2000.0f);
  }
}

// A gas that takes more room dissolved than free (BG 10 times smaller):
// the relaxed pressure lies above P, and the oil at P holds no more than its
// saturated ratio at P.
TEST_F(RedissolutionTest, WhereDissolvingExpandsTheBubblePointStopsAtP) {
  testing::SetColumn(s->BG, 1, {0.001f, 0.0001f});
  const Contents before = Held();
  ASSERT_TRUE(RedissolveBlockGas(*s, *s, *s, *s, 1, 1, 1));
  ExpectConserved(before);
  EXPECT_GT(RelaxedPressure(), 2000.0f);
  EXPECT_LT(s->VOID(1, 1, 1), 0.0f);
  EXPECT_LE(s->PBOT(1, 1, 1), 2000.0f);
  EXPECT_GE(s->SG(1, 1, 1), 0.0f);
}

TEST_F(RedissolutionTest, BlocksWithoutOilGasPoreVolumeOrAboveTheirBubblePointAreLeft) {
  struct Case {
    const char* label;
    float pv, so, sw, sg, pbot;
  } cases[] = {
      {"no pore volume", 0.0f, 0.5f, 0.3f, 0.2f, 1000.0f},
      {"no oil", 1000.0f, 0.0f, 0.3f, 0.7f, 1000.0f},
      {"no free gas", 1000.0f, 0.7f, 0.3f, 0.0f, 1000.0f},
      {"all water", 1000.0f, 0.0f, 1.0f, 0.0f, 1000.0f},
      {"saturated", 1000.0f, 0.5f, 0.3f, 0.2f, 2000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    s->PV(1, 1, 1) = c.pv;
    s->SO(1, 1, 1) = c.so;
    s->SW(1, 1, 1) = c.sw;
    s->SG(1, 1, 1) = c.sg;
    s->PBOT(1, 1, 1) = c.pbot;
    s->VOID(1, 1, 1) = 0.0f;
    EXPECT_FALSE(RedissolveBlockGas(*s, *s, *s, *s, 1, 1, 1));
    EXPECT_EQ(s->SO(1, 1, 1), c.so);
    EXPECT_EQ(s->SG(1, 1, 1), c.sg);
    EXPECT_EQ(s->PBOT(1, 1, 1), c.pbot);
    EXPECT_EQ(s->VOID(1, 1, 1), 0.0f);
  }
}

// At acceptance last step's VOID is cleared; a block below its bubble point
// takes PBOT = P and is not flashed.
TEST_F(RedissolutionTest, AcceptanceClearsVoidAndLowersBubblePointsToThePressure) {
  s->NX = 2;
  s->PV(2, 1, 1) = 1000.0f;
  s->P(2, 1, 1) = 1500.0f;
  s->PBOT(2, 1, 1) = 1800.0f;
  s->SO(2, 1, 1) = 0.5f;
  s->SW(2, 1, 1) = 0.3f;
  s->SG(2, 1, 1) = 0.2f;
  s->VOID(2, 1, 1) = 5.0f;
  RedissolveAllBlocks(*s, *s, *s, *s);
  EXPECT_GT(s->VOID(1, 1, 1), 0.0f);
  EXPECT_EQ(s->VOID(2, 1, 1), 0.0f);
  EXPECT_EQ(s->PBOT(2, 1, 1), 1500.0f);
  EXPECT_EQ(s->SG(2, 1, 1), 0.2f);
}

}  // namespace
}  // namespace quarling
