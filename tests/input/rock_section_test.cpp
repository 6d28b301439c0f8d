// Porosity and permeability section run in memory on a small grid.
#include "input/rock_section.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/section.h"

namespace quarling {
namespace {

// A small in-memory grid is filled by one call to the section reader, and the tests compare the
// listing, the stored arrays, the fatal error count and the card left in the deck. The option
// record holds one code for PHI, KX, KY and KZ in that order: -1 reads one value for the grid, 0
// one value per layer, 1 a value for each block. Modifications are applied next, and validation
// then sees the modified arrays. This constant is an empty listing line, which holds one blank.
const std::string kB = " ";
const std::string k14(14, ' ');
const std::string k15(15, ' ');

class RockSectionTest : public testing::SectionTest {
 protected:
  void SetUp() override {
    state->NX = 2;
    state->NY = 1;
    state->NZ = 2;
  }
  void Run(const std::string& deck_text) {
    ReadRockPropertySection(Deck(deck_text), listing, *state);
  }
};

TEST_F(RockSectionTest, WholeSectionListingAndValues) {
  // The codes 0 -1 1 -1 take two layer porosities, one KX, two rows of KY and one KZ. The five
  // numbers after the modification header are the counts for PHI, KX, KY and KZ and then the print
  // flag.
  Run("ROCK\n"
      "0 -1 1 -1\n"
      "0.2 0.25\n"
      "100\n"
      "50 60\n"
      "70 80\n"
      "10\n"
      "MODIFICATIONS\n"
      "1 0 0 0 0\n"
      "2 2 1 1 2 2 1.0001\n"
      "NEXT SECTION\n");
  const std::vector<std::string> expected = {
      // PHI per layer, each line after two empty lines
      kB, kB, k14 + "POROSITY IN LAYER    1 IS INITIALLY SET AT 0.20000 FOR ALL NODES", kB,
      kB, kB, k14 + "POROSITY IN LAYER    2 IS INITIALLY SET AT 0.25000 FOR ALL NODES", kB,
      kB, kB, kB,
      // KX for all nodes
      kB, kB, kB, k14 + "PERMEABILITY (KX) IS INITIALLY SET AT  100.0000 FOR ALL NODES", kB, kB,
      kB, kB, kB,
      // KY distribution, every layer read
      kB, kB, k14 + "**********PERMEABILITY (KY) DISTRIBUTION**********", kB,
      kB, " K = 1", kB, "     50.0    60.0",
      kB, " K = 2", kB, "     70.0    80.0",
      kB, kB, kB,
      // KZ for all nodes
      kB, kB, kB, k14 + "PERMEABILITY (KZ) IS INITIALLY SET AT   10.0000 FOR ALL NODES", kB, kB,
      kB, kB, kB,
      // porosity modification, print flag 0: no reprint
      kB, kB, k14 + "**********POROSITY NODE MODIFICATIONS**********", kB,
      k14 + "   I1  I2  J1  J2  K1  K2  NEW PHI VALUE",
      k15 + "   2   2   1   1   2   2  0.1000E+01",
      // validation
      kB, "     -----POROSITY ERROR AT IJK =    2    1    2",
  };
  // The modified porosity 1.0001 is echoed as 0.1000E+01, so the listing alone cannot show why it
  // fails the limit of 1; the exact value is checked in the state below.
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(state->PHI(1, 1, 1), 0.2f);
  EXPECT_EQ(state->PHI(2, 1, 1), 0.2f);
  EXPECT_EQ(state->PHI(1, 1, 2), 0.25f);
  EXPECT_EQ(state->PHI(2, 1, 2), 1.0001f);
  EXPECT_EQ(state->KX(2, 1, 2), 100.0f);
  EXPECT_EQ(state->KY(1, 1, 2), 70.0f);
  EXPECT_EQ(state->KZ(2, 1, 1), 10.0f);
  EXPECT_EQ(state->FatalErrorCount, 1);
  // Getting the next section's header here proves that the reader took its own cards and no more.
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT SECTION");
}

TEST_F(RockSectionTest, UniformPorosityAndPerLayerPermeabilityEchoes) {
  // KX and KY each take one record with a value per layer, while KZ takes one record per layer: 1
  // 2 fills the first and 3 4 the second.
  Run("ROCK\n-1 0 0 1\n0.3\n100 250.5\n5 6\n1 2\n3 4\nMODS\n0 0 0 0 0\nNEXT\n");
  const std::vector<std::string> lines = Lines();
  const std::vector<std::string> head = {
      kB, kB, kB, k14 + "POROSITY (PHI) IS INITIALLY SET AT  0.3000 FOR ALL NODES", kB, kB,
      kB, kB, kB,
      k14 + "PERMEABILITY (KX) IN LAYER    1 IS INITIALLY SET AT  100.00 FOR ALL NODES", kB,
      k14 + "PERMEABILITY (KX) IN LAYER    2 IS INITIALLY SET AT  250.50 FOR ALL NODES", kB,
      kB, kB, kB,
      k14 + "PERMEABILITY (KY) IN LAYER    1 IS INITIALLY SET AT    5.00 FOR ALL NODES", kB,
      k14 + "PERMEABILITY (KY) IN LAYER    2 IS INITIALLY SET AT    6.00 FOR ALL NODES", kB,
      kB, kB, kB,
      kB, kB, k14 + "**********PERMEABILITY (KZ) DISTRIBUTION**********", kB,
      kB, " K = 1", kB, "      1.0     2.0",
      kB, " K = 2", kB, "      3.0     4.0",
      kB, kB, kB,
  };
  EXPECT_EQ(lines, head);
  EXPECT_EQ(state->KX(1, 1, 2), 250.5f);
  EXPECT_EQ(state->KZ(2, 1, 2), 4.0f);
  EXPECT_EQ(deck.ReadFixedCard(), "NEXT");
}

TEST_F(RockSectionTest, ModifiedArraysAreReprintedWithTheirCells) {
  // The counts 1 0 1 1 ask for one change each to PHI, KY and KZ, and the last 1 turns reprinting
  // on. KX has a count of 0 and gets neither a heading nor a reprint.
  Run("ROCK\n-1 -1 -1 -1\n0.2\n100\n100\n10\nMODS\n1 0 1 1 1\n"
      "1 1 1 1 1 2 0.15\n"
      "2 2 1 1 1 1 75\n"
      "1 2 1 1 2 2 -1\n"
      "NEXT\n");
  std::vector<std::string> lines = Lines();
  // Drop the option-code echoes (4 properties, 9 lines each).
  lines.erase(lines.begin(), lines.begin() + 36);
  const std::vector<std::string> expected = {
      kB, kB, k14 + "**********POROSITY NODE MODIFICATIONS**********", kB,
      k14 + "   I1  I2  J1  J2  K1  K2  NEW PHI VALUE",
      k15 + "   1   1   1   1   1   2  0.1500E+00",
      kB, kB, k14 + "**********POROSITY DISTRIBUTION FOLLOWS**********", kB,
      kB, " K = 1", kB, "   0.1500  0.2000",
      kB, " K = 2", kB, "   0.1500  0.2000",
      kB, kB, k14 + "**********PERMEABILITY (KY) NODE MODIFICATIONS**********", kB,
      k14 + "   I1  I2  J1  J2  K1  K2  NEW KY VALUE",
      k15 + "   2   2   1   1   1   1  0.7500E+02",
      kB, kB, k14 + "**********PERMEABILITY (KY) DISTRIBUTION**********", kB,
      kB, " K = 1", kB, "    100.0    75.0",
      kB, " K = 2", kB, "    100.0   100.0",
      kB, kB, k14 + "**********PERMEABILITY (KZ) NODE MODIFICATIONS**********", kB,
      k14 + "   I1  I2  J1  J2  K1  K2  NEW KZ VALUE",
      k15 + "   1   2   1   1   2   2  -.1000E+01",
      kB, kB, k14 + "**********PERMEABILITY (KZ) DISTRIBUTION**********", kB,
      kB, " K = 1", kB, "     10.0    10.0",
      kB, " K = 2", kB, "     -1.0    -1.0",
      kB, "     -----GRID BLOCK KZ ERROR AT IJK =    1    1    2",
      kB, "     -----GRID BLOCK KZ ERROR AT IJK =    2    1    2",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(state->FatalErrorCount, 2);
}

TEST_F(RockSectionTest, ValidationLimitsAndOrder) {
  // PHI 0 and 1 pass, KZ = 0 passes; failures come block by block in the
  // order PHI, KX, KY, KZ.
  state->NX = 3;
  // These sizes replace the ones from SetUp, so each property now takes two rows of three values,
  // J = 1 first.
  state->NY = 2;
  state->NZ = 1;
  Run("ROCK\n1 1 1 1\n"
      "0 1 -0.0001\n1.0001 0.5 0.5\n"
      "1 1 1\n1 -1 1\n"
      "1 1 -3\n1 -1 1\n"
      "0 0 0\n0 -2 0\n"
      "MODS\n0 0 0 0 0\nNEXT\n");
  std::vector<std::string> messages;
  // Keeping the lines that start with five blanks and five dashes drops the echoes, and substr(10)
  // removes that prefix.
  for (const std::string& line : Lines())
    if (line.rfind("     -----", 0) == 0) messages.push_back(line.substr(10));
  const std::vector<std::string> expected = {
      "POROSITY ERROR AT IJK =    3    1    1",
      "GRID BLOCK KY ERROR AT IJK =    3    1    1",
      "POROSITY ERROR AT IJK =    1    2    1",
      "GRID BLOCK KX ERROR AT IJK =    2    2    1",
      "GRID BLOCK KY ERROR AT IJK =    2    2    1",
      "GRID BLOCK KZ ERROR AT IJK =    2    2    1",
  };
  // Block 2 2 1 fails KX, KY and KZ together, which shows that the checks run per block and do not
  // stop at the first failure.
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(state->FatalErrorCount, 6);
}

TEST_F(RockSectionTest, InvalidGridReadsNothing) {
  state->NZ = MaxNZ + 1;
  // With NZ one above its maximum the reader must return before it lists or reads a card, so even
  // the section header is still there.
  Run("ROCK\n-1 -1 -1 -1\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(deck.ReadFixedCard(), "ROCK");
}

}  // namespace
}  // namespace quarling
