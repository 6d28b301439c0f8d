// The fluid evaluator against the table lookups it is built on, on a small
// hand-built set of PVT tables.
#include "state/fluid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "state/divide.h"
#include "state/fluid_records.h"
#include "state/table_order.h"
#include "state/units.h"

namespace quarling {
namespace {

// Column y of region r filled from the list; returns the entry count.
int32_t Column(RegionTable& y, int32_t r, std::initializer_list<float> values) {
  int32_t n = 0;
  for (float v : values) y(r, ++n) = v;
  return n;
}

class FluidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = std::make_unique<TableState>();
    TableState& t = *t_;
    // Region 2 holds the tables under test; region 1 holds other values so
    // that a lookup in the wrong region shows, region 3 has no tables.
    for (int32_t r : {1, 2}) {
      const float f = r == 2 ? 1.0f : 3.0f;
      t.NOIL(r) = Column(t.POT, r, {14.7f, 1000.0f, 2000.0f, 3000.0f});
      Column(t.BO, r, {1.05f * f, 1.17f * f, 1.28f * f, 1.35f * f});
      Column(t.RSO, r, {1.0f * f, 45.0f * f, 90.0f * f, 120.0f * f});
      Column(t.MUO, r, {1.9f * f, 1.3f * f, 0.95f * f, 0.8f * f});
      Column(t.DBODP, r, {0.0f, 0.00012f * f, 0.00011f * f, 0.00007f * f});
      Column(t.DRSODP, r, {0.0f, 0.0448f * f, 0.045f * f, 0.03f * f});
      t.NWAT(r) = Column(t.PWT, r, {14.7f, 3000.0f});
      Column(t.BW, r, {1.03f * f, 1.01f * f});
      Column(t.RSW, r, {0.1f * f, 2.7f * f});
      Column(t.MUW, r, {0.52f * f, 0.5f * f});
      Column(t.DBWDP, r, {0.0f, -6.7e-6f * f});
      Column(t.DRSWDP, r, {0.0f, 8.7e-4f * f});
      t.NGAS(r) = Column(t.PGT, r, {14.7f, 1500.0f, 3000.0f});
      Column(t.BG, r, {0.19f * f, 0.0019f * f, 0.00095f * f});
      Column(t.MUG, r, {0.012f * f, 0.016f * f, 0.023f * f});
      Column(t.PSP, r, {1.0e4f * f, 1.2e8f * f, 5.0e8f * f});
      Column(t.DBGDP, r, {0.0f, -1.27e-4f * f, -6.3e-7f * f});
      Column(t.PRT, r, {14.7f, 1500.0f, 3000.0f});
      Column(t.CR, r, {3.0e-6f * f, 3.5e-6f * f, 4.0e-6f * f});
      t.BSLOPE(r) = -2.0e-5f * f;
      t.RSLOPE(r) = 0.0f;
      t.VSLOPE(r) = 5.0e-5f * f;
    }
  }

  // The same quantities read one by one with the lookups.
  Fluid Direct(float p, int32_t r, float pb) const {
    const TableState& t = *t_;
    Fluid f;
    f.bo = UndersaturatedLookup(r, pb, t.BSLOPE(r), t.POT, t.BO, t.NOIL(r), p);
    f.rso = UndersaturatedLookup(r, pb, t.RSLOPE(r), t.POT, t.RSO, t.NOIL(r), p);
    f.muo = UndersaturatedLookup(r, pb, t.VSLOPE(r), t.POT, t.MUO, t.NOIL(r), p);
    f.bw = LinearLookup(r, t.PWT, t.BW, t.NWAT(r), p);
    f.rsw = LinearLookup(r, t.PWT, t.RSW, t.NWAT(r), p);
    f.muw = LinearLookup(r, t.PWT, t.MUW, t.NWAT(r), p);
    f.bg = LinearLookup(r, t.PGT, t.BG, t.NGAS(r), p);
    f.mug = LinearLookup(r, t.PGT, t.MUG, t.NGAS(r), p);
    f.dbodp = pb < p ? t.BSLOPE(r) : StepLookup(r, t.POT, t.DBODP, t.NOIL(r), p);
    f.drsodp = pb < p ? t.RSLOPE(r) : StepLookup(r, t.POT, t.DRSODP, t.NOIL(r), p);
    f.dbwdp = StepLookup(r, t.PWT, t.DBWDP, t.NWAT(r), p);
    f.drswdp = StepLookup(r, t.PWT, t.DRSWDP, t.NWAT(r), p);
    f.dbgdp = StepLookup(r, t.PGT, t.DBGDP, t.NGAS(r), p);
    f.cr = LinearLookup(r, t.PRT, t.CR, t.NGAS(r), p);
    f.psp = LinearLookup(r, t.PGT, t.PSP, t.NGAS(r), p);
    return f;
  }

  std::unique_ptr<TableState> t_;
};

// Bit for bit: the evaluator must give the listing's figures unchanged.
void ExpectSame(const Fluid& a, const Fluid& b) {
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(Fluid)), 0)
      << "bo " << a.bo << " " << b.bo << ", rso " << a.rso << " " << b.rso << ", muo " << a.muo
      << " " << b.muo << ", dbodp " << a.dbodp << " " << b.dbodp << ", bg " << a.bg << " " << b.bg;
}

// Both searches: the walk, and the bisection of sorted columns, which finds
// each table's interval once for all its columns.
constexpr PressureSearch kSearches[] = {PressureSearch::Walk, PressureSearch::Sorted};

TEST_F(FluidTest, EveryQuantityEqualsItsLookup) {
  // Region 3 (without tables elsewhere): a water table with a run of equal
  // pressures, gas and rock tables of one entry, no oil table.
  TableState& t = *t_;
  t.NOIL(3) = 0;
  t.NWAT(3) = Column(t.PWT, 3, {14.7f, 2000.0f, 2000.0f, 2000.0f, 3000.0f});
  Column(t.BW, 3, {1.03f, 1.02f, 1.015f, 1.01f, 1.0f});
  Column(t.RSW, 3, {0.1f, 1.0f, 2.0f, 3.0f, 4.0f});
  Column(t.DBWDP, 3, {0.0f, -1.0e-5f, -2.0e-5f, -3.0e-5f, -4.0e-5f});
  Column(t.DRSWDP, 3, {0.0f, 1.0e-4f, 2.0e-4f, 3.0e-4f, 4.0e-4f});
  t.NGAS(3) = Column(t.PGT, 3, {2000.0f});
  Column(t.BG, 3, {0.0013f});
  Column(t.DBGDP, 3, {-1.0e-6f});
  Column(t.PRT, 3, {2000.0f});
  Column(t.CR, 3, {3.0e-6f});
  const float nan = std::nanf("");
  // Without and with the recorded order of the tables.
  for (int32_t order = 0; order < 2; ++order) {
    if (order == 1) RecordTableOrder(t);
    for (PressureSearch search : kSearches) {
      const PvtTables pvt(*t_, search);
      // Below, on and between entries and above the tables; bubble points
      // below, at and above the pressure (undersaturated and saturated oil).
      for (float p :
           {-50.0f, 14.7f, 674.5f, 1000.0f, 1721.5f, 2000.0f, 2999.9f, 3000.0f, 4200.0f, nan}) {
        for (float pb : {0.0f, 900.0f, p, 1000.0f, 2500.0f, 5000.0f, nan}) {
          for (int32_t r : {2, 3}) {
            SCOPED_TRACE(testing::Message()
                         << "order " << order << ", search " << static_cast<int>(search)
                         << ", p = " << p << ", pb = " << pb << ", region " << r);
            ExpectSame(pvt.at(p, r, pb), Direct(p, r, pb));
            ExpectSame(pvt.atSaturated(p, r), PvtTables(*t_).atSaturated(p, r));
          }
        }
      }
    }
  }
}

TEST_F(FluidTest, SaturatedOilReadsTheTableAtThePressure) {
  const PvtTables pvt(*t_);
  for (float p : {14.7f, 1500.0f, 2500.0f, 3500.0f}) {
    // Saturated means the bubble point is at the pressure.
    ExpectSame(pvt.atSaturated(p, 2), Direct(p, 2, p));
  }
  // The oil table read backwards: the pressure at which RSO is 67.5 ft3/ft3.
  EXPECT_EQ(pvt.bubblePoint(67.5f, 2), 1500.0f);
  EXPECT_EQ(pvt.bubblePoint(67.5f, 2), LinearLookup(2, t_->RSO, t_->POT, t_->NOIL(2), 67.5f));
}

// With the order of the tables recorded the backward read gives the walk's
// pressure, to the bit: by bisection in region 2, by the walk in region 1,
// whose RSO falls at its third entry.
TEST_F(FluidTest, RecordedOrderGivesTheBubblePointOfTheWalk) {
  t_->RSO(1, 3) = 2.0f;
  RecordTableOrder(*t_);
  ASSERT_EQ(t_->Order.RSO(2), 4);
  ASSERT_EQ(t_->Order.RSO(1), 2);
  const PvtTables pvt(*t_);
  for (int32_t r : {1, 2}) {
    for (int32_t n = 1; n <= t_->NOIL(r); ++n) {
      const float rso = t_->RSO(r, n);
      for (float rs : {rso, std::nextafter(rso, 0.0f), std::nextafter(rso, 1.0e9f), rso + 7.5f,
                       -3.0f, 1.0e6f}) {
        EXPECT_EQ(FloatBits(pvt.bubblePoint(rs, r)),
                  FloatBits(LinearLookup(r, t_->RSO, t_->POT, t_->NOIL(r), rs)))
            << "region " << r << ", rs " << rs;
      }
    }
  }
}

TEST_F(FluidTest, OnlyTheAskedPartsAreLookedUp) {
  for (PressureSearch search : kSearches) {
    const PvtTables pvt(*t_, search);
    using F = FluidPart;
    const Fluid all = pvt.at(2500.0f, 2, 2000.0f);
    const Fluid some = pvt.at<F::Bo | F::Mug | F::OilSlopes>(2500.0f, 2, 2000.0f);
    Fluid expected;
    expected.bo = all.bo;
    expected.mug = all.mug;
    expected.dbodp = all.dbodp;
    expected.drsodp = all.drsodp;
    ExpectSame(some, expected);
    // Undersaturated oil takes the region's slopes.
    EXPECT_EQ(some.dbodp, t_->BSLOPE(2));
    EXPECT_EQ(some.drsodp, t_->RSLOPE(2));
  }
}

TEST_F(FluidTest, RegionWithoutTablesOrOutsideTheArraysGivesZeros) {
  for (PressureSearch search : kSearches) {
    const PvtTables pvt(*t_, search);
    const Fluid zero;
    for (int32_t r : {3, 0, -1, MaxRegions + 1}) {
      SCOPED_TRACE(r);
      ExpectSame(pvt.at(2000.0f, r, 1000.0f), zero);
      ExpectSame(pvt.atSaturated(2000.0f, r), zero);
      EXPECT_EQ(pvt.bubblePoint(50.0f, r), 0.0f);
    }
  }
}

TEST(RegionGuard, ReadsInsideTheArraysOnly) {
  RegionVector v{};
  RegionIntVector n{};
  v(1) = 2.5f;
  n(MaxRegions) = 7;
  EXPECT_TRUE(IsRegion(1));
  EXPECT_TRUE(IsRegion(MaxRegions));
  EXPECT_FALSE(IsRegion(0));
  EXPECT_FALSE(IsRegion(MaxRegions + 1));
  EXPECT_EQ(RegionEntry(v, 1), 2.5f);
  EXPECT_EQ(RegionEntry(n, MaxRegions), 7);
  EXPECT_EQ(RegionEntry(v, 0), 0.0f);
  EXPECT_EQ(RegionEntry(n, MaxRegions + 1), 0);
}

TEST(DivideOrZero, ZeroDivisorGivesZero) {
  EXPECT_EQ(DivideOrZero(3.0f, 2.0f), 1.5f);
  EXPECT_EQ(DivideOrZero(3.0f, 0.0f), 0.0f);
  EXPECT_EQ(DivideOrZero(3.0f, -0.0f), 0.0f);
}

TEST(Units, BarrelsPerCubicFootIsTheReciprocalOfTheBarrel) {
  EXPECT_EQ(units::BarrelsPerCubicFoot, static_cast<float>(1.0 / units::CubicFeetPerBarrel));
}

}  // namespace
}  // namespace quarling
