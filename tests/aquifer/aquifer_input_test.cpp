// Aquifer section: pot, steady-state and Carter-Tracy input, box assignment,
// derived Carter-Tracy parameters and the dimensionless-time validity line.
#include "aquifer/aquifer_input.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"
#include "support/section.h"

namespace quarling {
namespace {

std::string Blanks(int n) { return std::string(n, ' '); }
// Gives five blanks, five dashes and then the text, so a message's own words start at index 10.
// The test of bad Carter-Tracy properties relies on that offset when it strips the prefix.
std::string Message(const std::string& text) { return Blanks(5) + "-----" + text; }

// A listing line built from (position, text) fields; position 1 is the control character.
std::string Line(std::initializer_list<std::pair<int, std::string>> fields) {
  std::string line;
  for (const auto& [pos, text] : fields) {
    // Pads up to the column before the field. With {20, "RE/RW"}, {65, "  3.0"}, 19 blanks and 5
    // letters make 24 characters, then 40 more blanks bring the next field to position 65. Fields
    // must be in ascending order with positions from 1. The size test keeps the unsigned
    // subtraction from wrapping; a field that would start inside the text already written is
    // simply joined to it.
    if (line.size() < static_cast<size_t>(pos - 1)) line.append(pos - 1 - line.size(), ' ');
    line += text;
  }
  return line;
}

// A 3 x 2 x 1 grid whose initial pressures are 2000 + 100 * I + 10 * J.
struct AquiferFixture {
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  std::vector<std::string> lines;
  std::string remaining;

  AquiferFixture() {
    ReservoirState& s = *state;
    s.NX = 3;
    s.NY = 2;
    s.NZ = 1;
    // With kRegionValues, AQPAR1 is about 0.0362 per day, so 100 days give a largest dimensionless
    // time of about 3.6. The code-5 listing test counts on no validity line at that value.
    s.TMAX = 100.0f;
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i) {
        // The six blocks get six different pressures, from 2110 at (1, 1) to 2320 at (3, 2), so an
        // expected pressure also shows which block it was taken from.
        s.POLD(i, j, 1) = 2000.0f + 100.0f * static_cast<float>(i) + 10.0f * static_cast<float>(j);
        s.P(i, j, 1) = s.POLD(i, j, 1);
      }
  }

  // Runs the section reader on the deck text and keeps the printed lines and the unread input.
  // Decks end with a NEXT line that belongs to no aquifer record: finding exactly that line in
  // remaining proves the reader consumed neither too few nor too many records. A second call would
  // replace both results but keep the state.
  void Read(const std::string& deck) {
    testing::SectionOutput r = testing::ReadSection(
        deck, [&](DeckReader& reader, Listing& listing) { ReadAquiferSection(reader, listing, *state); });
    lines = r.lines;
    remaining = r.rest;
  }

  bool Has(const std::string& line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  // A search by rfind from index 0 can match only at the start of the line. This finds a line by
  // its label when the values after it are not of interest.
  bool HasPrefix(const std::string& prefix) const {
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

// Carter-Tracy properties used below: ct = 7E-6, AQPAR1 = 0.633 / 17.5,
// AQPAR2 = 0.2 * 50 * 7E-6 * 2.5E7 * 0.5 * 6.1832.
const char* const kRegionValues = "4.0E-6 3.0E-6 0.5 100. 0.2 50. 0.5 5000.\n";

// Repeats the calculation in single precision, one product per statement, because the tests
// compare the result with EXPECT_EQ. Another grouping of the factors could round differently in
// the last bit. In numbers: 0.5 * 0.2 = 0.1, times 7E-6 = 7E-7, times 2.5E7 = 17.5, and 0.633 /
// 17.5 = 0.0362.
float ExpectedPar1() {
  const float ct = 4.0e-6f + 3.0e-6f;
  const float r2 = 5000.0f * 5000.0f;
  float den = 0.5f * 0.2f;
  den = den * ct;
  den = den * r2;
  return (0.00633f * 100.0f) / den;
}

// Also kept in a fixed order of float products for exact comparison: 0.2 * 50 = 10, times 7E-6 =
// 7E-5, times 2.5E7 = 1750, times the boundary fraction 0.5 = 875, times 6.1832 = about 5410.
float ExpectedPar2() {
  const float ct = 4.0e-6f + 3.0e-6f;
  const float r2 = 5000.0f * 5000.0f;
  float v = 0.2f * 50.0f;
  v = v * ct;
  v = v * r2;
  v = v * 0.5f;
  return v * 6.1832f;
}

TEST(AquiferInput, NoAquiferReadsTwoLinesAndPrintsNothing) {
  AquiferFixture f;
  f.Read("AQUIFERS\n0\nNEXT\n");
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(f.remaining, "NEXT\n");
  EXPECT_EQ(f.state->AQMODEL, 0);
  EXPECT_EQ(f.state->FatalErrorCount, 0);
}

TEST(AquiferInput, PotAquiferWithOverlappingBoxes) {
  AquiferFixture f;
  // After the heading come the model code, the number of boxes and one record per box: I1 I2 J1 J2
  // K1 K2 and the value. The first box covers four blocks, the second (2, 2) and (3, 2), so only
  // block (2, 2) lies in both.
  f.Read("AQ\n1\n2\n1 2 1 2 1 1 100.\n2 3 2 2 1 1 25.5\nNEXT\n");
  const std::vector<std::string> expected = {
      " ",
      " ",
      Line({{15, "POT AQUIFER PARAMETERS:"}}),
      " ",
      Line({{20, "  I1  I2  J1  J2  K1  K2      POT"}}),
      Line({{20, "   1   2   1   2   1   1    100.00"}}),
      Line({{20, "   2   3   2   2   1   1     25.50"}}),
  };
  EXPECT_EQ(f.lines, expected);
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.AQPAR1(1, 1, 1), 100.0f);
  EXPECT_EQ(s.AQPAR1(2, 2, 1), 25.5f);  // overlap: the second box wins
  EXPECT_EQ(s.AQPAR1(3, 2, 1), 25.5f);
  EXPECT_EQ(s.AQPAR1(3, 1, 1), 0.0f);
  EXPECT_EQ(s.AQCODE(1, 2, 1), 1);
  EXPECT_EQ(s.AQCODE(3, 1, 1), 0);  // outside every box
  // Input gives a pot no reference pressure; AddAquiferTerms takes the old pressure of each step
  // instead.
  EXPECT_EQ(s.AQPREF(1, 1, 1), 0.0f);
  EXPECT_EQ(f.remaining, "NEXT\n");
  EXPECT_EQ(s.FatalErrorCount, 0);
}

TEST(AquiferInput, SteadyStateAquiferKeepsTheInitialPressure) {
  AquiferFixture f;
  f.Read("AQ\n2\n1\n3 3 1 2 1 1 2.5\nNEXT\n");
  const std::vector<std::string> expected = {
      " ",
      " ",
      Line({{15, "STEADY-STATE AQUIFER PARAMETERS:"}}),
      " ",
      Line({{20, "  I1  I2  J1  J2  K1  K2     SSAQ"}}),
      Line({{20, "   3   3   1   2   1   1      2.50"}}),
  };
  EXPECT_EQ(f.lines, expected);
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.AQCODE(3, 1, 1), 2);
  EXPECT_EQ(s.AQCODE(3, 2, 1), 2);
  EXPECT_EQ(s.AQCODE(2, 1, 1), 0);
  EXPECT_EQ(s.AQPAR1(3, 2, 1), 2.5f);
  // The reference is each block's own initial pressure, 2000 + 300 + 10 here and 10 psi more at J
  // = 2, not one value for the box. Later steps measure the drawdown from it, so it has to be
  // stored at input.
  EXPECT_EQ(s.AQPREF(3, 1, 1), 2310.0f);
  EXPECT_EQ(s.AQPREF(3, 2, 1), 2320.0f);
  EXPECT_EQ(s.AQPREF(2, 1, 1), 0.0f);
  EXPECT_EQ(f.remaining, "NEXT\n");
}

TEST(AquiferInput, CarterTracyRegionListingAndParameters) {
  AquiferFixture f;
  // Carter-Tracy input has a region count, then for each region its eight properties, a box count
  // and boxes without a value. kRegionValues brings its own line end.
  f.Read(std::string("AQ\n5\n1\n") + kRegionValues + "1\n1 3 1 1 1 1\nNEXT\n");
  const std::vector<std::string> expected = {
      " ",
      " ",
      Line({{15, "CARTER-TRACY AQUIFER PARAMETERS FOR REGION  1:"}}),
      Line({{20, "RE/RW"}, {65, "  3.0"}}),
      Line({{20, "AQ ROCK COMP (1/PSI)"}, {60, "0.4000E-05"}}),
      Line({{20, "AQ WATER COMP (1/PSI)"}, {60, "0.3000E-05"}}),
      Line({{20, "AQ WATER VISCOSITY (CP)"}, {60, "    0.5000"}}),
      Line({{20, "AQ PERMEABILITY (MD)"}, {60, "  100.0000"}}),
      Line({{20, "AQ POROSITY (FRACTION)"}, {60, "    0.2000"}}),
      Line({{20, "AQ NET THICKNESS (FT)"}, {60, "   50.0000"}}),
      Line({{20, "AQ/RES BOUNDARY INTERFACE (FRACTION)"}, {60, "    0.5000"}}),
      Line({{20, "EXTERNAL RES RADIUS (FT)"}, {60, " 5000.0000"}}),
      " ",
      " ",
      " ",
      Line({{18, "REGION LIMITS AND C-T PARAMETERS:"}}),
      Line({{20, "  I1  I2  J1  J2  K1  K2  AQ PAR 1  AQ PAR 2"}}),
      Line({{20, "   1   3   1   1   1   1 0.362E-01 0.541E+04"}}),
  };
  EXPECT_EQ(f.lines, expected);
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.AQPAR1(2, 1, 1), ExpectedPar1());
  EXPECT_EQ(s.AQPAR2(2, 1, 1), ExpectedPar2());
  // The exact comparisons above share their formula with the helpers. These two check against
  // numbers worked by hand, so a mistake made in both places would still show. With 2 pi the
  // second would be about 5498 instead of 5410.
  EXPECT_NEAR(s.AQPAR1(2, 1, 1), 0.633f / 17.5f, 1e-8f);
  EXPECT_NEAR(s.AQPAR2(2, 1, 1), 875.0f * 6.1832f, 0.01f);  // 6.1832, not 2 pi
  EXPECT_EQ(s.AQCODE(3, 1, 1), 5);
  EXPECT_EQ(s.AQCODE(1, 2, 1), 0);
  // Carter-Tracy blocks keep their initial pressure in AQPINIT, whereas steady-state blocks keep
  // it in AQPREF.
  EXPECT_EQ(s.AQPINIT(3, 1, 1), 2310.0f);
  EXPECT_EQ(s.AQPINIT(3, 2, 1), 0.0f);
  EXPECT_EQ(f.remaining, "NEXT\n");
  EXPECT_EQ(s.FatalErrorCount, 0);
}

TEST(AquiferInput, RadiusRatioLineByModelCode) {
  // Code 5 is left to the region listing test, which expects a ratio of 3.0. Code 13 is no valid
  // model but is still read like the others, which shows that the ratio line is dropped without
  // disturbing the rest.
  const struct {
    int32_t code;
    std::string line;  // empty: no such line
  } cases[] = {
      {3, Line({{20, "RE/RW"}, {65, "  1.5"}})},  {4, Line({{20, "RE/RW"}, {65, "  2.0"}})},
      {6, Line({{20, "RE/RW"}, {65, "  4.0"}})},  {7, Line({{20, "RE/RW"}, {65, "  5.0"}})},
      {8, Line({{20, "RE/RW"}, {65, "  6.0"}})},  {9, Line({{20, "RE/RW"}, {65, "  8.0"}})},
      {10, Line({{20, "RE/RW"}, {65, " 10.0"}})}, {11, Line({{20, "INFINITE-ACTING AQUIFER CASE"}})},
      {12, Line({{20, "INFINITE-ACTING AQUIFER CASE"}})}, {13, ""},
  };
  for (const auto& c : cases) {
    AquiferFixture f;
    f.state->TMAX = 1.0f;  // keeps the validity line away
    f.Read("AQ\n" + std::to_string(c.code) + "\n1\n" + kRegionValues + "1\n1 1 1 1 1 1\n");
    ASSERT_GE(f.lines.size(), 4u) << c.code;
    // The line follows the region heading (and a refused code's message).
    const size_t at = c.code == 13 ? 5 : 3;
    // Two blank lines and the region heading put the ratio line at index 3. The refusal of code 13
    // adds two lines in front, and with no ratio line the rock compressibility comes directly
    // after the heading, at index 5.
    if (c.line.empty()) {
      EXPECT_TRUE(f.lines[at].rfind(Line({{20, "AQ ROCK COMP"}}), 0) == 0) << c.code;
      EXPECT_FALSE(f.HasPrefix(Line({{20, "RE/RW"}})));
    } else {
      EXPECT_EQ(f.lines[at], c.line) << c.code;
    }
    // Even the refused code is stored in the block. AddAquiferTerms gives a code without a
    // correlation no terms.
    EXPECT_EQ(f.state->AQCODE(1, 1, 1), c.code);
  }
}

TEST(AquiferInput, TwoCarterTracyRegionsKeepTheirOwnParameters) {
  AquiferFixture f;
  // Each region's properties are followed directly by its own boxes. Region 1 takes the column I =
  // 1; region 2 takes two separate blocks, (2, 1) and (3, 2), leaving (3, 1) without an aquifer.
  f.Read(std::string("AQ\n3\n2\n") + kRegionValues + "1\n1 1 1 2 1 1\n" +
         "1.0E-6 1.0E-6 1.0 50. 0.1 20. 1.0 1000.\n2\n2 2 1 1 1 1\n3 3 2 2 1 1\nNEXT\n");
  const ReservoirState& s = *f.state;
  EXPECT_TRUE(f.Has(Line({{15, "CARTER-TRACY AQUIFER PARAMETERS FOR REGION  2:"}})));
  EXPECT_EQ(s.AQPAR1(1, 2, 1), ExpectedPar1());
  EXPECT_EQ(s.AQPAR2(1, 1, 1), ExpectedPar2());
  // Region 2: ct = 2E-6, AQPAR1 = 0.3165 / (1 * 0.1 * 2E-6 * 1E6) = 1.5825.
  EXPECT_NEAR(s.AQPAR1(2, 1, 1), 1.5825f, 1e-5f);
  EXPECT_EQ(s.AQPAR1(3, 2, 1), s.AQPAR1(2, 1, 1));
  // 0.1 * 20 * 2E-6 * 1E6 = 4, and the boundary fraction of 1 leaves 4 * 6.1832 = 24.73.
  EXPECT_NEAR(s.AQPAR2(3, 2, 1), 0.1f * 20.0f * 2.0e-6f * 1.0e6f * 6.1832f, 1e-4f);
  EXPECT_EQ(s.AQCODE(3, 2, 1), 3);
  EXPECT_EQ(s.AQPINIT(3, 2, 1), 2320.0f);
  EXPECT_EQ(s.AQCODE(3, 1, 1), 0);
  EXPECT_EQ(f.remaining, "NEXT\n");
}

TEST(AquiferInput, DimensionlessTimeValidityLine) {
  // Radius sqrt(6.33E7) gives AQPAR1 close to 0.01, so TMAX 3650 reaches a
  // dimensionless time of about 36.5.
  const char* values = "4.0E-6 6.0E-6 0.5 100. 0.2 50. 0.5 7956.\n";
  const std::string line8 = Line({{15, "MAX DIMENSIONLESS TIME 0.3650E+02 EXCEEDS CORRELATION MAX "
                                       "DIM TIME   30.0 FOR AQUI OPTION   8"}});
  // The same time of 36.5 is past the limit of code 8 but brings no notice for code 9, so the
  // limit must be looked up by code.
  for (int32_t code : {8, 9}) {
    AquiferFixture f;
    f.state->TMAX = 3650.0f;
    f.Read("AQ\n" + std::to_string(code) + "\n1\n" + values + "1\n1 1 1 1 1 1\nNEXT\n");
    EXPECT_NEAR(f.state->AQPAR1(1, 1, 1), 0.01f, 1e-5f);
    if (code == 8) {
      // Stops the test before size() - 2 could wrap around on a short listing.
      ASSERT_GE(f.lines.size(), 2u);
      EXPECT_EQ(f.lines[f.lines.size() - 2], " ");
      EXPECT_EQ(f.lines.back(), line8);
    } else {
      EXPECT_FALSE(f.HasPrefix(Line({{15, "MAX DIMENSIONLESS TIME"}})));
    }
    // A notice only: neither an error nor a warning.
    EXPECT_EQ(f.state->FatalErrorCount, 0);
    EXPECT_EQ(f.state->WarningCount, 0);
    EXPECT_EQ(f.remaining, "NEXT\n");
  }
}

// Code 12 is read, echoed and parameterised as code 11; only code 11 has a
// largest dimensionless time (1000), so only code 11 prints the notice.
TEST(AquiferInput, InfiniteRadialAquiferReadsAsCode11WithoutTheCorrelationLimit) {
  // AQPAR1 close to 0.01 and TMAX 365000 days: a largest dimensionless time of 3650.
  const char* values = "4.0E-6 6.0E-6 0.5 100. 0.2 50. 0.5 7956.\n";
  AquiferFixture f11, f12;
  for (AquiferFixture* f : {&f11, &f12}) {
    f->state->TMAX = 365000.0f;
    f->Read(std::string("AQ\n") + (f == &f11 ? "11" : "12") + "\n1\n" + values +
            "1\n1 2 1 1 1 1\nNEXT\n");
    EXPECT_EQ(f->remaining, "NEXT\n");
    EXPECT_EQ(f->state->FatalErrorCount, 0);
    EXPECT_EQ(f->state->WarningCount, 0);
  }
  const std::string notice = Line({{15, "MAX DIMENSIONLESS TIME 0.3650E+04 EXCEEDS CORRELATION MAX "
                                        "DIM TIME 1000.0 FOR AQUI OPTION  11"}});
  // The notice and the blank line before it are the two extra lines. This has to be an ASSERT,
  // because the loop below indexes f11.lines by the length of f12.lines; as the extra lines come
  // last, the common part matches index by index.
  ASSERT_EQ(f11.lines.size(), f12.lines.size() + 2);
  EXPECT_EQ(f11.lines.back(), notice);
  EXPECT_FALSE(f12.HasPrefix(Line({{15, "MAX DIMENSIONLESS TIME"}})));
  for (size_t n = 0; n < f12.lines.size(); ++n) EXPECT_EQ(f12.lines[n], f11.lines[n]) << n;
  const ReservoirState& a = *f11.state;
  const ReservoirState& b = *f12.state;
  for (int32_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.AQCODE(i, 1, 1), i <= 2 ? 12 : 0);
    EXPECT_EQ(b.AQPAR1(i, 1, 1), a.AQPAR1(i, 1, 1));
    EXPECT_EQ(b.AQPAR2(i, 1, 1), a.AQPAR2(i, 1, 1));
    EXPECT_EQ(b.AQPINIT(i, 1, 1), a.AQPINIT(i, 1, 1));
  }
  // The model code itself stays 12 and is not replaced by 11, so the influx calculation can still
  // tell the two apart.
  EXPECT_EQ(b.AQMODEL, 12);
}

TEST(AquiferInput, CountsOfZeroStillReadOneRecord) {
  AquiferFixture pot;
  // A box count of 0 acts as 1. If it were taken literally, the box record would be left in
  // remaining and be read as the next section.
  pot.Read("AQ\n1\n0\n1 1 1 1 1 1 7.\nNEXT\n");
  EXPECT_EQ(pot.state->AQPAR1(1, 1, 1), 7.0f);
  EXPECT_EQ(pot.remaining, "NEXT\n");

  AquiferFixture ct;
  // Here both the region count and the box count are 0, and each still reads one record.
  ct.Read(std::string("AQ\n4\n0\n") + kRegionValues + "0\n2 2 2 2 1 1\nNEXT\n");
  EXPECT_EQ(ct.state->AQCODE(2, 2, 1), 4);
  EXPECT_EQ(ct.state->AQPAR1(2, 2, 1), ExpectedPar1());
  EXPECT_EQ(ct.remaining, "NEXT\n");
  EXPECT_FALSE(ct.Has(Line({{15, "CARTER-TRACY AQUIFER PARAMETERS FOR REGION  2:"}})));
}

TEST(AquiferInput, ModelCodeOutsideTheModelsIsRefused) {
  // One code above the highest model, 12, and one below 0, which means no aquifer.
  for (int32_t code : {13, -1}) {
    AquiferFixture f;
    f.Read("AQ\n" + std::to_string(code) + "\n1\n" + kRegionValues + "1\n1 1 1 1 1 1\nNEXT\n");
    EXPECT_EQ(f.lines[1], Message("AQUIFER MODEL ERROR, AQMODEL =" + Listing::FormatInt(code, 5)));
    EXPECT_EQ(f.state->FatalErrorCount, 1) << code;
    EXPECT_EQ(f.remaining, "NEXT\n");  // read as Carter-Tracy input, in step
  }
}

TEST(AquiferInput, CarterTracyPropertiesThatLeaveNoCorrelation) {
  // Each bad value would make the denominator of AQPAR1 zero or give it a meaningless sign, or,
  // for the permeability, spoil its numerator. The radius of -5000 needs its own check, since its
  // square is positive and would hide the sign. The case with two bad values expects both
  // messages, so checking does not stop at the first.
  const struct {
    const char* values;
    std::vector<std::string> messages;
  } cases[] = {
      {"0. 0. 0.5 100. 0.2 50. 0.5 5000.", {"AQ TOTAL COMPRESSIBILITY ERROR FOR REGION"}},
      {"4.0E-6 3.0E-6 0. 100. 0.2 50. 0.5 5000.", {"AQ WATER VISCOSITY ERROR FOR REGION"}},
      {"4.0E-6 3.0E-6 0.5 -1. 0.2 50. 0.5 5000.", {"AQ PERMEABILITY ERROR FOR REGION"}},
      {"4.0E-6 3.0E-6 0.5 100. 0. 50. 0.5 5000.", {"AQ POROSITY ERROR FOR REGION"}},
      {"4.0E-6 3.0E-6 0.5 100. 0.2 50. 0.5 -5000.", {"EXTERNAL RES RADIUS ERROR FOR REGION"}},
      {"4.0E-6 3.0E-6 -0.5 100. 0.2 50. 0.5 0.",
       {"AQ WATER VISCOSITY ERROR FOR REGION", "EXTERNAL RES RADIUS ERROR FOR REGION"}},
      // A zero rock compressibility alone is a valid (incompressible) aquifer rock.
      {"0. 3.0E-6 0.5 100. 0.2 50. 0.5 5000.", {}},
  };
  for (const auto& c : cases) {
    AquiferFixture f;
    f.Read(std::string("AQ\n6\n1\n") + c.values + "\n1\n1 1 1 1 1 1\nNEXT\n");
    std::vector<std::string> messages;
    for (const auto& l : f.lines)
      if (l.rfind(Blanks(5) + "-----", 0) == 0) messages.push_back(l.substr(10));
    std::vector<std::string> expected;
    // The message ends with the region number in a field of five, here region 1.
    for (const auto& m : c.messages) expected.push_back(m + "    1");
    EXPECT_EQ(messages, expected) << c.values;
    EXPECT_EQ(f.state->FatalErrorCount, static_cast<int32_t>(c.messages.size())) << c.values;
    if (!c.messages.empty()) {
      // Zero parameters make the influx step skip the block, so the stored code does no harm after
      // the error.
      EXPECT_EQ(f.state->AQPAR1(1, 1, 1), 0.0f) << c.values;
      EXPECT_EQ(f.state->AQPAR2(1, 1, 1), 0.0f) << c.values;
    } else {
      EXPECT_GT(f.state->AQPAR1(1, 1, 1), 0.0f);
    }
    EXPECT_EQ(f.remaining, "NEXT\n");
  }
}

TEST(AquiferInput, BoxLeavingTheGridIsRefusedAndNotApplied) {
  AquiferFixture f;
  // I2 = 4 is one past NX = 3. The box is refused as a whole rather than cut to the grid, so
  // blocks 2 and 3 stay untouched although they lie inside it.
  f.Read("AQ\n1\n2\n1 4 1 1 1 1 9.\n1 1 1 1 1 1 3.\nNEXT\n");
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.FatalErrorCount, 1);
  EXPECT_EQ(s.AQPAR1(3, 1, 1), 0.0f);
  EXPECT_EQ(s.AQCODE(2, 1, 1), 0);
  EXPECT_EQ(s.AQPAR1(1, 1, 1), 3.0f);  // the next record is still read and applied
  // The refused box is still echoed in the listing with its value.
  EXPECT_TRUE(f.Has(Line({{20, "   1   4   1   1   1   1      9.00"}})));
  EXPECT_EQ(f.remaining, "NEXT\n");
}

}  // namespace
}  // namespace quarling
