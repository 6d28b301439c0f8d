// The block fluid of the balances, the property update and the bubble-point
// update on one block with two-entry PVT tables.
#include <gtest/gtest.h>

#include <memory>

#include "flow/block_fluid.h"
#include "flow/bubble_point.h"
#include "flow/properties.h"
#include "state/state.h"
#include "flow/two_entry_fluid.h"
#include "support/tables.h"

namespace quarling {
namespace {

// Tables from 0 to 5000 psia: BO 1.0 to 1.5, RSO 0 to 500, BW 1, BG 0.01 to
// 0.001; slopes BO 1E-4, RSO 0.1 and BG -1.8E-6 per psi, undersaturated
// slopes 2E-5 and 0; rock compressibility 1E-5.
class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewReservoirState();
    s->NX = s->NY = s->NZ = 1;
    testing::SetTwoEntryFluid(*s);
    s->BSLOPE(1) = 2.0e-5f;
    s->RSLOPE(1) = 0.0f;
    s->PV(1, 1, 1) = 1000.0f;
    s->POLD(1, 1, 1) = 1000.0f;
    s->P(1, 1, 1) = 2000.0f;
    s->PBOT(1, 1, 1) = 2000.0f;
    s->SO(1, 1, 1) = 0.5f;
    s->SW(1, 1, 1) = 0.3f;
    s->SG(1, 1, 1) = 0.2f;
  }
  std::unique_ptr<ReservoirState> s;
};

// At 2000 psia: BO 1.2, BG 0.0064. Saturated oil takes the slope tables,
// undersaturated oil (bubble point 1000) the region's slopes above BO(1000).
TEST_F(PropertiesTest, CompressibilitiesOfSaturatedAndUndersaturatedOil) {
  const BlockFluid saturated = EvaluateBlockFluid(*s, *s, 1, 1, 1);
  EXPECT_FLOAT_EQ(saturated.bo, 1.2f);
  EXPECT_FLOAT_EQ(saturated.bg, 0.0064f);
  EXPECT_FLOAT_EQ(saturated.co, -(1.0e-4f - 0.0064f * 0.1f) / 1.2f);
  EXPECT_FLOAT_EQ(saturated.cg, 1.8e-6f / 0.0064f);
  EXPECT_FLOAT_EQ(saturated.cr, 1.0e-5f);

  s->PBOT(1, 1, 1) = 1000.0f;
  const BlockFluid undersaturated = EvaluateBlockFluid(*s, *s, 1, 1, 1);
  EXPECT_FLOAT_EQ(undersaturated.bo, 1.1f + 1000.0f * 2.0e-5f);
  EXPECT_FLOAT_EQ(undersaturated.rso, 100.0f);
  EXPECT_FLOAT_EQ(undersaturated.co, -2.0e-5f / undersaturated.bo);

  EXPECT_FLOAT_EQ(TotalCompressibility(*s, 1, 1, 1, saturated),
                  0.5f * saturated.co + 0.3f * saturated.cw + 0.2f * saturated.cg + 1.0e-5f);
}

TEST_F(PropertiesTest, PropertyUpdateMovesThePoreVolumeAndTheFactorsToTheNewPressure) {
  const VolumeSums sums = UpdateProperties(*s, *s, *s, *s, nullptr);
  EXPECT_FLOAT_EQ(s->PV(1, 1, 1), 1000.0f * (1.0f + 1.0e-5f * 1000.0f));
  EXPECT_FLOAT_EQ(s->BOBLOCK(1, 1, 1), 1.2f);
  EXPECT_FLOAT_EQ(s->BWBLOCK(1, 1, 1), 1.0f);
  EXPECT_FLOAT_EQ(s->BGBLOCK(1, 1, 1), 0.0064f);
  EXPECT_FLOAT_EQ(s->CT(1, 1, 1), TotalCompressibility(*s, 1, 1, 1, EvaluateBlockFluid(*s, *s, 1, 1, 1)));
  EXPECT_FLOAT_EQ(sums.oil, 1010.0f * 0.5f / 1.2f);
  EXPECT_FLOAT_EQ(sums.water, 1010.0f * 0.3f);
  EXPECT_FLOAT_EQ(sums.free_gas, 1010.0f * 0.2f / 0.0064f);
  EXPECT_FLOAT_EQ(sums.solution_gas, 1010.0f * (200.0f * 0.5f / 1.2f));
}

TEST_F(PropertiesTest, BubblePointRisesWithTheFreeGasOfTheBlock) {
  // Free gas 0.2 with oil 0.5 at 2000 psia: 0.2 x 1.2 / (0.0064 x 0.5) = 75
  // more solution gas, 275 in all, found at 2750 psia.
  UpdateBubblePoint(*s, *s, 1, 1, 1);
  EXPECT_NEAR(s->PBOT(1, 1, 1), 2750.0f, 0.01f);

  // Without free gas the bubble point stays where it is (here below P).
  s->SG(1, 1, 1) = 0.0f;
  s->PBOT(1, 1, 1) = 1500.0f;
  s->P(1, 1, 1) = 3000.0f;
  UpdateBubblePoint(*s, *s, 1, 1, 1);
  EXPECT_NEAR(s->PBOT(1, 1, 1), 1500.0f, 0.01f);
}

}  // namespace
}  // namespace quarling
