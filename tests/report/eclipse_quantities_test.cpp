// The quantities the result files add to the listing's: unique summary well
// names, water cuts and gas/oil ratios, and the initial average pressure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report/eclipse_quantities.h"
#include "state/state.h"

namespace quarling {
namespace {

void SetName(ReservoirState& s, int32_t slot, const char* name) {
  std::memset(s.WELLNAME[slot - 1].text, ' ', WellNameLength);
  std::memcpy(s.WELLNAME[slot - 1].text, name, std::strlen(name));
  s.WELLNAME[slot - 1].text[WellNameLength] = '\0';
}

TEST(SummaryWellNames, TheDeckNameOrWAndTheNumberGivenOnceAndKept) {
  auto s = NewReservoirState();
  struct Case {
    int32_t slot;
    const char* deck;
    const char* summary;
  };
  // In the order the wells are first seen.
  const Case cases[] = {
      {1, "PROD", "PROD"},
      {2, "PROD", "W2"},   // repeated
      {3, "", "W3"},       // blank
      {4, "W3", "W4"},     // a deck name already given to another well
      {5, "  A", "A"},     // leading blanks are not part of the name
      {8, "W7", "W7"},
      {7, "", "W7_2"},     // W7 is taken by the well seen before it
      {12, "INJ12", "INJ12"},
  };
  SummaryWellNames names;
  for (const Case& c : cases) SetName(*s, c.slot, c.deck);
  for (const Case& c : cases) EXPECT_EQ(names.Name(*s, c.slot), c.summary) << c.slot;
  // A well keeps its name, whatever its deck name becomes.
  SetName(*s, 1, "OTHER");
  EXPECT_EQ(names.Name(*s, 1), "PROD");
  EXPECT_EQ(names.Given(2), "W2");
  EXPECT_EQ(names.Given(6), "");
  EXPECT_EQ(names.Name(*s, 0), "");
  EXPECT_EQ(names.Name(*s, MaxWells + 1), "");
}

TEST(ResultQuantities, WaterCutAndGasOilRatioOnlyWhereTheLiquidIsProduced) {
  EXPECT_EQ(WaterCut(300.0f, 100.0f), 0.25f);
  EXPECT_EQ(WaterCut(0.0f, 50.0f), 1.0f);
  EXPECT_EQ(WaterCut(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(WaterCut(0.0f, -450.0f), 0.0f);  // an injector
  EXPECT_EQ(GasOilRatio(200.0f, 150.0f), 0.75f);
  EXPECT_EQ(GasOilRatio(0.0f, 150.0f), 0.0f);
  EXPECT_EQ(GasOilRatio(-1.0f, 150.0f), 0.0f);
}

TEST(ResultQuantities, PoreVolumeAveragePressureOfTheState) {
  auto s = NewReservoirState();
  EXPECT_EQ(PoreVolumeAveragePressure(*s), 0.0f);  // no grid yet
  s->NX = 2;
  s->NY = 1;
  s->NZ = 1;
  EXPECT_EQ(PoreVolumeAveragePressure(*s), 0.0f);  // no pore volume
  s->P(1, 1, 1) = 3000.0f;
  s->P(2, 1, 1) = 2000.0f;
  s->PV(1, 1, 1) = 300.0f;
  s->PV(2, 1, 1) = 100.0f;
  EXPECT_EQ(PoreVolumeAveragePressure(*s), 2750.0f);
}

}  // namespace
}  // namespace quarling
