// Table lookups on small hand-built tables.
#include "state/lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace quarling {
namespace {

// Region ireg of x and y filled from the lists; returns the entry count.
int32_t Fill(RegionTable& x, RegionTable& y, int32_t ireg, std::initializer_list<float> xs,
             std::initializer_list<float> ys) {
  int32_t n = 0;
  for (float v : xs) x(ireg, ++n) = v;
  int32_t m = 0;
  for (float v : ys) y(ireg, ++m) = v;
  return n;
}

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Region 2 holds the tables; regions 1 and 3 hold different values so
    // that a lookup in the wrong region shows.
    n_ = Fill(x_, bo_, 2, {0.0f, 1000.0f, 2000.0f}, {1.0f, 1.2f, 1.3f});
    Fill(x_, slope_, 2, {0.0f, 1000.0f, 2000.0f}, {0.0f, 0.0002f, 0.0001f});
    for (int32_t r : {1, 3}) {
      Fill(x_, bo_, r, {0.0f, 10.0f, 20.0f}, {7.0f, 8.0f, 9.0f});
      Fill(x_, slope_, r, {0.0f, 10.0f, 20.0f}, {7.0f, 8.0f, 9.0f});
    }
  }
  RegionTable x_{}, bo_{}, slope_{};
  int32_t n_ = 0;
};

TEST_F(LookupTest, LinearInterpolatesExtendsBelowAndIsConstantAbove) {
  struct Case {
    float x;
    float expected;
  } cases[] = {
      {500.0f, 1.1f},    // interior interval
      {1000.0f, 1.2f},   // exactly on an interior entry
      {2000.0f, 1.3f},   // last entry
      {2500.0f, 1.3f},   // constant above the table
      {-500.0f, 0.9f},   // first interval extended below the table
      {0.0f, 1.0f},      // first entry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinearLookup(2, x_, bo_, n_, c.x), c.expected) << "x = " << c.x;
  }
}

TEST_F(LookupTest, LinearRoundsOnceFromHigherPrecision) {
  // Exact interpolation of the single-precision table values rounded to the
  // nearest float; a step-by-step single-precision evaluation gives the next
  // float up in both cases.
  EXPECT_EQ(LinearLookup(2, x_, bo_, n_, 674.5f), 0x1.2288cep+0f);
  EXPECT_EQ(LinearLookup(2, x_, bo_, n_, 1721.5f), 0x1.45ab9ep+0f);
}

TEST_F(LookupTest, StepGivesTheValueOfTheIntervalHoldingTheArgument) {
  struct Case {
    float x;
    float expected;
  } cases[] = {
      {500.0f, 0.0002f}, {1000.0f, 0.0002f}, {1500.0f, 0.0001f},
      {2000.0f, 0.0001f}, {5000.0f, 0.0001f}, {-100.0f, 0.0002f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepLookup(2, x_, slope_, n_, c.x), c.expected) << "x = " << c.x;
  }
}

TEST_F(LookupTest, UndersaturatedExtendsLinearlyAboveTheBubblePoint) {
  const float slope = 0.0001f;
  EXPECT_EQ(UndersaturatedLookup(2, 1000.0f, slope, x_, bo_, n_, 1500.0f), 1.25f);
  // Saturated (P below PB, and P equal to PB): the table value at P.
  EXPECT_EQ(UndersaturatedLookup(2, 1000.0f, slope, x_, bo_, n_, 1000.0f), 1.2f);
  // 1.18 from the single-precision table values: 1.18000004..., whose nearest
  // float lies one unit above the float nearest to 1.18.
  EXPECT_EQ(UndersaturatedLookup(2, 1000.0f, slope, x_, bo_, n_, 900.0f), 0x1.2e147cp+0f);
  EXPECT_EQ(UndersaturatedLookup(2, 1000.0f, slope, x_, bo_, n_, 900.0f),
            LinearLookup(2, x_, bo_, n_, 900.0f));
  // Bubble point above the last table pressure: 1.3 + 500 * SLOPE, which from
  // the single-precision values 1.3f and 0.0001f is 1.34999995..., nearest
  // float 0x1.599998p+0.
  EXPECT_EQ(UndersaturatedLookup(2, 2500.0f, slope, x_, bo_, n_, 3000.0f), 0x1.599998p+0f);
}

TEST_F(LookupTest, TablesOutsideTheContractStayInsideTheArrays) {
  RegionTable x{}, y{};
  // One entry: its value for every argument.
  Fill(x, y, 1, {100.0f}, {3.5f});
  for (float arg : {-1.0e6f, 99.0f, 100.0f, 1.0e6f}) {
    EXPECT_EQ(LinearLookup(1, x, y, 1, arg), 3.5f);
    EXPECT_EQ(StepLookup(1, x, y, 1, arg), 3.5f);
    EXPECT_EQ(UndersaturatedLookup(1, 50.0f, 0.0f, x, y, 1, arg), 3.5f);
  }
  // No entries, or no such region: 0.
  EXPECT_EQ(LinearLookup(1, x, y, 0, 5.0f), 0.0f);
  EXPECT_EQ(StepLookup(1, x, y, -3, 5.0f), 0.0f);
  EXPECT_EQ(LinearLookup(0, x, y, 1, 5.0f), 0.0f);
  EXPECT_EQ(LinearLookup(MaxRegions + 1, x, y, 1, 5.0f), 0.0f);
  EXPECT_EQ(UndersaturatedLookup(MaxRegions + 1, 0.0f, 1.0f, x, y, 1, 5.0f), 0.0f);
  // A count beyond the capacity reads the full table only.
  for (int32_t n = 1; n <= MaxTableEntries; ++n) {
    x(2, n) = static_cast<float>(n);
    y(2, n) = static_cast<float>(10 * n);
  }
  EXPECT_EQ(LinearLookup(2, x, y, MaxTableEntries + 5, 1.0e6f), 10.0f * MaxTableEntries);
  EXPECT_EQ(LinearLookup(2, x, y, MaxTableEntries + 5, 2.5f), 25.0f);
  // Two equal first arguments below the argument: no division by zero.
  Fill(x, y, 3, {10.0f, 10.0f, 20.0f}, {1.0f, 2.0f, 3.0f});
  const float below = LinearLookup(3, x, y, 3, 5.0f);
  EXPECT_TRUE(std::isfinite(below));
  EXPECT_EQ(below, 1.0f);
  EXPECT_EQ(LinearLookup(3, x, y, 3, 10.0f), 2.0f);
  EXPECT_EQ(LinearLookup(3, x, y, 3, 15.0f), 2.5f);
}

}  // namespace
}  // namespace quarling

namespace quarling {
namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The bisecting and the guided lookups against the walks on random
// never-decreasing tables of every length up to the capacity (and one past
// it): runs of equal arguments, entries crowded into a small part of the
// range (the guide's slots hold several), signed zeros among the entries,
// every entry itself, the midpoints, values below the first and above the
// last entry, signed zeros and NaN; counts outside the tables.
TEST(SortedLookup, GivesExactlyWhatTheWalkGives) {
  uint32_t seed = 2024u;
  auto next = [&]() {  // 0 <= value < 1
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  RegionTable x{}, y{};
  const int32_t r = MaxRegions;
  int32_t compared = 0, guided = 0;
  for (int32_t round = 0; round < 60; ++round) {
    float v = round % 3 == 0 ? -100.0f : 0.0f;
    for (int32_t i = 1; i <= MaxTableEntries; ++i) {
      // A third of the steps repeat the last argument (an interval of zero
      // width); every fourth table has most of its steps tiny.
      const float step = round % 4 == 1 ? std::pow(next(), 6.0f) : next();
      if (next() >= 0.33f) v = v + 1000.0f * step;
      x(r, i) = v;
      y(r, i) = 2.0f * next() - 0.5f;
    }
    // -0 and +0 entries, equal to each other, at the start of a table that
    // starts at 0.
    if (round % 5 == 2 && round % 3 != 0) x(r, 1) = -0.0f, x(r, 2) = 0.0f, x(r, 3) = -0.0f;
    for (int32_t n = -1; n <= MaxTableEntries + 1; ++n) {
      const TableGuide guide = BuildTableGuide(x, r, n);
      const float range = n >= 2 && n <= MaxTableEntries ? x(r, n) - x(r, 1) : 0.0f;
      const bool has_guide = range > 0.0f && std::isfinite(range) &&
                             std::isfinite(TableGuideSlots / range);
      ASSERT_EQ(guide.count, has_guide ? n : 0) << "round " << round << ", n " << n;
      std::vector<float> args = {-1.0e9f, 0.0f, -0.0f, std::nanf(""), 1.0e9f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
      for (int32_t i = 1; i <= MaxTableEntries; ++i) {
        args.push_back(x(r, i));
        args.push_back(std::nextafter(x(r, i), -1.0e30f));
        args.push_back(std::nextafter(x(r, i), 1.0e30f));
        if (i > 1) args.push_back(0.5f * (x(r, i - 1) + x(r, i)));
      }
      for (int32_t k = 0; k < 20; ++k) args.push_back(x(r, 1) - 50.0f + 2.0e4f * next());
      for (float a : args) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", n " << n << ", x " << a);
        const float walk = LinearLookup(r, x, y, n, a);
        ASSERT_TRUE(SameBits(SortedLinearLookup(r, x, y, n, a), walk));
        ASSERT_TRUE(SameBits(SortedStepLookup(r, x, y, n, a), StepLookup(r, x, y, n, a)));
        if (has_guide) {
          const TablePoint at = GuidedLinearPoint(r, x, guide, a);
          ASSERT_TRUE(SameBits(LinearValue(r, x, y, at), walk));
          ++guided;
        }
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 100000);
  EXPECT_GT(guided, 80000);
  // Tables of all entries with the inner ones on the slot edges of their
  // guide, or one float above: there the rounding of the slot arithmetic
  // starts some lookups beyond their entry.
  const int32_t n = MaxTableEntries;
  for (int32_t round = 0; round < 500; ++round) {
    const float low = round % 2 == 0 ? -100.0f : 0.0f;
    const float high = low + 12000.0f * next() + 1.0f;
    const float scale = TableGuideSlots / (high - low);
    x(r, 1) = low;
    x(r, n) = high;
    for (int32_t i = 2; i < n; ++i) {
      const float edge = low + std::floor(TableGuideSlots * next()) / scale;
      const float e = next() < 0.5f ? edge : std::nextafter(edge, 1.0e30f);
      x(r, i) = std::clamp(e, x(r, i - 1), high);
    }
    const TableGuide guide = BuildTableGuide(x, r, n);
    ASSERT_EQ(guide.count, n);
    for (int32_t i = 1; i <= n; ++i) {
      for (float a : {x(r, i), std::nextafter(x(r, i), -1.0e30f), std::nextafter(x(r, i), 1.0e30f)}) {
        SCOPED_TRACE(testing::Message() << "edge round " << round << ", x " << a);
        ASSERT_TRUE(SameBits(LinearValue(r, x, y, GuidedLinearPoint(r, x, guide, a)),
                             LinearLookup(r, x, y, n, a)));
      }
    }
  }
  // Outside the regions: 0, as the walks.
  EXPECT_EQ(SortedLinearLookup(0, x, y, 3, 1.0f), 0.0f);
  EXPECT_EQ(SortedStepLookup(MaxRegions + 1, x, y, 3, 1.0f), 0.0f);
}

// The ordered part of a column ends before the first entry that is not
// finite or falls below the one before it (equal entries, -0 and +0
// included, stay in it); a guide needs it to cover the count.
TEST(SortedLookup, OrderedEntriesEndAtTheFirstDisorder) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> x;
    int32_t ordered;
  } cases[] = {
      {{-0.1f, 0.0f, 0.5f, 0.5f, 1.1f}, 5},  // repeated entry; then 0 < 1.1 ends it
      {{-0.0f, 0.0f, -0.0f, 0.2f, 0.1f}, 4},
      {{0.0f, 0.4f, 0.3f, 1.1f}, 2},
      {{0.0f, 0.4f, std::nanf(""), 1.1f}, 2},
      {{inf, 1.0f}, 0},
      {{0.0f, 1.0f, inf}, 2},
  };
  for (const Case& c : cases) {
    RegionTable x{};
    for (size_t i = 0; i < c.x.size(); ++i) x(2, static_cast<int32_t>(i) + 1) = c.x[i];
    SCOPED_TRACE(testing::Message() << "first entries " << c.x[0] << ", " << c.x[1]);
    EXPECT_EQ(OrderedEntries(x, 2), c.ordered);
    for (int32_t n = 2; n <= static_cast<int32_t>(c.x.size()); ++n) {
      EXPECT_EQ(BuildTableGuide(x, 2, n).count != 0, n <= c.ordered && x(2, n) > x(2, 1)) << n;
      EXPECT_EQ(WithinOrdered(n, c.ordered), n <= c.ordered);
    }
  }
  // Ordered, but a range that overflows or a scale that does: no guide.
  for (float high : {3.0e38f, 1.0e-44f}) {
    RegionTable x{};
    x(2, 1) = high > 1.0f ? -high : 0.0f;
    x(2, 2) = high;
    EXPECT_EQ(OrderedEntries(x, 2), 2);
    EXPECT_EQ(BuildTableGuide(x, 2, 2).count, 0) << high;
  }
  // A column ordered to the capacity; regions outside the arrays have none.
  RegionTable x{};
  for (int32_t i = 1; i <= MaxTableEntries; ++i) x(1, i) = static_cast<float>(i);
  EXPECT_EQ(OrderedEntries(x, 1), MaxTableEntries);
  EXPECT_TRUE(WithinOrdered(MaxTableEntries + 3, MaxTableEntries));
  EXPECT_TRUE(WithinOrdered(0, 0));
  EXPECT_EQ(OrderedEntries(x, 0), 0);
  EXPECT_EQ(OrderedEntries(x, MaxRegions + 1), 0);
}

}  // namespace
}  // namespace quarling
