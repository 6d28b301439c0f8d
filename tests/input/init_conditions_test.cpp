// Initial conditions: equilibrium pressures, block-by-block input, saturations
// from contacts, inactive blocks and validation.
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "input/initial_conditions.h"
#include "state/state.h"
#include "support/section.h"

namespace quarling {
namespace {

std::string Blanks(int n) { return std::string(n, ' '); }
std::string Message(const std::string& text) { return Blanks(5) + "-----" + text; }

// A row of blocks (NX blocks, one row, one layer) with the given centre depths
// and flat two-entry tables in PVT region 1:
//   oil  BO 1.0, RSO 100 ft3/ft3, RHOSCO 45, RHOSCG 0.05 -> oil density 50
//   water BW 1.0, RSW 8 ft3/ft3, RHOSCW 62.0            -> water density 62.4
//   gas  BG 0.005 ft3/SCF                               -> gas density 10
struct InitFixture {
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  std::vector<std::string> lines;

  explicit InitFixture(const std::vector<float>& depths, int32_t nz = 1) {
    ReservoirState& s = *state;
    s.NX = static_cast<int32_t>(depths.size());
    s.NY = 1;
    s.NZ = nz;
    s.NROCK = 1;
    s.NPVT = 1;
    for (int32_t k = 1; k <= nz; ++k) {
      for (int32_t i = 1; i <= s.NX; ++i) {
        s.DEPTH(i, 1, k) = depths[i - 1] + 100.0f * static_cast<float>(k - 1);
        s.PV(i, 1, k) = 1000.0f;
        s.PBOT(i, 1, k) = 2000.0f;
      }
    }
    const float pressures[] = {0.0f, 5000.0f};
    for (int32_t n = 1; n <= 2; ++n) {
      s.POT(1, n) = s.PWT(1, n) = s.PGT(1, n) = pressures[n - 1];
      s.BO(1, n) = 1.0f;
      s.RSO(1, n) = 100.0f;
      s.BW(1, n) = 1.0f;
      s.RSW(1, n) = 8.0f;
      s.BG(1, n) = 0.005f;
    }
    s.NOIL(1) = s.NWAT(1) = s.NGAS(1) = 2;
    s.RHOSCO(1) = 45.0f;
    s.RHOSCW(1) = 62.0f;
    s.RHOSCG(1) = 0.05f;
    s.SWR(1) = 0.15f;
  }

  void Read(const std::string& deck) {
    testing::SectionOutput r = testing::ReadSection(
        deck, [&](DeckReader& reader, Listing& listing) { SetInitialConditions(reader, listing, *state); });
    lines = r.lines;
    remaining = r.rest;
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> m;
    for (const auto& l : lines)
      if (l.rfind(Blanks(5) + "-----", 0) == 0) m.push_back(l.substr(10));
    return m;
  }

  std::string remaining;  // what the section left unread
};

// Pressure of the hydrostatic column below (d > contact) or above a contact,
// in the order the equilibrium is written: contact + (d - contact) * rho / 144.
float Hydrostatic(float contact_pressure, float d, float contact_depth, float rho) {
  float p = (d - contact_depth) * rho;
  p = p / 144.0f;
  return contact_pressure + p;
}

TEST(InitialConditions, EquilibriumPressuresByZone) {
  // Gas cap at 4656 ft, contacts at 4800 (GOC) and 5000 (WOC); oil blocks at
  // 4856 ft and exactly on both contacts; a water block 144 ft below the WOC.
  InitFixture f({4656.0f, 4800.0f, 4856.0f, 5000.0f, 5144.0f});
  f.Read("INITIAL CONDITIONS\n0 0 4900. 0.35\n3000. 5000. 2900. 4800.\n0.8 0.2 0.\nNEXT\n");
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.P(1, 1, 1), 2890.0f);                                // 2900 - 144 * 10 / 144
  EXPECT_EQ(s.P(2, 1, 1), Hydrostatic(3000.0f, 4800.0f, 5000.0f, 50.0f));  // hung from the WOC
  EXPECT_EQ(s.P(3, 1, 1), 2950.0f);                                // 3000 - 144 * 50 / 144
  EXPECT_EQ(s.P(4, 1, 1), 3000.0f);
  EXPECT_EQ(s.P(5, 1, 1), Hydrostatic(3000.0f, 5144.0f, 5000.0f, 62.4f));
  EXPECT_NEAR(s.P(5, 1, 1), 3062.4f, 0.001f);  // 62.4 psi above the WOC pressure
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(s.POLD(i, 1, 1), s.P(i, 1, 1)) << i;
  EXPECT_EQ(s.DATUMDEPTH, 4900.0f);
  EXPECT_EQ(s.DATUMGRAD, 0.35f);
  EXPECT_EQ(s.PWOC(1), 3000.0f);
  EXPECT_EQ(s.DWOC(1), 5000.0f);
  EXPECT_EQ(s.PGOC(1), 2900.0f);
  EXPECT_EQ(s.DGOC(1), 4800.0f);
  EXPECT_EQ(s.FatalErrorCount, 0);
  EXPECT_TRUE(f.lines.empty());  // the section prints nothing but messages
  EXPECT_EQ(f.remaining, "NEXT\n");
}

TEST(InitialConditions, OilDensityUsesTheBlocksBubblePointAtTheContactPressure) {
  InitFixture f({4856.0f, 4856.0f});
  ReservoirState& s = *f.state;
  // BO rises from 1.0 at 0 psi to 1.5 at 5000 psi; no solution gas.
  s.BO(1, 2) = 1.5f;
  s.RSO(1, 1) = s.RSO(1, 2) = 0.0f;
  s.RHOSCO(1) = 50.0f;
  s.BSLOPE(1) = -0.0001f;
  s.PBOT(1, 1, 1) = 3000.0f;  // saturated at the WOC pressure: BO = 1.3
  s.PBOT(2, 1, 1) = 2000.0f;  // undersaturated: BO = 1.2 + 1000 * (-0.0001) = 1.1
  f.Read("IC\n0 0 0. 0.\n3000. 5000. 2000. 4000.\n0.8 0.2 0.\n");
  EXPECT_EQ(s.P(1, 1, 1), Hydrostatic(3000.0f, 4856.0f, 5000.0f, 50.0f / 1.3f));
  EXPECT_EQ(s.P(2, 1, 1), Hydrostatic(3000.0f, 4856.0f, 5000.0f, 50.0f / 1.1f));
  EXPECT_NEAR(s.P(1, 1, 1), 3000.0f - 50.0f / 1.3f, 0.001f);
  EXPECT_NEAR(s.P(2, 1, 1), 3000.0f - 50.0f / 1.1f, 0.001f);
}

TEST(InitialConditions, SaturationsFromContacts) {
  InitFixture f({4656.0f, 4800.0f, 4900.0f, 5000.0f, 5144.0f});
  f.Read("IC\n0 0 0. 0.\n3000. 5000. 2900. 4800.\n0.8 0.2 0.7\n");
  const ReservoirState& s = *f.state;
  struct Expected {
    float so, sw, sg;
  };
  const Expected expected[] = {
      {0.0f, 0.15f, 1.0f - 0.0f - 0.15f},  // gas cap: irreducible water
      {0.8f, 0.2f, 0.0f},                  // on the GOC: oil zone
      {0.8f, 0.2f, 0.0f},
      {0.8f, 0.2f, 0.0f},                  // on the WOC: oil zone
      {0.0f, 1.0f, 0.0f},                  // water zone
  };
  for (int32_t i = 1; i <= 5; ++i) {
    const Expected& e = expected[i - 1];
    EXPECT_EQ(s.SO(i, 1, 1), e.so) << i;
    EXPECT_EQ(s.SW(i, 1, 1), e.sw) << i;
    EXPECT_EQ(s.SG(i, 1, 1), e.sg) << i;
    EXPECT_EQ(s.SOOLD(i, 1, 1), e.so) << i;
    EXPECT_EQ(s.SWOLD(i, 1, 1), e.sw) << i;
    EXPECT_EQ(s.SGOLD(i, 1, 1), e.sg) << i;
  }
  // The gas saturation read is replaced by what the other two leave.
  EXPECT_EQ(s.SOI, 0.8f);
  EXPECT_EQ(s.SWI, 0.2f);
  EXPECT_EQ(s.SGI, (1.0f - 0.8f) - 0.2f);
  EXPECT_EQ(s.FatalErrorCount, 0);
}

TEST(InitialConditions, SaturationSumErrorPrintsTheValuesLine) {
  InitFixture f({4900.0f});
  f.Read("IC\n0 0 0. 0.\n3000. 5000. 2900. 4800.\n0.85 0.2 0.\n");
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.SG(1, 1, 1), 0.0f);  // 1 - 0.85 - 0.2 < 0 is set to 0
  const std::vector<std::string> expected = {
      " ",
      "      SO=  0.850000 SW=  0.200000 SG=  0.000000",
      " ",
      Message("INIT SAT SUM ERROR AT GRID BLOCK IJK =     1    1    1 SUMSAT =    1.05000"),
  };
  EXPECT_EQ(f.lines, expected);
  EXPECT_EQ(s.FatalErrorCount, 1);
}

TEST(InitialConditions, PressuresReadBlockByBlockLeaveContactsAtZero) {
  // PINITOPTION 1 with SATINITOPTION 0: nothing reads the contact depths, so
  // every block of positive depth is below the water-oil contact.
  InitFixture f({4656.0f, 4900.0f}, 2);
  f.Read("IC\n1 0 0. 0.\n2000. 2100.\n2200. 2300.\n0.8 0.2 0.\nNEXT\n");
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.P(1, 1, 1), 2000.0f);
  EXPECT_EQ(s.P(2, 1, 1), 2100.0f);
  EXPECT_EQ(s.P(1, 1, 2), 2200.0f);
  EXPECT_EQ(s.POLD(2, 1, 2), 2300.0f);
  for (int32_t k = 1; k <= 2; ++k) {
    for (int32_t i = 1; i <= 2; ++i) {
      EXPECT_EQ(s.SO(i, 1, k), 0.0f);
      EXPECT_EQ(s.SW(i, 1, k), 1.0f);
      EXPECT_EQ(s.SG(i, 1, k), 0.0f);
    }
  }
  EXPECT_EQ(s.FatalErrorCount, 0);
  EXPECT_EQ(f.remaining, "NEXT\n");
}

TEST(InitialConditions, SaturationsReadBlockByBlock) {
  InitFixture f({4900.0f, 4900.0f, 4900.0f});
  // SO records then SW records; SG = 1 - (SO + SW), 0 when negative.
  f.Read("IC\n1 1 0. 0.\n3000. 3000. 3000.\n0.5 0.7 0.25\n0.3 0.4 0.25\nNEXT\n");
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.SG(1, 1, 1), 1.0f - (0.5f + 0.3f));
  EXPECT_EQ(s.SG(2, 1, 1), 0.0f);
  EXPECT_EQ(s.SG(3, 1, 1), 0.5f);
  EXPECT_EQ(s.SGOLD(1, 1, 1), s.SG(1, 1, 1));
  EXPECT_EQ(s.SOOLD(2, 1, 1), 0.7f);
  EXPECT_EQ(s.SWOLD(3, 1, 1), 0.25f);
  // Block 2: SO + SW = 1.1 shows as a saturation-sum error only.
  EXPECT_EQ(f.Messages(), std::vector<std::string>{
                              "INIT SAT SUM ERROR AT GRID BLOCK IJK =     2    1    1 SUMSAT =    1.10000"});
  EXPECT_EQ(s.FatalErrorCount, 1);
  EXPECT_EQ(f.remaining, "NEXT\n");
}

TEST(InitialConditions, EveryFailingValueOfABlockGivesItsOwnMessage) {
  InitFixture f({4900.0f, 4900.0f});
  f.Read("IC\n1 1 0. 0.\n-5. 3000.\n1.2 0.5\n-0.1 0.5\n");
  EXPECT_EQ(f.Messages(), (std::vector<std::string>{
                              "INIT P ERROR AT GRID BLOCK IJK =     1    1    1",
                              "INIT SO ERROR AT GRID BLOCK IJK =     1    1    1",
                              "INIT SW ERROR AT GRID BLOCK IJK =     1    1    1",
                              "INIT SAT SUM ERROR AT GRID BLOCK IJK =     1    1    1 SUMSAT =    1.10000",
                          }));
  EXPECT_EQ(f.state->FatalErrorCount, 4);
  // The values line precedes the sum message.
  ASSERT_GE(f.lines.size(), 3u);
  EXPECT_EQ(f.lines[f.lines.size() - 3], "      SO=  1.200000 SW= -0.100000 SG=  0.000000");
}

TEST(InitialConditions, BlocksWithoutPoreVolumeEndEmptyAndUnchecked) {
  InitFixture f({4900.0f, 4900.0f});
  f.state->PV(1, 1, 1) = 0.0f;
  f.Read("IC\n1 1 0. 0.\n-5. 3000.\n1.5 0.5\n0.5 0.5\n");
  const ReservoirState& s = *f.state;
  EXPECT_EQ(s.P(1, 1, 1), 0.0f);
  EXPECT_EQ(s.POLD(1, 1, 1), 0.0f);
  EXPECT_EQ(s.SO(1, 1, 1), 0.0f);
  EXPECT_EQ(s.SW(1, 1, 1), 0.0f);
  EXPECT_EQ(s.SG(1, 1, 1), 0.0f);
  EXPECT_EQ(s.SOOLD(1, 1, 1), 0.0f);
  EXPECT_EQ(s.SWOLD(1, 1, 1), 0.0f);
  EXPECT_EQ(s.SGOLD(1, 1, 1), 0.0f);
  EXPECT_EQ(s.P(2, 1, 1), 3000.0f);
  EXPECT_EQ(s.FatalErrorCount, 0);
  EXPECT_TRUE(f.lines.empty());
}

TEST(InitialConditions, EachRockRegionUsesItsOwnContactsAndSaturations) {
  InitFixture f({4900.0f, 4900.0f});
  ReservoirState& s = *f.state;
  s.NROCK = 2;
  s.IROCK(2, 1, 1) = 2;
  s.SWR(2) = 0.3f;
  // Region 1: 4900 ft is in the oil zone; region 2: above its GOC at 4950 ft.
  f.Read("IC\n0 0 0. 0.\n3000. 5000. 2900. 4800.\n3100. 5100. 2950. 4950.\n0.8 0.2 0.\n0.7 0.25 0.\n");
  EXPECT_EQ(s.P(1, 1, 1), Hydrostatic(3000.0f, 4900.0f, 5000.0f, 50.0f));
  EXPECT_EQ(s.P(2, 1, 1), Hydrostatic(2950.0f, 4900.0f, 4950.0f, 10.0f));
  EXPECT_EQ(s.DWOC(2), 5100.0f);
  EXPECT_EQ(s.SO(1, 1, 1), 0.8f);
  EXPECT_EQ(s.SO(2, 1, 1), 0.0f);
  EXPECT_EQ(s.SW(2, 1, 1), 0.3f);
  EXPECT_EQ(s.SG(2, 1, 1), 1.0f - 0.0f - 0.3f);
  // The single-value zone saturations hold the last region's record.
  EXPECT_EQ(s.SOI, 0.7f);
  EXPECT_EQ(s.SWI, 0.25f);
  EXPECT_EQ(s.FatalErrorCount, 0);
}

TEST(InitialConditions, ResetsTheRunTotalsBeforeReading) {
  InitFixture f({4900.0f});
  ReservoirState& s = *f.state;
  s.CumOil = s.CumWater = s.CumGas = 1.0f;
  s.CumWaterInjected = s.CumGasInjected = 2.0f;
  s.CumOilBalance = s.CumWaterBalance = s.CumGasBalance = 3.0f;
  f.Read("IC\n1 1 0. 0.\n3000.\n0.8\n0.2\n");
  EXPECT_EQ(s.CumOil, 0.0f);
  EXPECT_EQ(s.CumWater, 0.0f);
  EXPECT_EQ(s.CumGas, 0.0f);
  EXPECT_EQ(s.CumWaterInjected, 0.0f);
  EXPECT_EQ(s.CumGasInjected, 0.0f);
  EXPECT_EQ(s.CumOilBalance, 0.0f);
  EXPECT_EQ(s.CumWaterBalance, 0.0f);
  EXPECT_EQ(s.CumGasBalance, 0.0f);
}

TEST(InitialConditions, ZeroFormationVolumeFactorAtTheContactIsRefused) {
  // A gas cap whose gas table gives BG = 0 has no density to hang the column from.
  InitFixture f({4656.0f, 4900.0f});
  ReservoirState& s = *f.state;
  s.BG(1, 1) = s.BG(1, 2) = 0.0f;
  f.Read("IC\n0 0 0. 0.\n3000. 5000. 2900. 4800.\n0.8 0.2 0.\n");
  EXPECT_EQ(f.Messages(), std::vector<std::string>{"INIT FVF ERROR AT GRID BLOCK IJK =     1    1    1"});
  EXPECT_EQ(s.FatalErrorCount, 1);
  EXPECT_EQ(s.P(1, 1, 1), 0.0f);
  EXPECT_EQ(s.P(2, 1, 1), Hydrostatic(3000.0f, 4900.0f, 5000.0f, 50.0f));
}

TEST(InitialConditions, RefusedRegionNumbersStayInsideTheArrays) {
  // The table section has refused these (a fatal error there); the section
  // still reads every record in step and writes nothing outside the arrays.
  InitFixture f({4900.0f, 4900.0f});
  ReservoirState& s = *f.state;
  s.NROCK = MaxRockRegions + 1;
  s.IPVT(2, 1, 1) = MaxPvtRegions + 2;
  std::string deck = "IC\n0 0 0. 0.\n";
  for (int32_t r = 0; r <= MaxRockRegions; ++r) deck += "3000. 5000. 2900. 4800.\n";
  for (int32_t r = 0; r <= MaxRockRegions; ++r) deck += "0.8 0.2 0.\n";
  f.Read(deck + "NEXT\n");
  EXPECT_EQ(f.remaining, "NEXT\n");
  EXPECT_EQ(s.P(1, 1, 1), Hydrostatic(3000.0f, 4900.0f, 5000.0f, 50.0f));
  EXPECT_EQ(s.P(2, 1, 1), 0.0f);  // no PVT table to take densities from
  EXPECT_EQ(s.SO(2, 1, 1), 0.8f);
}

}  // namespace
}  // namespace quarling
