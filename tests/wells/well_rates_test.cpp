// Well rates and producing limits on a small hand-built state.
//
// Fixture: a 2 x 1 x 2 grid, every block at P = POLD = 2000 psia below its
// bubble point (5000), SO 0.8, SW 0.2, SG 0. Straight-line relative
// permeabilities (kr = saturation), MUO 2, MUW 0.5, MUG 0.02 cp, BO 1.2, BW 1,
// BG 0.001 ft3/SCF, RSO and RSW 0, gas pseudo-pressure 1e5 * p. So MOBO = MOBW
// = 0.4 and MOBG = 0 in every block unless a test changes the saturations.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "deck/listing.h"
#include "state/state.h"
#include "support/tables.h"
#include "support/text.h"
#include "wells/well_rates.h"

namespace quarling {
namespace {

constexpr float kBbl = 5.615f;

using testing::SetColumn;

class WellRatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReservoirState& s = *state;
    s.NX = 2;
    s.NY = 1;
    s.NZ = 2;
    for (int32_t r = 1; r <= 2; ++r) testing::SetStraightLineRock(s, r);
    testing::SetTwoEntryPvt(s, 1, {.bo = {1.2f, 1.2f}, .rso = {0.0f, 0.0f}, .muo = {2.0f, 2.0f},
                                   .bw = {1.0f, 1.0f}, .rsw = {0.0f, 0.0f}, .muw = {0.5f, 0.5f},
                                   .bg = {0.001f, 0.001f}, .mug = {0.02f, 0.02f},
                                   .psp = {0.0f, 5.0e8f}});
    s.P.Fill(2000.0f);
    s.POLD.Fill(2000.0f);
    s.PBOT.Fill(5000.0f);
    s.SO.Fill(0.8f);
    s.SW.Fill(0.2f);
    s.SG.Fill(0.0f);
    s.GORMAX = 1.0e9f;
    s.WORMAX = 1.0e6f;
    s.ETI = 30.0f;
  }

  // A fresh state and listing for the next case of a table.
  void Reset() {
    state = NewReservoirState();
    out.str("");
    SetUp();
  }

  void SetRso(float rso) { SetColumn(state->RSO, 1, {rso, rso}); }

  void SetSaturations(int32_t k, float so, float sw, float sg) {
    state->SO(1, 1, k) = so;
    state->SW(1, 1, k) = sw;
    state->SG(1, 1, k) = sg;
  }

  // Well n at column (i, 1) in layers top.., with its own number.
  void AddWell(int32_t n, int32_t kind, int32_t top, std::initializer_list<float> pid,
               std::initializer_list<float> bhfp, int32_t i = 1) {
    ReservoirState& s = *state;
    s.WELLNUM(n) = n;
    s.WELLI(n) = i;
    s.WELLJ(n) = 1;
    s.TOPLAYER(n) = top;
    s.NUMLAYERS(n) = static_cast<int32_t>(pid.size());
    s.WELLKIND(n) = kind;
    int32_t k = top;
    for (float v : pid) s.PID(n, k++) = v;
    k = top;
    for (float v : bhfp) s.BHFP(n, k++) = v;
    if (n > s.NWELLMAX) s.NWELLMAX = n;
  }

  std::vector<std::string> Compute() {
    Listing listing(out);
    ComputeWellRates(listing, *state);
    return testing::SplitLines(out.str());
  }

  float Qo(int32_t w, int32_t k) const { return state->QOLAYER(w, k); }
  float Qw(int32_t w, int32_t k) const { return state->QWLAYER(w, k); }
  float Qg(int32_t w, int32_t k) const { return state->QGLAYER(w, k); }

  std::unique_ptr<ReservoirState> state = NewReservoirState();
  std::ostringstream out;
};

std::string Rule() { return std::string(9, ' ') + std::string(110, '-'); }

std::vector<std::string> LimitMessage(const std::string& text) {
  return {" ", Rule(), std::string(9, ' ') + text, Rule()};
}

TEST_F(WellRatesTest, RateProducerSharesTheOilRateOverEqualLayers) {
  AddWell(1, 1, 1, {1.0f, 1.0f}, {0.0f, 0.0f});
  state->QOSPEC(1) = 500.0f;
  EXPECT_TRUE(Compute().empty());
  for (int32_t k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(Qo(1, k), 250.0f * kBbl);
    // Water follows the oil in the ratio of the mobilities over the FVFs.
    EXPECT_FLOAT_EQ(Qw(1, k), 1.2f * Qo(1, k));
    EXPECT_EQ(Qg(1, k), 0.0f);
    EXPECT_FLOAT_EQ(state->MOBO(1, k), 0.4f);
    EXPECT_FLOAT_EQ(state->MOBW(1, k), 0.4f);
    // 550 STB/D of liquid through 5.615 * PID * (0.4/1.2 + 0.4): 750 psi drawdown.
    EXPECT_NEAR(state->BHFPCALC(1, k), 1250.0f, 1e-3f);
    EXPECT_EQ(state->QOBLOCK(1, 1, k), Qo(1, k));
    EXPECT_EQ(state->QWBLOCK(1, 1, k), Qw(1, k));
  }
}

TEST_F(WellRatesTest, WaterFieldWidensTheWeightingSoOilPlusWaterMeetTheOilTarget) {
  AddWell(1, 1, 1, {1.0f, 2.0f}, {0.0f, 0.0f});
  state->QOSPEC(1) = 500.0f;
  state->QWSPEC(1) = 100.0f;
  Compute();
  const float liquid = Qo(1, 1) + Qw(1, 1) + Qo(1, 2) + Qw(1, 2);
  EXPECT_NEAR(liquid, 500.0f * kBbl, 1e-3f * kBbl);
  EXPECT_NEAR(Qo(1, 2), 2.0f * Qo(1, 1), 1e-3f);
}

// The total rate is turned into an oil target with the mean BO; a layer
// without any mobile phase takes no share and has no flowing pressure.
TEST_F(WellRatesTest, TotalRateTargetAndALayerWithoutMobility) {
  AddWell(1, 1, 1, {1.0f, 1.0f}, {0.0f, 0.0f});
  SetSaturations(2, 0.0f, 0.0f, 0.0f);
  state->QTSPEC(1) = 600.0f;
  Compute();
  // Fo = Fw = 0.5 from layer 1: q = 600 / 1.2 * 0.5 = 250 STB/D, all from layer 1.
  EXPECT_NEAR(Qo(1, 1), 250.0f * kBbl, 1e-3f);
  EXPECT_NEAR(Qo(1, 1) * 1.2f + Qw(1, 1), 600.0f * kBbl, 1e-2f);
  EXPECT_EQ(Qo(1, 2), 0.0f);
  EXPECT_EQ(Qw(1, 2), 0.0f);
  EXPECT_EQ(state->BHFPCALC(1, 2), 0.0f);
  EXPECT_TRUE(std::isfinite(state->BHFPCALC(1, 1)));
}

struct InjectorCase {
  const char* label;
  int32_t kind;
  float qo, qw, qg;
  int phase;  // 0 oil, 1 water, 2 gas
  float per_unit;
};

// Injection is shared by PID times total mobility, without FVFs.
TEST_F(WellRatesTest, RateInjectorsShareByPidTimesTotalMobility) {
  const std::vector<InjectorCase> cases = {
      {"oil injector", 1, -200.0f, 0.0f, 0.0f, 0, -200.0f * kBbl},
      {"water injector", 2, 0.0f, -400.0f, 0.0f, 1, -400.0f * kBbl},
      {"gas injector", 3, 0.0f, 0.0f, -1000.0f, 2, -1000.0f * 1000.0f},
  };
  for (const InjectorCase& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    AddWell(1, c.kind, 1, {1.0f, 3.0f}, {0.0f, 0.0f});
    state->QOSPEC(1) = c.qo;
    state->QWSPEC(1) = c.qw;
    state->QGSPEC(1) = c.qg;
    Compute();
    const float* rates[3] = {&state->QOLAYER(1, 1), &state->QWLAYER(1, 1), &state->QGLAYER(1, 1)};
    const float* rates2[3] = {&state->QOLAYER(1, 2), &state->QWLAYER(1, 2),
                              &state->QGLAYER(1, 2)};
    for (int ph = 0; ph < 3; ++ph) {
      if (ph == c.phase) {
        EXPECT_FLOAT_EQ(*rates[ph], 0.25f * c.per_unit);
        EXPECT_FLOAT_EQ(*rates2[ph], 0.75f * c.per_unit);
      } else {
        EXPECT_EQ(*rates[ph], 0.0f);
        EXPECT_EQ(*rates2[ph], 0.0f);
      }
    }
  }
}

TEST_F(WellRatesTest, ExplicitProducerHasNoBackflow) {
  AddWell(1, -1, 1, {1.0f, 1.0f}, {1500.0f, 2500.0f});
  SetRso(100.0f);
  Compute();
  EXPECT_FLOAT_EQ(Qo(1, 1), 500.0f * 0.4f * kBbl / 1.2f);
  EXPECT_FLOAT_EQ(Qw(1, 1), 500.0f * 0.4f * kBbl);
  EXPECT_FLOAT_EQ(Qg(1, 1), 100.0f * Qo(1, 1));
  EXPECT_EQ(Qo(1, 2), 0.0f);
  EXPECT_EQ(Qw(1, 2), 0.0f);
  EXPECT_EQ(Qg(1, 2), 0.0f);
  // The flowing pressure recovers the specified one where the layer flows.
  EXPECT_NEAR(state->BHFPCALC(1, 1), 1500.0f, 1e-2f);
  EXPECT_FLOAT_EQ(state->BHFPCALC(1, 2), 2000.0f);
}

TEST_F(WellRatesTest, ExplicitInjectorsRespectTheirLargestRate) {
  AddWell(1, -2, 1, {1.0f}, {2500.0f});
  AddWell(2, -3, 2, {1.0f}, {1500.0f});  // BHFP below the block: no injection
  state->QWSPEC(1) = -100.0f;
  Compute();
  // Uncapped: 0.8 * -500 * 5.615 = -400 B/D, capped at -100.
  EXPECT_FLOAT_EQ(Qw(1, 1), -100.0f * kBbl);
  EXPECT_EQ(Qg(2, 2), 0.0f);
}

TEST_F(WellRatesTest, MinimumOilRateShutsTheWellForGood) {
  AddWell(1, -1, 1, {0.48f}, {1500.0f});  // 500 * 0.48 * 0.4 / 1.2 = 80 STB/D
  state->QOSPEC(1) = 100.0f;
  const std::vector<std::string> expected = LimitMessage(
      "MINIMUM OIL RATE NOT ACHIEVED BY WELL #  1, AREAL LOCATION  1,  1 AFTER     30.00 DAYS "
      "OF ELAPSED TIME.");
  EXPECT_EQ(Compute(), expected);
  EXPECT_EQ(state->PID(1, 1), 0.0f);
  EXPECT_EQ(Qo(1, 1), 0.0f);
  EXPECT_EQ(Qw(1, 1), 0.0f);
  EXPECT_EQ(state->QOBLOCK(1, 1, 1), 0.0f);
  EXPECT_EQ(state->BHFPCALC(1, 1), 0.0f);

  out.str("");
  EXPECT_TRUE(Compute().empty());
  EXPECT_EQ(Qo(1, 1), 0.0f);
  EXPECT_EQ(Qw(1, 1), 0.0f);
}

struct ScalingCase {
  const char* label;
  float qwspec, qtspec;
  float oil;  // STB/D after scaling
};

// Able to deliver 1000 STB/D of oil and 1200 B/D of water.
TEST_F(WellRatesTest, ExplicitProducerIsScaledToItsMaximumRates) {
  const std::vector<ScalingCase> cases = {
      {"maximum oil rate", 400.0f, 0.0f, 400.0f},
      {"maximum oil plus water", 0.0f, 660.0f, 300.0f},
      {"both", 500.0f, 550.0f, 250.0f},
      {"limits not reached", 2000.0f, 5000.0f, 1000.0f},
  };
  for (const ScalingCase& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    SetRso(100.0f);
    AddWell(1, -1, 1, {3.0f, 3.0f}, {1500.0f, 1500.0f});
    state->QWSPEC(1) = c.qwspec;
    state->QTSPEC(1) = c.qtspec;
    EXPECT_TRUE(Compute().empty());
    EXPECT_NEAR(Qo(1, 1) + Qo(1, 2), c.oil * kBbl, 1e-2f);
    for (int32_t k = 1; k <= 2; ++k) {
      EXPECT_NEAR(Qw(1, k), 1.2f * Qo(1, k), 1e-2f);
      EXPECT_FLOAT_EQ(Qg(1, k), 100.0f * Qo(1, k));
    }
  }
}

TEST_F(WellRatesTest, GorLimitShutsTheWorstLayer) {
  SetRso(800.0f / kBbl);  // solution GOR 800 SCF/STB
  SetSaturations(2, 0.7f, 0.2f, 0.1f);  // free gas: a far higher GOR
  state->GORMAX = 1000.0f;
  AddWell(1, -1, 1, {1.0f, 1.0f}, {1500.0f, 1500.0f});
  const std::vector<std::string> expected = LimitMessage(
      "GOR LIMIT EXCEEDED BY LAYER K =  2, WELL #  1, AREAL LOCATION  1,  1 AFTER     30.00 "
      "DAYS OF ELAPSED TIME.");
  EXPECT_EQ(Compute(), expected);
  EXPECT_EQ(state->PID(1, 2), 0.0f);
  EXPECT_EQ(Qo(1, 2), 0.0f);
  EXPECT_EQ(Qg(1, 2), 0.0f);
  EXPECT_FLOAT_EQ(state->PID(1, 1), 1.0f);
  EXPECT_GT(Qo(1, 1), 0.0f);
  EXPECT_EQ(state->QGBLOCK(1, 1, 2), 0.0f);
}

TEST_F(WellRatesTest, EqualGorsShutTheUpperLayerFirstThenTheNext) {
  SetRso(1500.0f / kBbl);
  state->GORMAX = 1000.0f;
  AddWell(1, -1, 1, {1.0f, 1.0f}, {1500.0f, 1500.0f});
  std::vector<std::string> expected = LimitMessage(
      "GOR LIMIT EXCEEDED BY LAYER K =  1, WELL #  1, AREAL LOCATION  1,  1 AFTER     30.00 "
      "DAYS OF ELAPSED TIME.");
  const std::vector<std::string> second = LimitMessage(
      "GOR LIMIT EXCEEDED BY LAYER K =  2, WELL #  1, AREAL LOCATION  1,  1 AFTER     30.00 "
      "DAYS OF ELAPSED TIME.");
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(Compute(), expected);
  EXPECT_EQ(state->PID(1, 1), 0.0f);
  EXPECT_EQ(state->PID(1, 2), 0.0f);
}

// Layer WORs 1.6, 1.6, 1.2 above a limit of 0.5: the lower of the two tied
// layers goes first, then the upper one, then the last.
TEST_F(WellRatesTest, EqualWorsShutTheLowerTiedLayerFirst) {
  state->NZ = 3;
  state->WORMAX = 0.5f;
  SetSaturations(1, 0.6f, 0.2f, 0.2f);
  SetSaturations(2, 0.6f, 0.2f, 0.2f);
  AddWell(1, -1, 1, {1.0f, 1.0f, 1.0f}, {1500.0f, 1500.0f, 1500.0f});
  const std::vector<std::string> lines = Compute();
  ASSERT_EQ(lines.size(), 12u);
  for (int m = 0; m < 3; ++m) {
    const int layer[3] = {2, 1, 3};
    EXPECT_EQ(lines[4 * m + 2],
              std::string(9, ' ') + "WOR LIMIT EXCEEDED BY LAYER K =  " + std::to_string(layer[m]) +
                  ", WELL #  1, AREAL LOCATION  1,  1 AFTER     30.00 DAYS OF ELAPSED TIME.");
  }
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(state->PID(1, k), 0.0f);
}

// With field maxima of 0 every slot writes the line and takes the largest
// maximum of its layers' rock regions; a slot never located gets 0.
TEST_F(WellRatesTest, ZeroFieldMaximaUseTheRockRegionMaxima) {
  ReservoirState& s = *state;
  s.GORMAX = 0.0f;
  s.WORMAX = 0.0f;
  s.GORMAXREGION(1) = 500.0f;
  s.GORMAXREGION(2) = 900.0f;
  s.WORMAXREGION(1) = 2.0f;
  s.WORMAXREGION(2) = 1.0f;
  s.IROCK(1, 1, 2) = 2;
  AddWell(1, 1, 1, {1.0f, 1.0f}, {0.0f, 0.0f});
  AddWell(3, 2, 1, {1.0f}, {0.0f}, 2);
  const std::vector<std::string> expected(3, " STARTING LOOP 2");
  EXPECT_EQ(Compute(), expected);
  EXPECT_FLOAT_EQ(s.GORLIMIT(1), 900.0f);
  EXPECT_FLOAT_EQ(s.WORLIMIT(1), 2.0f);
  EXPECT_FLOAT_EQ(s.GORLIMIT(3), 500.0f);
  EXPECT_EQ(s.GORLIMIT(2), 0.0f);
  EXPECT_EQ(s.LIMITCHECK(2), 1);
}

struct BackPressureCase {
  const char* label;
  float alit, blit, bhfp;
  double gas;  // well gas rate, SCF/D
};

// Pseudo-pressure drawdown 1e5 * (2000 - 1500) = 5e7 psi2/cp; two equal layers
// share the well's gas rate.
TEST_F(WellRatesTest, BackPressureGasWell) {
  const std::vector<BackPressureCase> cases = {
      {"linear, BLIT 0", 1.0e8f, 0.0f, 1500.0f, 5.0e5},
      {"quadratic", 1.0e7f, 1.0e7f, 1500.0f, (std::sqrt(2.1e15) - 1.0e7) * 1.0e6 / 2.0e7},
      {"no coefficients", 0.0f, 0.0f, 1500.0f, 0.0},
      {"flowing pressure above the block", 1.0e8f, 0.0f, 2500.0f, 0.0},
  };
  for (const BackPressureCase& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    for (int32_t k = 1; k <= 2; ++k) SetSaturations(k, 0.7f, 0.2f, 0.1f);
    AddWell(1, -4, 1, {1.0f, 1.0f}, {c.bhfp, c.bhfp});
    state->ALIT(1) = c.alit;
    state->BLIT(1) = c.blit;
    Compute();
    const float oil = c.bhfp < 2000.0f ? 500.0f * 0.35f * kBbl / 1.2f : 0.0f;
    for (int32_t k = 1; k <= 2; ++k) {
      EXPECT_FLOAT_EQ(Qo(1, k), oil);
      EXPECT_TRUE(std::isfinite(Qg(1, k)));
    }
    EXPECT_NEAR(Qg(1, 1) + Qg(1, 2), c.gas, 1e-5 * c.gas + 1e-3);
    EXPECT_FLOAT_EQ(Qg(1, 1), Qg(1, 2));
  }
}

// Implicit wells get mobilities only; per-layer rates are keyed by WELLNUM and
// every well in a block adds to the block sums.
TEST_F(WellRatesTest, ImplicitWellsKeysAndBlockSums) {
  ReservoirState& s = *state;
  AddWell(1, -11, 1, {1.0f, 1.0f}, {1500.0f, 1500.0f});
  AddWell(2, 1, 1, {1.0f}, {0.0f});
  s.WELLNUM(2) = 5;
  s.QOSPEC(2) = 100.0f;
  AddWell(3, 2, 1, {1.0f}, {0.0f});
  s.QWSPEC(3) = -50.0f;
  Compute();
  EXPECT_EQ(Qo(1, 1), 0.0f);
  EXPECT_EQ(s.BHFPCALC(1, 1), -1.0f);
  EXPECT_EQ(s.BHFPCALC(1, 2), -1.0f);
  EXPECT_FLOAT_EQ(s.MOBO(1, 2), 0.4f);
  EXPECT_FLOAT_EQ(Qo(5, 1), 100.0f * kBbl);
  EXPECT_EQ(Qo(2, 1), 0.0f);
  EXPECT_GT(s.BHFPCALC(2, 1), 0.0f);  // flowing pressures stay under the slot
  EXPECT_FLOAT_EQ(Qw(3, 1), -50.0f * kBbl);
  EXPECT_EQ(s.QOBLOCK(1, 1, 1), Qo(5, 1));
  EXPECT_EQ(s.QWBLOCK(1, 1, 1), Qw(5, 1) + Qw(3, 1));
  EXPECT_EQ(s.QOBLOCK(1, 1, 2), 0.0f);
}

}  // namespace
}  // namespace quarling
