// The explicit saturation update, the stage weighting and the gas
// disappearance rule on small hand-built grids.
#include "flow/saturations.h"

#include <gtest/gtest.h>

#include <memory>

#include "state/state.h"
#include "support/tables.h"

namespace quarling {
namespace {

// A line of nx blocks of 1000 ft3 at 1000 psia, volume factors 1 at every
// pressure and no rock compressibility, SW 0.3 and SO 0.5 at the old level.
class SaturationTest : public ::testing::Test {
 protected:
  void SetUp() override { Grid(1); }

  void Grid(int32_t nx) {
    s = NewReservoirState();
    s->NX = nx;
    s->NY = s->NZ = 1;
    testing::SetTwoEntryPvt(*s, 1, {.bo = {1.0f, 1.0f}, .rso = {0.0f, 0.0f}, .muo = {1.0f, 1.0f},
                                    .bw = {1.0f, 1.0f}, .rsw = {0.0f, 0.0f}, .muw = {1.0f, 1.0f},
                                    .bg = {1.0f, 1.0f}, .mug = {1.0f, 1.0f}});
    for (int32_t i = 1; i <= nx; ++i) {
      s->PV(i, 1, 1) = 1000.0f;
      s->P(i, 1, 1) = s->POLD(i, 1, 1) = s->PBOT(i, 1, 1) = 1000.0f;
      s->SWOLD(i, 1, 1) = s->SW(i, 1, 1) = 0.3f;
      s->SOOLD(i, 1, 1) = s->SO(i, 1, 1) = 0.5f;
      s->SGOLD(i, 1, 1) = s->SG(i, 1, 1) = 0.2f;
      s->BOBLOCK(i, 1, 1) = s->BWBLOCK(i, 1, 1) = s->BGBLOCK(i, 1, 1) = 1.0f;
    }
  }

  float Update() { return UpdateSaturations({*s, *s, *s, *s, *s, 1.0f}, *s, nullptr); }

  std::unique_ptr<ReservoirState> s;
};

TEST_F(SaturationTest, OneBlockBalances) {
  struct Case {
    const char* label;
    float swold, soold, qw, qo, aquifer;
    float sw, so, sg;
  } cases[] = {
      {"no flow", 0.3f, 0.5f, 0.0f, 0.0f, 0.0f, 0.3f, 0.5f, 0.2f},
      {"oil produced", 0.3f, 0.5f, 0.0f, 100.0f, 0.0f, 0.3f, 0.4f, 0.3f},
      {"water injected", 0.3f, 0.5f, -20.0f, 0.0f, 0.0f, 0.32f, 0.5f, 0.18f},
      {"aquifer influx", 0.3f, 0.5f, 0.0f, 0.0f, -30.0f, 0.33f, 0.5f, 0.17f},
      // SW = 1.02: the block holds water only.
      {"water above 1", 1.0f, 0.0f, -20.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      // SW = 0.3 with SO = 0.75: no gas, and the oil fills the rest.
      {"oil and water above 1", 0.3f, 0.75f, 0.0f, 0.0f, 0.0f, 0.3f, 0.7f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    s->SWOLD(1, 1, 1) = c.swold;
    s->SOOLD(1, 1, 1) = c.soold;
    s->QWBLOCK(1, 1, 1) = c.qw;
    s->QOBLOCK(1, 1, 1) = c.qo;
    s->AQRATE(1, 1, 1) = c.aquifer;
    EXPECT_EQ(Update(), 1000.0f);
    EXPECT_NEAR(s->SW(1, 1, 1), c.sw, 1e-6f);
    EXPECT_NEAR(s->SO(1, 1, 1), c.so, 1e-6f);
    EXPECT_NEAR(s->SG(1, 1, 1), c.sg, 1e-6f);
  }
}

TEST_F(SaturationTest, ABlockWithoutPoreVolumeKeepsItsSaturations) {
  s->PV(1, 1, 1) = 0.0f;
  s->SW(1, 1, 1) = 0.11f;
  s->SO(1, 1, 1) = 0.22f;
  s->SG(1, 1, 1) = 0.67f;
  s->QOBLOCK(1, 1, 1) = 100.0f;
  EXPECT_EQ(Update(), 0.0f);
  EXPECT_EQ(s->SW(1, 1, 1), 0.11f);
  EXPECT_EQ(s->SO(1, 1, 1), 0.22f);
  EXPECT_EQ(s->SG(1, 1, 1), 0.67f);
}

// Flows from the neighbours through the conductances of each face, and the
// pore volume at the new pressure with the rock compressibility at POLD.
TEST_F(SaturationTest, NeighboursFlowThroughTheirFacesAtTheNewPressures) {
  Grid(3);
  testing::SetColumn(s->PRT, 1, {0.0f, 5000.0f});
  testing::SetColumn(s->CR, 1, {1.0e-4f, 1.0e-4f});
  s->P(2, 1, 1) = 1010.0f;
  s->TMWE(1, 1, 1) = 2.0f;  // block 1 from block 2: +20 ft3/D of water
  s->TMWW(2, 1, 1) = 1.0f;  // block 2 to block 1: -10
  s->TMOE(2, 1, 1) = 4.0f;  // block 2 to block 3: -40 of oil
  s->TMWW(3, 1, 1) = 3.0f;  // block 3 from block 2: +30
  const float vp2 = 1000.0f * (1.0f + 1.0e-4f * 10.0f);
  EXPECT_FLOAT_EQ(Update(), 2000.0f + vp2);
  EXPECT_NEAR(s->SW(1, 1, 1), 0.32f, 1e-6f);
  EXPECT_NEAR(s->SW(2, 1, 1), 290.0f / vp2, 1e-6f);
  EXPECT_NEAR(s->SO(2, 1, 1), 460.0f / vp2, 1e-6f);
  EXPECT_NEAR(s->SW(3, 1, 1), 0.33f, 1e-6f);
  EXPECT_NEAR(s->SO(3, 1, 1), 0.5f, 1e-6f);
}

TEST(StageWeights, TheLastStageOfEveryRowIsAFullUpdate) {
  for (int32_t n = 1; n <= 7; ++n) {
    EXPECT_EQ(StageWeight(n, n), 1.0f) << n;
    EXPECT_EQ(StageWeight(n + 1, n), 0.0f) << n;
    for (int32_t k = 1; k < n; ++k) EXPECT_LT(StageWeight(k, n), StageWeight(k + 1, n));
  }
  EXPECT_EQ(StageWeight(2, 3), 0.1562574f);
  EXPECT_EQ(StageWeight(1, 8), 0.0f);
  EXPECT_EQ(StageWeight(0, 1), 0.0f);
}

TEST_F(SaturationTest, WeightingMovesTheSaturationsPartOfTheWayFromTheOldLevel) {
  s->REPRS = 1;  // no bubble-point tracking
  s->SO(1, 1, 1) = 0.3f;
  s->SW(1, 1, 1) = 0.5f;
  s->SG(1, 1, 1) = 0.2f;
  WeightStage(*s, *s, 0.25f, *s);
  EXPECT_FLOAT_EQ(s->SO(1, 1, 1), 0.5f + 0.25f * (0.3f - 0.5f));
  EXPECT_FLOAT_EQ(s->SW(1, 1, 1), 0.3f + 0.25f * (0.5f - 0.3f));
  EXPECT_FLOAT_EQ(s->SG(1, 1, 1), 0.2f);
  EXPECT_EQ(s->PBOT(1, 1, 1), 1000.0f);

  // With weight 1 the update stands as it is.
  WeightStage(*s, *s, 1.0f, *s);
  EXPECT_FLOAT_EQ(s->SO(1, 1, 1), 0.5f + 0.25f * (0.3f - 0.5f));
}

// The middle block of three loses its gas only when it holds oil, its
// pressure did not rise, is not below its bubble point and no neighbour had
// more than a trace of gas.
TEST_F(SaturationTest, GasDisappearsOnlyWhenEveryConditionHolds) {
  struct Case {
    const char* label;
    float so, p, pbot, neighbour_sgold;
    bool disappears;
  } cases[] = {
      {"all hold", 0.5f, 1000.0f, 900.0f, 0.0001f, true},
      {"at the bubble point", 0.5f, 1000.0f, 1000.0f, 0.0f, true},
      {"no oil", 0.0f, 1000.0f, 900.0f, 0.0f, false},
      {"pressure rose", 0.5f, 1000.5f, 900.0f, 0.0f, false},
      {"below the bubble point", 0.5f, 1000.0f, 1000.5f, 0.0f, false},
      {"gas in a neighbour", 0.5f, 1000.0f, 900.0f, 0.00011f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Grid(3);
    s->SO(2, 1, 1) = c.so;
    s->SW(2, 1, 1) = 0.3f;
    s->SG(2, 1, 1) = 0.2f;
    s->P(2, 1, 1) = c.p;
    s->PBOT(2, 1, 1) = c.pbot;
    s->SGOLD(1, 1, 1) = 0.0f;
    s->SGOLD(3, 1, 1) = c.neighbour_sgold;
    ApplyGasDisappearance(*s, *s);
    EXPECT_EQ(s->SG(2, 1, 1), c.disappears ? 0.0f : 0.2f);
    EXPECT_EQ(s->SO(2, 1, 1), c.disappears ? 0.7f : c.so);
  }
}

}  // namespace
}  // namespace quarling
