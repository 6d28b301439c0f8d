/*
 * Pins down the text of the character map printed for one block array. Each test sizes a small
 * grid, writes block values, lets PrintArrayMap write into a ListingCapture and compares the
 * captured lines by index. Values are scaled between the grid's minimum and maximum, so a block
 * prints as a dash near the minimum, T near the maximum and a digit between. The indices count
 * from the heading, so a line added to the layout shifts every later one.
 */
#include "report/array_map.h"

#include <gtest/gtest.h>

#include "support/listing_capture.h"

namespace quarling {
namespace {

using testing::Blanks;
using testing::kEmpty;
using testing::ListingCapture;

// A fresh state with an nx x ny x nz grid.
std::unique_ptr<ReservoirState> Grid(int32_t nx, int32_t ny, int32_t nz) {
  auto s = NewReservoirState();
  // Only the dimensions are set; the arrays extend past them, which lets a test write SW(3, 1, 1)
  // on a 2 x 1 x 1 grid.
  s->NX = nx;
  s->NY = ny;
  s->NZ = nz;
  return s;
}

TEST(ArrayMap, UniformArrayPrintsDashesAndZeroDifference) {
  auto s = Grid(2, 2, 1);
  // Maximum equals minimum here, so there is no range to scale by and each block must print as a
  // dash.
  s->P.Fill(5.0f);
  ListingCapture c;
  PrintArrayMap(c.L, *s, s->P, MapPressure);
  const std::vector<std::string> expected = {
      kEmpty,
      kEmpty,
      "     P  ARRAY PLOT:",
      "          MINIMUM ARRAY VALUE =" + Blanks(18) + "    5.0000",
      "          MAXIMUM ARRAY VALUE =" + Blanks(18) + "    5.0000",
      "          DIFFERENCE (MAX-MIN)=" + Blanks(18) + "    0.0000",
      kEmpty,
      kEmpty,
      "          LAYER K =    1",
      kEmpty,
      "       I  1  2 ",
      "     J",
      kEmpty,
      "     1    -  -  ",
      "     2    -  -  ",
  };
  EXPECT_EQ(c.Lines(), expected);
}

TEST(ArrayMap, TwoValuedArrayPrintsDashAndTPerLayer) {
  auto s = Grid(3, 1, 2);
  s->SG.Fill(0.0f);
  s->SG(2, 1, 1) = 0.2f;
  s->SG(3, 1, 2) = 0.2f;
  ListingCapture c;
  PrintArrayMap(c.L, *s, s->SG, MapGasSat);
  const auto lines = c.Lines();
  // ASSERT stops the test before the fixed indices below could run past a short listing.
  ASSERT_EQ(lines.size(), 6u + 2 * 8u);  // heading, then 7 lines and 1 row per layer
  EXPECT_EQ(lines[2], "     SG ARRAY PLOT:");
  EXPECT_EQ(lines[3], "          MINIMUM ARRAY VALUE =" + Blanks(18) + "    0.0000");
  EXPECT_EQ(lines[4], "          MAXIMUM ARRAY VALUE =" + Blanks(18) + "    0.2000");
  EXPECT_EQ(lines[5], "          DIFFERENCE (MAX-MIN)=" + Blanks(18) + "    0.2000");
  EXPECT_EQ(lines[8], "          LAYER K =    1");
  EXPECT_EQ(lines[10], "       I  1  2  3 ");
  EXPECT_EQ(lines[13], "     1    -  T  -  ");
  EXPECT_EQ(lines[16], "          LAYER K =    2");
  EXPECT_EQ(lines[21], "     1    -  -  T  ");
}

// Scaled values on and around the band limits, with min 0 and max 1 so that
// f equals the block value.
TEST(ArrayMap, BandLimitsBelongToTheBandTheyStart) {
  auto s = Grid(12, 1, 1);
  // Digit n starts at n/10 - 0.05: 0.1499 still prints 1, 0.15 prints 2, and T starts at 0.95.
  const float values[12] = {0.0f,  0.0499f, 0.05f, 0.1499f, 0.15f, 0.5f,
                            0.55f, 0.8499f, 0.85f, 0.9499f, 0.95f, 1.0f};
  for (int32_t i = 1; i <= 12; ++i) s->SO(i, 1, 1) = values[i - 1];
  ListingCapture c;
  PrintArrayMap(c.L, *s, s->SO, MapOilSat);
  const auto lines = c.Lines();
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[2], "     SO ARRAY PLOT:");
  EXPECT_EQ(lines[13], "     1    -  -  1  1  2  5  6  8  9  9  T  T  ");
}

TEST(ArrayMap, ZerosOfInactiveBlocksSetTheMinimum) {
  auto s = Grid(2, 1, 1);
  s->SW(1, 1, 1) = 0.0f;  // a block without pore volume
  s->SW(2, 1, 1) = 0.4f;
  // If this counted, the minimum would be -7 and block 1 would scale to 7 / 7.4 = 0.946, printing
  // 9 instead of a dash.
  s->SW(3, 1, 1) = -7.0f;  // outside the grid: not part of the range
  ListingCapture c;
  PrintArrayMap(c.L, *s, s->SW, MapWaterSat);
  const auto lines = c.Lines();
  EXPECT_EQ(lines[2], "     SW ARRAY PLOT:");
  EXPECT_EQ(lines[3], "          MINIMUM ARRAY VALUE =" + Blanks(18) + "    0.0000");
  EXPECT_EQ(lines[13], "     1    -  T  ");
}

TEST(ArrayMap, KindNames) {
  auto s = Grid(1, 1, 1);
  const struct {
    int32_t kind;
    const char* heading;
  } cases[] = {{MapPressure, "     P  ARRAY PLOT:"},  {MapOilSat, "     SO ARRAY PLOT:"},
               {MapWaterSat, "     SW ARRAY PLOT:"},  {MapGasSat, "     SG ARRAY PLOT:"},
               {MapBubblePoint, "     PB ARRAY PLOT:"}, {MapAquiferCum, "     AQ ARRAY PLOT:"}};
  for (const auto& k : cases) {
    ListingCapture c;
    // P is passed for every kind, so the kind alone must select the name in the heading.
    PrintArrayMap(c.L, *s, s->P, k.kind);
    EXPECT_EQ(c.Lines()[2], k.heading) << k.kind;
  }
}

}  // namespace
}  // namespace quarling
