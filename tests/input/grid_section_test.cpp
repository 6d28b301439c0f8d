// Grid geometry section run in memory: listing lines, stored sizes and
// depths, modifications, validation and the dimension checks.
#include "input/grid_section.h"

#include <gtest/gtest.h>

#include "support/capacities.h"
#include "support/section.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace quarling {
namespace {

// Builds small decks as text, runs them through ReadGridSection and compares four results: the
// listing lines, the stored arrays, the fatal error count and the card left unread. That last one
// shows whether the section consumed exactly its own records, since a value too many or too few
// would shift whatever follows. Tests that loop over cases replace the state and empty the output
// first, because both the error count and the listing accumulate. The final test reads no deck: it
// sets the deck dimensions in the state and calls CheckGridDimensions directly.
const std::string kB = " ";
// Titles and column headings are indented by 14 blanks, the echoed modification records by 15.
const std::string k14(14, ' ');
const std::string k15(15, ' ');

class GridSectionTest : public testing::SectionTest {
 protected:
  // Neither the state nor the listing is reset here, so a test that runs several decks must do
  // that itself before each call.
  void Run(const std::string& deck_text) { ReadGridSection(Deck(deck_text), listing, *state); }
  // Lines from the first one equal to `first` on (empty when absent).
  std::vector<std::string> LinesFrom(const std::string& first) const {
    std::vector<std::string> all = Lines();
    for (size_t n = 0; n < all.size(); ++n)
      if (all[n] == first) return {all.begin() + static_cast<long>(n), all.end()};
    // A missing line gives an empty vector, so the caller's comparison fails instead of reading
    // past the end.
    return {};
  }
};

TEST_F(GridSectionTest, WholeSectionListingAndValues) {
  // Options -1 0 0 1 select one DX for all nodes, DY per row, DZ per layer and DZNET block by
  // block. The modification counts 1 0 0 1 announce one DX and one DZNET record, and the last 1
  // asks for a reprint. A record holds I1 I2 J1 J2 K1 K2 and the new value, so the first one sets
  // DX to 150 at I = 2 in both layers.
  Run("GRID\n"
      "2 1 2\n"
      "OPTIONS\n"
      "-1 0 0 1\n"
      "100\n"
      "50\n"
      "20 30\n"
      "10 12\n"
      "8 9\n"
      "MODIFICATIONS\n"
      "1 0 0 1 1\n"
      "2 2 1 1 1 2 150\n"
      "1 1 1 1 2 2 -1\n"
      "DEPTH\n"
      "0\n"
      "5000\n"
      "NEXT SECTION\n");
  const std::string dx_title = "********GRID BLOCK LENGTH (DX) DISTRIBUTION********";
  const std::string dznet_title = "********GRID BLOCK NET THICKNESS (DZNET) DISTRIBUTION********";
  const std::vector<std::string> expected = {
      // section heading
      kB, kB, std::string(44, ' ') + "***** INITIALIZATION DATA *****", kB, kB,
      // DX for all nodes
      kB, kB, kB, k14 + "GRID BLOCK LENGTH (DX) IS INITIALLY SET AT  100.0000 FOR ALL NODES", kB,
      kB, kB, kB, kB,
      // DY per row
      k14 + "GRID SIZE (DY) IN ROW       1 IS INITIALLY SET AT   50.00 FOR ALL NODES", kB, kB,
      kB, kB,
      // DZ per layer
      k14 + "GRID SIZE (DZ) IN LAYER     1 IS INITIALLY SET AT   20.00 FOR ALL NODES", kB,
      k14 + "GRID SIZE (DZ) IN LAYER     2 IS INITIALLY SET AT   30.00 FOR ALL NODES", kB, kB,
      kB, kB,
      // DZNET distribution
      kB, kB, k14 + dznet_title, kB,
      kB, " K = 1", kB, "      10.     12.",
      kB, " K = 2", kB, "       8.      9.",
      kB, kB, kB,
      // DX modification and reprint
      kB, kB, k14 + "********GRID BLOCK LENGTH (DX) NODE MODIFICATIONS**********", kB,
      k14 + "   I1  I2  J1  J2  K1  K2  NEW DX VALUE",
      k15 + "   2   2   1   1   1   2  0.1500E+03",
      kB, kB, k14 + dx_title, kB,
      kB, " K = 1", kB, "     100.    150.",
      kB, " K = 2", kB, "     100.    150.",
      // DZNET modification and reprint
      kB, kB, k14 + "********GRID BLOCK NET THICKNESS (DZNET) NODE MODIFICATIONS********", kB,
      k14 + "   I1  I2  J1  J2  K1  K2  NEW DZNET VALUE",
      k15 + "   1   1   1   1   2   2  -.1000E+01",
      kB, kB, k14 + dznet_title, kB,
      kB, " K = 1", kB, "      10.     12.",
      kB, " K = 2", kB, "      -1.      9.",
      // validation
      kB, "     -----GRID BLOCK DZNET ERROR AT IJK =    1    1    2",
      // block tops
      kB, kB, k14 + "********** DEPTHS TO GRID BLOCK TOPS **********", kB,
      kB, " K = 1", kB, "    5000.   5000.",
      kB, " K = 2", kB, "    5020.   5020.",
  };
  // The whole listing is compared, so a single blank line more or less fails the test.
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(state->NX, 2);
  EXPECT_EQ(state->NY, 1);
  EXPECT_EQ(state->NZ, 2);
  // Column 1 lies outside the range of the DX modification and keeps the initial 100.
  EXPECT_EQ(state->DX(1, 1, 2), 100.0f);
  EXPECT_EQ(state->DX(2, 1, 2), 150.0f);
  EXPECT_EQ(state->DY(2, 1, 2), 50.0f);
  EXPECT_EQ(state->DZ(2, 1, 2), 30.0f);
  EXPECT_EQ(state->DZNET(2, 1, 1), 12.0f);
  EXPECT_EQ(state->DZNET(1, 1, 2), -1.0f);  // reported, never corrected
  // The state holds block centres while the listing shows tops: 5000 + 20 / 2 = 5010 here. Layer 2
  // starts at 5000 + 20 = 5020, and its centre is 5020 + 30 / 2 = 5035.
  EXPECT_EQ(state->DEPTH(1, 1, 1), 5010.0f);
  EXPECT_EQ(state->DEPTH(2, 1, 2), 5035.0f);
  EXPECT_EQ(state->FatalErrorCount, 1);
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT SECTION");
}

// A compact deck with uniform sizes, variable parts spliced in.
std::string UniformDeck(const std::string& dims, const std::string& dz,
                        const std::string& depth_records) {
  // Line breaks are added after dims and dz, but depth_records must bring its own final one, or
  // its last value would run into NEXT.
  return "GRID\n" + dims + "\nOPTIONS\n-1 -1 -1 -1\n100\n100\n" + dz +
         "\n10\nMODS\n0 0 0 0 1\nDEPTH\n" + depth_records + "NEXT\n";
}

TEST_F(GridSectionTest, DepthOptionsGiveBlockCentres) {
  struct Case {
    const char* name;
    std::string depth_records;
    float centre[3];  // block (2,1,K), K = 1..3
  };
  // With DZ = 20 a centre lies 10 below its top. Option 1 stacks the layers under the top of block
  // 2: 4100 gives 4110, then 4130 and 4150. Option 2 takes each layer's top as read, so 300 gives
  // 310 whatever lies above. Option 3 reads one record per layer, and block 2 gets the tops 2, 4
  // and 6.
  const Case cases[] = {
      {"0: one top, tops from DZ", "0\n5000\n", {5010, 5030, 5050}},
      {"negative acts as 0", "-3\n5000\n", {5010, 5030, 5050}},
      {"1: layer-1 top per block", "1\n4000 4100\n", {4110, 4130, 4150}},
      {"2: top per layer", "2\n100 300 700\n", {110, 310, 710}},
      {"5 acts as 2", "5\n100 300 700\n", {110, 310, 710}},
      {"3: every top", "3\n1 2\n3 4\n5 6\n", {12, 14, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = NewReservoirState();
    out.str("");
    // Setting new text with str() does not reset the stream's state flags, so an end-of-file mark
    // left by the previous case would make the next read fail.
    deck_in.clear();
    DeckReader fresh(deck_in);
    deck_in.str(UniformDeck("2 1 3", "20", c.depth_records));
    ReadGridSection(fresh, listing, *state);
    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(state->DEPTH(2, 1, k), c.centre[k - 1]) << k;
    EXPECT_EQ(state->FatalErrorCount, 0);
    EXPECT_EQ(fresh.ReadFixedCard(), "NEXT");
  }
}

TEST_F(GridSectionTest, TopsFollowTheGrossThicknessOfEachColumn) {
  // DZ by distribution: columns of different thickness get their own tops.
  Run("GRID\n2 1 3\nOPTIONS\n-1 -1 1 -1\n100\n100\n"
      "10 20\n30 40\n50 60\n"
      "5\nMODS\n0 0 0 0 0\nDEPTH\n0\n1000\nNEXT\n");
  // Column 1 has thicknesses 10, 30, 50, hence tops 1000, 1010, 1040 and centres 1005, 1025, 1065.
  // Column 2 has 20, 40, 60, hence tops 1000, 1020, 1060 and centres 1010, 1040, 1090. The net
  // thickness of 5 plays no part.
  EXPECT_EQ(state->DEPTH(1, 1, 1), 1005.0f);
  EXPECT_EQ(state->DEPTH(2, 1, 1), 1010.0f);
  EXPECT_EQ(state->DEPTH(1, 1, 2), 1025.0f);
  EXPECT_EQ(state->DEPTH(2, 1, 2), 1040.0f);
  EXPECT_EQ(state->DEPTH(1, 1, 3), 1065.0f);
  EXPECT_EQ(state->DEPTH(2, 1, 3), 1090.0f);
  const std::vector<std::string> tops = {
      k14 + "********** DEPTHS TO GRID BLOCK TOPS **********", kB,
      kB, " K = 1", kB, "    1000.   1000.",
      kB, " K = 2", kB, "    1010.   1020.",
      kB, " K = 3", kB, "    1040.   1060.",
  };
  // LinesFrom runs to the end of the listing, so this also checks that nothing is printed after
  // the tops.
  EXPECT_EQ(LinesFrom(tops[0]), tops);
}

TEST_F(GridSectionTest, DxByDistributionReadsOneLayerAndStaysInStep) {
  // The deck gives two DX rows for a grid of three layers. If the section looked for further
  // layers, it would take 77, 5 and 4 as DX values instead of as DY, DZ and DZNET.
  Run("GRID\n3 2 3\nOPTIONS\n1 -1 -1 -1\n"
      "10 20 30\n40 50 60\n"
      "77\n5\n4\nMODS\n0 0 0 0 1\nDEPTH\n0\n0\nNEXT\n");
  for (int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(state->DX(1, 1, k), 10.0f);
    EXPECT_EQ(state->DX(3, 2, k), 60.0f);
  }
  EXPECT_EQ(state->DY(3, 2, 3), 77.0f);
  EXPECT_EQ(state->DZNET(3, 2, 3), 4.0f);
  const std::vector<std::string> dx = {
      k14 + "********GRID BLOCK LENGTH (DX) DISTRIBUTION********", kB,
      kB, " K = 1", kB, "      10.     20.     30.", "      40.     50.     60.",
      kB, " K = 2", kB, "      10.     20.     30.", "      40.     50.     60.",
      kB, " K = 3", kB, "      10.     20.     30.", "      40.     50.     60.",
      kB, kB, kB,
      kB, kB, kB, k14 + "GRID BLOCK WIDTH  (DY) IS INITIALLY SET AT   77.0000 FOR ALL NODES",
  };
  std::vector<std::string> got = LinesFrom(dx[0]);
  // The minimum keeps resize from padding a short listing with empty strings, so a failure shows
  // only lines that were really printed.
  got.resize(std::min(got.size(), dx.size()));
  EXPECT_EQ(got, dx);
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
}

TEST_F(GridSectionTest, PerIndexEchoesOfDxAndDznet) {
  Run("GRID\n3 1 2\nOPTIONS\n0 -1 -1 0\n"
      "100 200 300.5\n50\n20\n8 12.25\nMODS\n0 0 0 0 0\nDEPTH\n0\n0\nNEXT\n");
  // Per-index echoes carry two decimals, while the echo of a single value for all nodes carries
  // four.
  const std::vector<std::string> dx = {
      k14 + "GRID SIZE (DX) IN COLUMN    1 IS INITIALLY SET AT  100.00 FOR ALL NODES", kB,
      k14 + "GRID SIZE (DX) IN COLUMN    2 IS INITIALLY SET AT  200.00 FOR ALL NODES", kB,
      k14 + "GRID SIZE (DX) IN COLUMN    3 IS INITIALLY SET AT  300.50 FOR ALL NODES", kB,
      kB, kB, kB};
  std::vector<std::string> got = LinesFrom(dx[0]);
  got.resize(std::min(got.size(), dx.size()));
  EXPECT_EQ(got, dx);
  const std::vector<std::string> dznet = {
      k14 + "GRID SIZE (DZNET) IN LAYER     1 IS INITIALLY SET AT    8.00 FOR ALL NODES", kB,
      k14 + "GRID SIZE (DZNET) IN LAYER     2 IS INITIALLY SET AT   12.25 FOR ALL NODES", kB,
      kB, kB, kB};
  got = LinesFrom(dznet[0]);
  got.resize(std::min(got.size(), dznet.size()));
  EXPECT_EQ(got, dznet);
  EXPECT_EQ(state->DX(3, 1, 2), 300.5f);
  EXPECT_EQ(state->DZNET(1, 1, 2), 12.25f);
}

TEST_F(GridSectionTest, OtherSizeEchoTexts) {
  // Options -1 0 1 -1 read DX = 5, then DY = 6 and 7 for the two rows, then DZ = 8 and 9 as one
  // layer of two one-block rows, and last DZNET = 2.
  Run("GRID\n1 2 1\nOPTIONS\n-1 0 1 -1\n5\n6 7\n8\n9\n2\n"
      "MODS\n0 0 0 0 0\nDEPTH\n0\n0\nNEXT\n");
  const std::vector<std::string> lines = Lines();
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(k14 + "GRID SIZE (DY) IN ROW       2 IS INITIALLY SET AT    7.00 FOR ALL NODES"));
  EXPECT_TRUE(has(k14 + "********GRID BLOCK GROSS THICKNESS (DZ) DISTRIBUTION********"));
  EXPECT_TRUE(
      has(k14 + "GRID BLOCK NET THICKNESS (DZNET) IS INITIALLY SET AT    2.0000 FOR ALL NODES"));
  EXPECT_EQ(state->DZ(1, 2, 1), 9.0f);
}

TEST_F(GridSectionTest, ValidationReportsEveryNegativeSizeInBlockOrder) {
  // Print flag 0 leaves out the reprints, so the error messages directly follow the last
  // modification echo. The DY record covers two blocks, so three records with negative values give
  // four errors.
  Run("GRID\n2 2 1\nOPTIONS\n-1 -1 -1 -1\n100\n100\n10\n10\n"
      "MODS\n1 1 1 1 0\n"
      "2 2 1 1 1 1 -1\n"       // DX (2,1,1)
      "1 2 2 2 1 1 -0.5\n"     // DY (1,2,1), (2,2,1)
      "1 1 1 1 1 1 0\n"        // DZ = 0 passes
      "2 2 2 2 1 1 -2\n"       // DZNET (2,2,1)
      "DEPTH\n0\n0\nNEXT\n");
  const std::vector<std::string> expected = {
      kB, "     -----GRID BLOCK DX ERROR AT IJK =    2    1    1",
      kB, "     -----GRID BLOCK DY ERROR AT IJK =    1    2    1",
      kB, "     -----GRID BLOCK DY ERROR AT IJK =    2    2    1",
      kB, "     -----GRID BLOCK DZNET ERROR AT IJK =    2    2    1",
      kB, kB, k14 + "********** DEPTHS TO GRID BLOCK TOPS **********",
  };
  // The messages come right after the last modification echo.
  std::vector<std::string> got =
      LinesFrom(k15 + "   2   2   2   2   1   1  -.2000E+01");
  // Erasing the first element of an empty vector is undefined, so the test has to stop here if the
  // echo line was not found.
  ASSERT_FALSE(got.empty());
  got.erase(got.begin());
  got.resize(std::min(got.size(), expected.size()));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(state->FatalErrorCount, 4);
}

TEST_F(GridSectionTest, ModificationsWithoutReprint) {
  // Print flag 2 prints nothing; with flag 1 an array without records is not
  // reprinted.
  for (int32_t flag : {2, 1}) {
    SCOPED_TRACE(flag);
    state = NewReservoirState();
    out.str("");
    deck_in.clear();
    DeckReader fresh(deck_in);
    // Only DY has a modification record. It changes block 1 to 60 and leaves block 2 at 100.
    deck_in.str("GRID\n2 1 1\nOPTIONS\n-1 -1 -1 -1\n100\n100\n10\n10\nMODS\n0 1 0 0 " +
                std::to_string(flag) +
                "\n1 1 1 1 1 1 60\nDEPTH\n0\n0\nNEXT\n");
    ReadGridSection(fresh, listing, *state);
    EXPECT_EQ(state->DY(1, 1, 1), 60.0f);
    EXPECT_EQ(state->DY(2, 1, 1), 100.0f);
    const std::string text = out.str();
    EXPECT_EQ(text.find("(DX) DISTRIBUTION") == std::string::npos, true);
    // The search text matches the title of a full distribution but not the heading of the
    // modifications, so it finds reprints only. One is expected with flag 1 and none with flag 2.
    EXPECT_EQ(text.find("(DY) DISTRIBUTION") == std::string::npos, flag != 1);
  }
}

// A deck with the given dimensions whose every record is as long as they
// say: DX per column, DY as a layer-1 distribution, DZ as a distribution of
// every layer, DZNET per layer, and a top depth for every block. A value
// tells its place: I + 100 J + 10000 K. A record's values past the capacity
// start a line of their own, so a reader that stopped at the capacity would
// lose step.
std::string DeckOfDimensions(int32_t nx, int32_t ny, int32_t nz) {
  auto number = [](int32_t v) { return std::to_string(v) + " "; };
  auto record = [&](int32_t n, int32_t capacity, auto value) {
    std::string t;
    // With n = capacity + 1 the last value stands alone on a second line. A reader that stopped at
    // the capacity would leave that line behind and take it for the next record.
    for (int32_t m = 1; m <= n; ++m) t += number(value(m)) + (m == capacity ? "\n" : "");
    return t + "\n";
  };
  auto layer = [&](int32_t k) {
    std::string t;
    for (int32_t j = 1; j <= ny; ++j)
      t += record(nx, MaxNX, [&](int32_t i) { return i + 100 * j + 10000 * k; });
    return t;
  };
  std::string d = "GRID\n" + number(nx) + number(ny) + number(nz) + "\nOPTIONS\n0 1 1 0\n";
  // Layer 0 drops the K term, so DY holds I + 100 J in every layer.
  d += record(nx, MaxNX, [](int32_t i) { return i; }) + layer(0);
  for (int32_t k = 1; k <= nz; ++k) d += layer(k);
  d += record(nz, MaxNZ, [](int32_t k) { return 10000 * k; }) + "MODS\n0 0 0 0 0\nDEPTH\n3\n";
  // The tops repeat the DZ values, so a block's centre is its place value plus half of it. Block
  // (2,1,1) has 10102 for both and its centre at 15153.
  for (int32_t k = 1; k <= nz; ++k) d += layer(k);
  return d + "NEXT SECTION\n";
}

// Dimensions above the capacity: the section reads every record to the
// deck's length and stores the part within the arrays; the deck stays in step.
TEST_F(GridSectionTest, OversizedDimensionsAreReadInStepAndStoredWithinTheCapacity) {
  struct Case {
    int32_t nx, ny, nz;
  };
  // Each case exceeds the capacity in one direction only. The last goes two beyond it, so more
  // than one surplus value has to be skipped.
  const Case cases[] = {{MaxNX + 1, 2, 1}, {3, MaxNY + 1, 2}, {2, 2, MaxNZ + 1}, {MaxNX + 2, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nx) + " " + std::to_string(c.ny) + " " + std::to_string(c.nz));
    state = NewReservoirState();
    out.str("");
    Run(DeckOfDimensions(c.nx, c.ny, c.nz));
    EXPECT_EQ(deck.ReadFixedCard(), "NEXT SECTION");
    // The Deck fields keep the dimensions as read, for the later check, while NX, NY and NZ are
    // cut to what the arrays hold.
    EXPECT_EQ(state->DeckNX, c.nx);
    EXPECT_EQ(state->DeckNY, c.ny);
    EXPECT_EQ(state->DeckNZ, c.nz);
    EXPECT_EQ(state->NX, std::min(c.nx, MaxNX));
    EXPECT_EQ(state->NY, std::min(c.ny, MaxNY));
    EXPECT_EQ(state->NZ, std::min(c.nz, MaxNZ));
    EXPECT_EQ(state->FatalErrorCount, 0);  // the dimension check is the driver's
    for (int32_t k = 1; k <= state->NZ; ++k)
      for (int32_t j = 1; j <= state->NY; ++j)
        for (int32_t i = 1; i <= state->NX; ++i) {
          const float place = static_cast<float>(i + 100 * j + 10000 * k);
          ASSERT_EQ(state->DX(i, j, k), static_cast<float>(i));
          ASSERT_EQ(state->DY(i, j, k), static_cast<float>(i + 100 * j));
          ASSERT_EQ(state->DZ(i, j, k), place);
          ASSERT_EQ(state->DZNET(i, j, k), static_cast<float>(10000 * k));
          ASSERT_EQ(state->DEPTH(i, j, k), place + 0.5f * place);
        }
    // Only stored values are echoed: NX per-column lines, and for DY, DZ and
    // the depths NZ layers of NY rows of NX cells.
    const std::vector<std::string> lines = Lines();
    const auto count = [&](const std::string& text) {
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("GRID SIZE (DX) IN COLUMN"), state->NX);
    EXPECT_EQ(count("GRID SIZE (DZNET) IN LAYER"), state->NZ);
    // DX and DZNET are echoed per index here and print no layer headings, which leaves DY, DZ and
    // the depths with one heading per stored layer.
    EXPECT_EQ(count(" K ="), 3 * state->NZ);
    // A printed row is one blank followed by eight characters per cell, so two cells make 17
    // characters. The decimal point and the absence of GRID keep other lines of the same length
    // out of the count.
    const size_t row_length = 1 + 8 * static_cast<size_t>(state->NX);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                              return l.size() == row_length && l.find('.') != std::string::npos &&
                                     l.find("GRID") == std::string::npos;
                            }),
              3 * state->NZ * state->NY);
  }
}

// A dimension below 1 is held as 1 (the driver reports the value read): the
// section reads and stores one value per column, row or layer.
TEST_F(GridSectionTest, DimensionBelowOneIsHeldAsOne) {
  // NX = 0 and NZ = -2 are held as 1, so the per-column DX record and the per-layer DZ and DZNET
  // records supply one value each. The centre is then 5000 + 20 / 2 = 5010.
  Run("GRID\n0 1 -2\nOPTIONS\n0 -1 0 0\n100\n50\n20\n10\nMODS\n0 0 0 0 0\n"
      "DEPTH\n0\n5000\nNEXT SECTION\n");
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT SECTION");
  EXPECT_EQ(state->DeckNX, 0);
  EXPECT_EQ(state->DeckNZ, -2);
  EXPECT_EQ(state->NX, 1);
  EXPECT_EQ(state->NZ, 1);
  EXPECT_EQ(state->DX(1, 1, 1), 100.0f);
  EXPECT_EQ(state->DZNET(1, 1, 1), 10.0f);
  EXPECT_EQ(state->DEPTH(1, 1, 1), 5010.0f);
}

TEST_F(GridSectionTest, DimensionChecks) {
  // The expected messages spell out the limits 13, 10 and 4, so they hold only for those
  // capacities.
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  struct Case {
    int32_t nx, ny, nz;
    std::vector<std::string> messages;
  };
  const std::string x = "     -----NO. OF X-DIRECTION BLOCKS ";
  const std::string y = "     -----NO. OF Y-DIRECTION BLOCKS ";
  const std::string z = "     -----NO. OF Z-DIRECTION BLOCKS ";
  // A dimension equal to its limit passes, and so does 1. The directions are checked independently
  // and reported in the order X, Y, Z, so one bad dimension does not hide the next.
  const Case cases[] = {
      {13, 10, 4, {}},
      {1, 1, 1, {}},
      {14, 10, 4, {kB, x + "CANNOT EXCEED    13"}},
      {13, 11, 5, {kB, y + "CANNOT EXCEED    10", kB, z + "CANNOT EXCEED     4"}},
      {14, 11, 5,
       {kB, x + "CANNOT EXCEED    13", kB, y + "CANNOT EXCEED    10", kB, z + "CANNOT EXCEED     4"}},
      {0, 1, -2, {kB, x + "MUST BE AT LEAST     1", kB, z + "MUST BE AT LEAST     1"}},
      {1, 0, 99, {kB, y + "MUST BE AT LEAST     1", kB, z + "CANNOT EXCEED     4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nx) + " " + std::to_string(c.ny) + " " + std::to_string(c.nz));
    state = NewReservoirState();
    out.str("");
    state->DeckNX = c.nx;
    state->DeckNY = c.ny;
    state->DeckNZ = c.nz;
    EXPECT_EQ(CheckGridDimensions(*state, listing), c.messages.empty());
    EXPECT_EQ(Lines(), c.messages);
    // Every message is listed with the blank line before it, so half the number of lines is the
    // number of errors: four lines for 0 1 -2 mean two.
    EXPECT_EQ(state->FatalErrorCount, static_cast<int32_t>(c.messages.size() / 2));
  }
}

}  // namespace
}  // namespace quarling
