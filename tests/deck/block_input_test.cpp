// Shared block-input helpers: box checks, box records, distribution printout
// and the option-code pattern, run in memory on a small hand-built grid.
#include "deck/block_input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/text.h"

namespace quarling {
namespace {

using testing::SplitLines;

// Checks the shared block-input helpers from both ends: decks are typed as strings and read
// through a DeckReader, and what the helpers print is compared line by line with the expected
// listing. Grid sets the active size first, because box checks, reading loops and printing all
// depend on it. GoogleTest builds a new fixture for each test, so arrays, error counts and listing
// text start fresh. Several tests end by reading a NEXT card, which shows that exactly the right
// number of records was consumed.
class BlockInputTest : public ::testing::Test {
 protected:
  // Changes only the active dimensions. Block values and error counts stay as they were, so a test
  // that calls this twice sees its fatal errors add up.
  void Grid(int32_t nx, int32_t ny, int32_t nz) {
    state->NX = nx;
    state->NY = ny;
    state->NZ = nz;
  }
  std::vector<std::string> Lines() const { return SplitLines(out.str()); }

  std::unique_ptr<ReservoirState> state = NewReservoirState();
  // Must stay declared before listing, which is bound to it on construction; members are
  // initialized in declaration order.
  std::ostringstream out;
  Listing listing{out};
};

// The first text goes into the negative-count message; the other two are printed as heading lines
// above the box echoes.
const BlockModificationLayout kMods{"DX", "HEADING", "TITLES"};

// A blank listing line holds one space, not an empty string, so expected lines must use this
// constant to match.
const std::string kBlank = " ";
const std::string k14(14, ' ');
const std::string k15(15, ' ');

TEST_F(BlockInputTest, CheckBlockRangeAcceptsOnlyBoxesInsideTheGrid) {
  Grid(3, 2, 2);
  struct Case {
    BlockRange range;
    bool inside;
  };
  // Ten of the twelve boxes break a rule: a lower bound below 1, an upper bound beyond the grid,
  // or a reversed pair. For example, 2 to 1 fails although both ends lie inside the grid.
  const Case cases[] = {
      {{1, 3, 1, 2, 1, 2}, true},  {{2, 2, 1, 1, 2, 2}, true},
      {{0, 1, 1, 1, 1, 1}, false}, {{1, 4, 1, 1, 1, 1}, false},
      {{2, 1, 1, 1, 1, 1}, false}, {{1, 1, 0, 1, 1, 1}, false},
      {{1, 1, 1, 3, 1, 1}, false}, {{1, 1, 2, 1, 1, 1}, false},
      {{1, 1, 1, 1, 0, 1}, false}, {{1, 1, 1, 1, 1, 3}, false},
      {{1, 1, 1, 1, 2, 1}, false}, {{-5, 99, 1, 1, 1, 1}, false},
  };
  int32_t expected_fatal = 0;
  for (const Case& c : cases) {
    // Emptied for each case so that the check below sees only this box's message; the fatal count
    // is left to accumulate and is compared after the loop.
    out.str("");
    EXPECT_EQ(CheckBlockRange(*state, listing, c.range), c.inside)
        << c.range.I1 << " " << c.range.I2 << " " << c.range.J1 << " " << c.range.J2 << " "
        << c.range.K1 << " " << c.range.K2;
    if (!c.inside) ++expected_fatal;
    EXPECT_EQ(out.str().empty(), c.inside);
  }
  EXPECT_EQ(state->FatalErrorCount, expected_fatal);
  EXPECT_EQ(state->WarningCount, 0);
}

TEST_F(BlockInputTest, RejectedBoxMessageNamesTheSixBounds) {
  Grid(3, 2, 2);
  EXPECT_FALSE(CheckBlockRange(*state, listing, {2, 1, 1, 2, 1, 12}));
  const std::vector<std::string> expected = {
      kBlank,
      "     -----BOX MODIFICATION RECORD OUTSIDE THE GRID:    2    1    1    2    1   12"};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(BlockInputTest, GridBeyondCapacityAcceptsNoBox) {
  // The box 1 to 1 lies within NX here, so the rejection comes from the grid size itself. The
  // second grid fails because NZ = 0 leaves no layer.
  Grid(MaxNX + 1, 1, 1);
  EXPECT_FALSE(CheckBlockRange(*state, listing, {1, 1, 1, 1, 1, 1}));
  Grid(1, 1, 0);
  EXPECT_FALSE(CheckBlockRange(*state, listing, {1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(state->FatalErrorCount, 2);
}

TEST_F(BlockInputTest, BoxRecordsEchoApplyInOrderAndSkipRejectedBoxes) {
  Grid(3, 1, 1);
  std::istringstream text(
      "1 2 1 1 1 1 5.0\n"
      "9 9 1 1 1 1 7.0   remark\n"
      "2 2 1 1 1 1 6.0\n"
      "NEXT\n");
  DeckReader deck(text);
  // The result is true although the second box is rejected: that box costs a fatal error and its
  // values, but the records after it are still read and applied. Its echo line comes before its
  // message.
  EXPECT_TRUE(ReadBlockRangeRecords(deck, listing, *state, 3, state->DX, kMods));
  const std::vector<std::string> expected = {
      kBlank,
      kBlank,
      k14 + "HEADING",
      kBlank,
      k14 + "TITLES",
      k15 + "   1   2   1   1   1   1  0.5000E+01",
      k15 + "   9   9   1   1   1   1  0.7000E+01",
      kBlank,
      "     -----BOX MODIFICATION RECORD OUTSIDE THE GRID:    9    9    1    1    1    1",
      k15 + "   2   2   1   1   1   1  0.6000E+01",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(state->DX(1, 1, 1), 5.0f);
  EXPECT_EQ(state->DX(2, 1, 1), 6.0f);  // the later box wins
  EXPECT_EQ(state->DX(3, 1, 1), 0.0f);
  EXPECT_EQ(state->FatalErrorCount, 1);
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
}

TEST_F(BlockInputTest, ZeroCountWritesAndReadsNothing) {
  Grid(2, 1, 1);
  std::istringstream text("NEXT\n");
  DeckReader deck(text);
  EXPECT_FALSE(ReadBlockRangeRecords(deck, listing, *state, 0, state->DX, kMods));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
  EXPECT_EQ(state->FatalErrorCount, 0);
}

TEST_F(BlockInputTest, NegativeCountIsFatalAndReadsNoRecord) {
  Grid(2, 1, 1);
  std::istringstream text("1 1 1 1 1 1 9.0\n");
  DeckReader deck(text);
  // Unlike a zero count, which is silent, this reports a fatal error. Both return false and leave
  // the deck at the same card.
  EXPECT_FALSE(ReadBlockRangeRecords(deck, listing, *state, -2, state->DX, kMods));
  const std::vector<std::string> expected = {
      kBlank, "     -----NEGATIVE NUMBER OF DX MODIFICATION RECORDS =   -2"};
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(state->FatalErrorCount, 1);
  EXPECT_EQ(state->DX(1, 1, 1), 0.0f);
  EXPECT_EQ(deck.ReadFixedCard(), "1 1 1 1 1 1 9.0");
}

TEST_F(BlockInputTest, PrintBlockArrayWritesLayerLinesAndRows) {
  Grid(2, 2, 2);
  for (int32_t k = 1; k <= 2; ++k)
    for (int32_t j = 1; j <= 2; ++j)
      for (int32_t i = 1; i <= 2; ++i) state->DX(i, j, k) = 100.0f * k + 10.0f * j + i;
  PrintBlockArray(listing, *state, state->DX, {CellLayout::Fix, 8, 0});
  const std::vector<std::string> expected = {
      kBlank, " K = 1", kBlank, "     111.    112.", "     121.    122.",
      kBlank, " K = 2", kBlank, "     211.    212.", "     221.    222.",
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(BlockInputTest, PrintBlockArrayIntegerAndExponentCells) {
  Grid(3, 1, 1);
  // Only the middle block is set; the 1 printed on either side is the value a new state gives
  // IROCK.
  state->IROCK(2, 1, 1) = 2;
  PrintBlockArray(listing, *state, state->IROCK, {CellLayout::Int, 6, 0});
  state->DY(1, 1, 1) = 1500.0f;
  PrintBlockLayer(listing, *state, state->DY, 1, {CellLayout::Exp, 11, 3});
  const std::vector<std::string> expected = {
      kBlank, " K = 1", kBlank, "      1     2     1",
      kBlank, " K = 1", kBlank, "   0.150E+04  0.000E+00  0.000E+00",
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(BlockInputTest, PrintingAnOversizedGridWritesNothing) {
  Grid(MaxNX + 1, 1, 1);
  PrintBlockArray(listing, *state, state->DX, {});
  PrintBlockLayer(listing, *state, state->DX, 1, {});
  EXPECT_EQ(out.str(), "");
}

const BlockPropertyLayout kByColumnOnce{
    .name = "PROP",
    .uniform_text = "PROP IS INITIALLY SET AT",
    .axis = BlockAxis::Column,
    .indexed_text = "PROP IN COLUMN",
    .distribution_heading = "**PROP DISTRIBUTION**",
    .cell = {CellLayout::Fix, 8, 0},
    .layer_one_only = true,
};

TEST_F(BlockInputTest, NegativeCodeSetsEveryBlockAndFramesTheEchoLine) {
  Grid(2, 2, 2);
  std::istringstream text("100\nNEXT\n");
  DeckReader deck(text);
  // The record holds one value, 100, for all eight active blocks.
  ReadBlockProperty(deck, listing, *state, -1, state->DX, kByColumnOnce);
  for (int32_t k = 1; k <= 2; ++k)
    for (int32_t j = 1; j <= 2; ++j)
      for (int32_t i = 1; i <= 2; ++i) EXPECT_EQ(state->DX(i, j, k), 100.0f);
  EXPECT_EQ(state->DX(3, 1, 1), 0.0f);  // outside the active grid
  const std::vector<std::string> expected = {
      kBlank, kBlank, kBlank, k14 + "PROP IS INITIALLY SET AT  100.0000 FOR ALL NODES",
      kBlank, kBlank, kBlank, kBlank, kBlank,
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
}

TEST_F(BlockInputTest, ZeroCodeSetsByAxisWithOneLinePerIndex) {
  Grid(2, 3, 2);
  struct Case {
    BlockAxis axis;
    const char* record;
    int32_t count;
  };
  const Case cases[] = {{BlockAxis::Column, "1.5 2.5", 2},
                        {BlockAxis::Row, "1.5 2.5 3.5", 3},
                        {BlockAxis::Layer, "1.5 2.5", 2}};
  for (const Case& c : cases) {
    out.str("");
    // The state is shared by the three cases, so values left by the previous axis must not be able
    // to satisfy the checks.
    state->DY.Fill(0.0f);
    BlockPropertyLayout layout = kByColumnOnce;
    layout.axis = c.axis;
    layout.indexed_blank_lines_before = c.axis == BlockAxis::Layer;
    std::istringstream text(std::string(c.record) + "\n");
    DeckReader deck(text);
    ReadBlockProperty(deck, listing, *state, 0, state->DY, layout);
    for (int32_t k = 1; k <= 2; ++k)
      for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= 2; ++i) {
          // The records hold n + 0.5 at position n, so the index along the chosen axis gives the
          // expected value: by row, every block with J = 3 holds 3.5.
          const int32_t n = c.axis == BlockAxis::Column ? i : c.axis == BlockAxis::Row ? j : k;
          EXPECT_EQ(state->DY(i, j, k), 0.5f + n) << i << j << k;
        }
    std::vector<std::string> expected;
    for (int32_t n = 1; n <= c.count; ++n) {
      if (layout.indexed_blank_lines_before) {
        expected.push_back(kBlank);
        expected.push_back(kBlank);
      }
      // The fixed run of blanks before each number fits one-digit indices only. The text says
      // COLUMN for all three axes because it comes from the layout, not from the axis.
      expected.push_back(k14 + "PROP IN COLUMN    " + std::to_string(n) +
                         " IS INITIALLY SET AT    " + std::to_string(n) + ".50 FOR ALL NODES");
      expected.push_back(kBlank);
    }
    for (int n = 0; n < 3; ++n) expected.push_back(kBlank);
    EXPECT_EQ(Lines(), expected);
  }
}

TEST_F(BlockInputTest, PositiveCodeReadsLayerOneOnlyAndPrintsCopies) {
  Grid(2, 2, 3);
  std::istringstream text("10 20\n30 40\nNEXT\n");
  DeckReader deck(text);
  // Two records, one for each row, fill layer 1 and are copied to layers 2 and 3; the listing
  // still prints all three layers.
  ReadBlockProperty(deck, listing, *state, 1, state->DX, kByColumnOnce);
  for (int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(state->DX(1, 1, k), 10.0f);
    EXPECT_EQ(state->DX(2, 2, k), 40.0f);
  }
  std::vector<std::string> expected = {kBlank, kBlank, k14 + "**PROP DISTRIBUTION**", kBlank};
  for (int k = 1; k <= 3; ++k) {
    expected.insert(expected.end(), {kBlank, " K = " + std::to_string(k), kBlank,
                                     "      10.     20.", "      30.     40."});
  }
  expected.insert(expected.end(), {kBlank, kBlank, kBlank});
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
}

TEST_F(BlockInputTest, PositiveCodeReadsEveryLayerWhenNotCopying) {
  Grid(1, 2, 2);
  std::istringstream text("1\n2\n3\n4\nNEXT\n");
  DeckReader deck(text);
  BlockPropertyLayout layout = kByColumnOnce;
  layout.layer_one_only = false;
  // Code 5 reads values just as code 1 does. With NX = 1 each record is one block, and rows
  // advance before layers, so the third value lands in row 1 of layer 2.
  ReadBlockProperty(deck, listing, *state, 5, state->DZ, layout);
  EXPECT_EQ(state->DZ(1, 1, 1), 1.0f);
  EXPECT_EQ(state->DZ(1, 2, 1), 2.0f);
  EXPECT_EQ(state->DZ(1, 1, 2), 3.0f);
  EXPECT_EQ(state->DZ(1, 2, 2), 4.0f);
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
}

}  // namespace
}  // namespace quarling
