// Three-phase oil relative permeability on a hand-built rock table.
#include "state/relperm.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "state/lookup.h"
#include "state/table_order.h"

namespace quarling {
namespace {

class RelPermTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const float sat[] = {-0.1f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.1f};
    const float krow[] = {0.0f, 0.0f, 0.04f, 0.16f, 0.36f, 0.64f, 1.0f, 1.0f};
    const float krw[] = {0.0f, 0.0f, 0.01f, 0.05f, 0.15f, 0.35f, 0.6f, 0.6f};
    const float krg[] = {0.0f, 0.0f, 0.05f, 0.15f, 0.3f, 0.5f, 0.8f, 0.8f};
    const float krog[] = {0.0f, 0.0f, 0.02f, 0.1f, 0.3f, 0.55f, 1.0f, 1.0f};
    // The same curves in every region; the regions differ in SWR only.
    for (int32_t r = 1; r <= MaxRockRegions; ++r) {
      for (int32_t n = 1; n <= 8; ++n) {
        t_.SAT(r, n) = sat[n - 1];
        t_.KROW(r, n) = krow[n - 1];
        t_.KRW(r, n) = krw[n - 1];
        t_.KRG(r, n) = krg[n - 1];
        t_.KROG(r, n) = krog[n - 1];
      }
      t_.NSAT(r) = 8;
    }
    t_.SWR(1) = 0.2f;  // KROW at 1 - SWR = 0.64
    t_.SWR(2) = 0.5f;  // KROW at 1 - SWR = 0.26
    t_.SWR(3) = 0.0f;  // KROW at 1 - SWR = 1
  }
  TableState t_{};
};

TEST_F(RelPermTest, NoGasGivesTheOilWaterCurveAtTheOilSaturation) {
  EXPECT_EQ(ThreePhaseOilRelPerm(t_, 1, 0.6f, 0.4f), 0.36f);
  // SG = 0.0008, below the 0.001 threshold: still the two-phase curve.
  EXPECT_EQ(ThreePhaseOilRelPerm(t_, 1, 0.6f, 0.3992f), 0.36f);
}

TEST_F(RelPermTest, GasAboveTheThresholdUsesTheThreePhaseCombination) {
  // SG = 0.0011: (krow + krw)(krog + krg)/krocw - (krw + krg) with
  // krow = KROW(0.6011), krog = KROG(0.9989), krocw = 0.64, krw = KRW(0.3989),
  // krg = KRG(0.0011); exact value 0.591218628.
  EXPECT_NEAR(ThreePhaseOilRelPerm(t_, 1, 0.6f, 0.3989f), 0.591218628f, 2e-7f);
  // krocw = 1 and krw = 0: kro = krow (krog + krg) - krg = 1 * (0.3 + 0.15) - 0.15.
  EXPECT_NEAR(ThreePhaseOilRelPerm(t_, 3, 0.6f, 0.0f), 0.3f, 2e-7f);
}

TEST_F(RelPermTest, ThreePhaseValueIsClampedToTheUnitInterval) {
  // krocw = 0.26 makes the combination 1.965: clamped to 1.
  EXPECT_EQ(ThreePhaseOilRelPerm(t_, 2, 0.7f, 0.2f), 1.0f);
  // The same saturations with krocw = 0.64 are not clamped: 0.7775.
  EXPECT_NEAR(ThreePhaseOilRelPerm(t_, 1, 0.7f, 0.2f), 0.7775f, 2e-7f);
  // Low oil saturation with large krw and krg: the combination is -0.0389, so 0.
  EXPECT_EQ(ThreePhaseOilRelPerm(t_, 1, 0.05f, 0.6f), 0.0f);
}

TEST_F(RelPermTest, NoMobileOilAtIrreducibleWaterGivesZeroNotADivisionByZero) {
  t_.SWR(1) = 1.0f;  // KROW at 1 - SWR = KROW(0) = 0
  EXPECT_EQ(ThreePhaseOilRelPerm(t_, 1, 0.6f, 0.2f), 0.0f);
  // The two-phase branch does not use the divisor.
  EXPECT_EQ(ThreePhaseOilRelPerm(t_, 1, 0.6f, 0.4f), 0.36f);
}

// Through a region's recorded tables and with the curve values a block
// holds, the value is the one of the lookups, bit for bit: in an ordered
// region (guided search) and in one whose SAT is out of order (the walk),
// at saturations on table entries, on both sides of the 0.001 gas
// threshold, below and above the table; the block's KRG is taken only at
// the gas saturation the formula computes, to the bit.
TEST_F(RelPermTest, RecordedTablesAndBlockValuesGiveTheLookupsValue) {
  std::swap(t_.SAT(3, 3), t_.SAT(3, 4));
  const auto recorded = std::make_unique<TableState>(t_);
  RecordTableOrder(*recorded);
  ASSERT_EQ(recorded->Order.SATGUIDE(1).count, 8);
  ASSERT_EQ(recorded->Order.SATGUIDE(3).count, 0);
  const float saturations[] = {-0.05f, 0.0f, 0.1f, 0.2f, 0.3989f, 0.399f, 0.4f, 0.6f,
                               0.6011f, 0.7f, 0.95f, 1.0f, 1.2f};
  int32_t three_phase = 0;
  for (int32_t r = 1; r <= MaxRockRegions; ++r) {
    for (float so : saturations) {
      for (float sw : saturations) {
        const float expected = ThreePhaseOilRelPerm(t_, r, so, sw);
        const float sg = 1.0f - (so + sw);
        if (sg > 0.001f) ++three_phase;
        auto lookup = [&](const RegionTable& y, float s) {
          return LinearLookup(r, t_.SAT, y, t_.NSAT(r), s);
        };
        for (float block_sg : {sg, sg + 0.01f}) {
          SCOPED_TRACE(testing::Message() << "region " << r << ", so " << so << ", sw " << sw
                                          << ", block sg " << block_sg);
          const BlockCurveValues block{block_sg, lookup(t_.KROW, so), lookup(t_.KRW, sw),
                                       lookup(t_.KRG, block_sg)};
          for (const TableState* t : {&t_, recorded.get()}) {
            const SaturationTables sat(*t, r);
            EXPECT_EQ(FloatBits(ThreePhaseOilRelPerm(sat, so, sw, &block)), FloatBits(expected));
            EXPECT_EQ(FloatBits(ThreePhaseOilRelPerm(sat, so, sw, nullptr)), FloatBits(expected));
          }
        }
      }
    }
  }
  EXPECT_GT(three_phase, 100);
}

}  // namespace
}  // namespace quarling
