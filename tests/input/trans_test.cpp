// Transmissibilities, pore volumes, the cut-off of blocks without pore volume
// and the transmissibility modifications, on small hand-built grids.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "input/transmissibility.h"
#include "support/section.h"

namespace quarling {
namespace {

// A blank listing line holds one space, not an empty string. The two margins below are the left
// edge of titles and of record rows.
const std::string kB = " ";
const std::string k14(14, ' ');
const std::string k15(15, ' ');

// Each test gets a fresh fixture. A test that needs a second grid assigns a new state itself,
// because Uniform resets only the arrays it names.
class TransTest : public testing::SectionTest {
 protected:
  // DX = DY = 100, DZNET = 10, KX = KY = 100, KZ = 10, PHI = 0.2.
  void Uniform(int32_t nx, int32_t ny, int32_t nz) {
    state->NX = nx;
    state->NY = ny;
    state->NZ = nz;
    state->DX.Fill(100.0f);
    state->DY.Fill(100.0f);
    // The gross thickness differs from the net 10 on purpose, so a formula that took DZ by mistake
    // would give other numbers.
    state->DZ.Fill(12.0f);
    state->DZNET.Fill(10.0f);
    state->KX.Fill(100.0f);
    state->KY.Fill(100.0f);
    state->KZ.Fill(10.0f);
    state->PHI.Fill(0.2f);
  }
  // The card after the heading holds the number of TX, TY and TZ records and then the print flag.
  // The default has no records and prints nothing; NEXT must stay unread.
  void Run(const std::string& deck_text = "TRANS\n0 0 0 0\nNEXT\n") {
    ComputeTransmissibilities(Deck(deck_text), listing, *state);
  }
};

TEST_F(TransTest, UniformGridInteriorAndOuterFaces) {
  Uniform(3, 2, 2);
  Run();
  for (int32_t k = 1; k <= 2; ++k)
    for (int32_t j = 1; j <= 2; ++j) {
      // Face i lies between blocks i - 1 and i, so three blocks have four faces, and faces 1 and 4
      // are the closed outer ones.
      EXPECT_EQ(state->TX(1, j, k), 0.0f);
      // Each block has 100 * 100 * 10 = 1e5 for permeability times area, so TX = 0.012656 /
      // (100/1e5 + 100/1e5) = 6.328.
      EXPECT_FLOAT_EQ(state->TX(2, j, k), 6.328f);
      EXPECT_FLOAT_EQ(state->TX(3, j, k), 6.328f);
      EXPECT_EQ(state->TX(4, j, k), 0.0f);
    }
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(state->TY(i, 1, 2), 0.0f);
    EXPECT_FLOAT_EQ(state->TY(i, 2, 2), 6.328f);
    EXPECT_EQ(state->TY(i, 3, 2), 0.0f);
    EXPECT_EQ(state->TZ(i, 2, 1), 0.0f);
    // Vertical: AZ = 10*100*100 over the net thickness 10 (not DZ = 12).
    EXPECT_FLOAT_EQ(state->TZ(i, 2, 2), 63.28f);
    EXPECT_EQ(state->TZ(i, 2, 3), 0.0f);
  }
  // 100 * 100 * 10 * 0.2 = 20000, again with the net thickness.
  EXPECT_EQ(state->PV(3, 2, 2), 20000.0f);
  EXPECT_EQ(out.str(), "");  // nothing printed without records or print flag
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
  EXPECT_EQ(state->FatalErrorCount, 0);
}

TEST_F(TransTest, GridSpacingFactorInEachDirection) {
  // Sizes 100, 200, 100 along one direction: the middle block's factor is
  // 4*200/(400 + 100 + 100) = 1.3333; TX = 0.012656 / (100/1e5 + 200/133333).
  Uniform(3, 1, 1);
  state->DX(2, 1, 1) = 200.0f;
  Run();
  EXPECT_NEAR(state->TX(2, 1, 1), 5.0624f, 1e-4f);
  EXPECT_NEAR(state->TX(3, 1, 1), 5.0624f, 1e-4f);

  // A new state keeps the 200 ft block of the x case out of the y case.
  state = NewReservoirState();
  Uniform(1, 3, 1);
  state->DY(1, 2, 1) = 200.0f;
  Run();
  EXPECT_NEAR(state->TY(1, 2, 1), 5.0624f, 1e-4f);
  EXPECT_NEAR(state->TY(1, 3, 1), 5.0624f, 1e-4f);

  state = NewReservoirState();
  Uniform(1, 1, 3);
  state->DZNET(1, 1, 2) = 20.0f;
  state->DZ(1, 1, 2) = 999.0f;  // gross thickness plays no part
  Run();
  // The same factor 1.3333 applies to thicknesses 10, 20, 10: 0.012656 / (10/1e5 + 20/133333) =
  // 50.624.
  EXPECT_NEAR(state->TZ(1, 1, 2), 50.624f, 1e-3f);
  EXPECT_NEAR(state->TZ(1, 1, 3), 50.624f, 1e-3f);
}

TEST_F(TransTest, SingleBlockDirectionsStayClosed) {
  struct Case {
    int32_t nx, ny, nz;
  };
  for (const Case c : {Case{1, 2, 2}, Case{2, 1, 2}, Case{2, 2, 1}}) {
    state = NewReservoirState();
    Uniform(c.nx, c.ny, c.nz);
    Run();
    float tx = 0, ty = 0, tz = 0;
    // The sums cover the whole arrays, not just the grid in use, so a value written outside it
    // shows up too. Nothing here is negative, so terms cannot cancel.
    for (int32_t n = 0; n < FaceXArray::kSize; ++n) tx += state->TX.data[n];
    for (int32_t n = 0; n < FaceYArray::kSize; ++n) ty += state->TY.data[n];
    for (int32_t n = 0; n < FaceZArray::kSize; ++n) tz += state->TZ.data[n];
    // Comparing the two conditions tests both ways: closed with one block, and open with two.
    EXPECT_EQ(tx == 0.0f, c.nx == 1);
    EXPECT_EQ(ty == 0.0f, c.ny == 1);
    EXPECT_EQ(tz == 0.0f, c.nz == 1);
  }
}

TEST_F(TransTest, ZeroConductanceLeavesFacesClosedWithoutDividing) {
  Uniform(2, 1, 3);
  state->KX.Fill(0.0f);     // every x denominator is 0
  state->KZ(1, 1, 2) = 0.0f;  // AZ = 0 in the middle block
  Run();
  EXPECT_EQ(state->TX(2, 1, 1), 0.0f);
  EXPECT_FALSE(std::isnan(state->TX(2, 1, 1)));
  // One block without conductance closes the faces on both its sides, K = 2 and K = 3. The column
  // beside it keeps its value.
  EXPECT_EQ(state->TZ(1, 1, 2), 0.0f);
  EXPECT_EQ(state->TZ(1, 1, 3), 0.0f);
  EXPECT_FLOAT_EQ(state->TZ(2, 1, 2), 63.28f);
}

TEST_F(TransTest, BlockWithoutPoreVolumeIsCutOffAndModificationsSkipIt) {
  Uniform(3, 3, 3);
  state->PHI(2, 2, 2) = 0.0f;
  // The first record addresses the inactive block and the second an active pair that includes an
  // outer face. Records are applied, yet the cut-off still holds afterwards.
  Run("TRANS\n2 0 0 0\n"
      "2 2 2 2 2 2 9.0\n"
      "1 2 1 1 1 1 8.0\n"
      "NEXT\n");
  EXPECT_EQ(state->PV(2, 2, 2), 0.0f);
  EXPECT_EQ(state->TX(2, 2, 2), 0.0f);  // modified by the first record, but the block is inactive
  EXPECT_EQ(state->TX(3, 2, 2), 0.0f);
  EXPECT_EQ(state->TY(2, 2, 2), 0.0f);
  EXPECT_EQ(state->TY(2, 3, 2), 0.0f);
  EXPECT_EQ(state->TZ(2, 2, 2), 0.0f);
  EXPECT_EQ(state->TZ(2, 2, 3), 0.0f);
  // Faces between two active neighbours keep their full value; only the six faces of the empty
  // block are closed.
  EXPECT_FLOAT_EQ(state->TX(2, 1, 2), 6.328f);
  EXPECT_FLOAT_EQ(state->TZ(1, 2, 2), 63.28f);
  EXPECT_EQ(state->TX(1, 1, 1), 8.0f);  // an outer face is addressed by its block
  EXPECT_EQ(state->TX(2, 1, 1), 8.0f);
  // Both records are echoed, including the one that changed nothing.
  const std::vector<std::string> expected = {
      kB, kB, k14 + "**********TRANSMISSIBILITY (TX) NODE MODIFICATIONS**********", kB,
      k14 + "   I1  I2  J1  J2  K1  K2  NEW TX VALUE",
      k15 + "   2   2   2   2   2   2  0.9000E+01",
      k15 + "   1   2   1   1   1   1  0.8000E+01",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
}

// A grid whose every block lacks pore volume (porosity 0, or net thickness 0)
// has nothing to simulate: one fatal message after the section; a single
// active block is enough.
TEST_F(TransTest, AGridWithoutAnyActiveBlockIsAFatalError) {
  // Three blocks have porosity 0 and the fourth net thickness 0, so both ways of losing pore
  // volume are in one grid.
  Uniform(2, 2, 1);
  state->PHI.Fill(0.0f);
  state->PHI(2, 1, 1) = 0.2f;
  state->DZNET(2, 1, 1) = 0.0f;
  Run();
  EXPECT_EQ(state->FatalErrorCount, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         kB, "     -----NO ACTIVE GRID BLOCK: THE PORE VOLUME IS 0 IN EVERY BLOCK"
                             " (POROSITY OR NET THICKNESS 0)"}));
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");

  // The second run reuses the state and the listing, so the old text and error count must be
  // cleared first.
  out.str("");
  state->FatalErrorCount = 0;
  state->DZNET(2, 1, 1) = 10.0f;
  Run();
  EXPECT_EQ(state->FatalErrorCount, 0);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(TransTest, PrintFlagOnePrintsAllThreeDistributions) {
  Uniform(2, 1, 2);
  Run("TRANS\n0 0 0 1\nNEXT\n");
  // Values are printed per block, so the closed outer faces at I = 3 and K = 3 do not appear. One
  // decimal turns 6.328 into 6.3 and 63.28 into 63.3.
  const std::vector<std::string> expected = {
      kB, kB, k14 + "**********TRANSMISSIBILITY (TX) DISTRIBUTION**********", kB,
      kB, " K = 1", kB, "      0.0     6.3",
      kB, " K = 2", kB, "      0.0     6.3",
      kB, kB, k14 + "**********TRANSMISSIBILITY (TY) DISTRIBUTION**********", kB,
      kB, " K = 1", kB, "      0.0     0.0",
      kB, " K = 2", kB, "      0.0     0.0",
      kB, kB, k14 + "**********TRANSMISSIBILITY (TZ) DISTRIBUTION**********", kB,
      kB, " K = 1", kB, "      0.0     0.0",
      kB, " K = 2", kB, "     63.3    63.3",
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(TransTest, ModifiedFacesAreValidatedAndBadBoxesRefused) {
  Uniform(2, 2, 2);
  // One TX, two TY and one TZ record. The second TY box reaches I = 3 in a grid of two and is
  // refused; the others set negative values that are stored first and checked later.
  Run("TRANS\n1 2 1 2\n"
      "2 2 1 2 1 1 -1\n"
      "1 1 2 2 2 2 -0.5\n"
      "1 3 1 1 1 1 7\n"
      "1 2 1 2 2 2 -2\n"
      "NEXT\n");
  std::vector<std::string> lines = Lines();
  const std::vector<std::string> tail = {
      kB, kB, k14 + "**********TRANSMISSIBILITY (TZ) NODE MODIFICATIONS**********", kB,
      k14 + "   I1  I2  J1  J2  K1  K2  NEW TZ VALUE",
      k15 + "   1   2   1   2   2   2  -.2000E+01",
      kB, "     -----GRID BLOCK TX ERROR AT IJK =    2    1    1",
      kB, "     -----GRID BLOCK TX ERROR AT IJK =    2    2    1",
      kB, "     -----GRID BLOCK TZ ERROR AT IJK =    1    1    2",
      kB, "     -----GRID BLOCK TZ ERROR AT IJK =    2    1    2",
      kB, "     -----GRID BLOCK TY ERROR AT IJK =    1    2    2",
      kB, "     -----GRID BLOCK TZ ERROR AT IJK =    1    2    2",
      kB, "     -----GRID BLOCK TZ ERROR AT IJK =    2    2    2",
  };
  ASSERT_GE(lines.size(), tail.size());
  // Keeps only the last lines, so the texts before the TZ records need not be listed. The size is
  // made signed before it is used as an iterator offset.
  lines.erase(lines.begin(), lines.end() - static_cast<long>(tail.size()));
  EXPECT_EQ(lines, tail);
  const std::string text = out.str();
  EXPECT_NE(text.find("     -----BOX MODIFICATION RECORD OUTSIDE THE GRID:    1    3"),
            std::string::npos);
  // One refused box and seven negative faces: two TX, one TY and four TZ.
  EXPECT_EQ(state->FatalErrorCount, 1 + 7);
  EXPECT_FLOAT_EQ(state->TY(1, 2, 1), 6.328f);  // the refused box changed nothing
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
}

}  // namespace
}  // namespace quarling
