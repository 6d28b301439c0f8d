// Implicit pressure-specified wells on a small hand-built state.
//
// Fixture: a 2 x 1 x 2 grid at the old pressure POLD = 2000 psia, below the
// bubble point (5000). Straight-line relative permeabilities; SO 0.68, SW 0.3,
// SG 0.02 with MUO 2, MUW 0.5, MUG 0.02 cp give MOBO 0.34, MOBW 0.6, MOBG 1.
// Oil: BO 1 + 1e-4 p, RSO 0.02 p ft3/ft3; water: BW 1, RSW 0.001 p; gas BG
// 0.001 ft3/SCF. So at 2000 psia BO 1.2, RSO 40, RSW 2; at 2500 RSO 50, RSW 2.5.
// ComputeWellRates runs first, as in the time step, for the mobilities; the
// tests then move P to the "solved" pressures.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>

#include "deck/listing.h"
#include "state/state.h"
#include "support/tables.h"
#include "wells/implicit_wells.h"
#include "wells/well_rates.h"

namespace quarling {
namespace {

constexpr float kBbl = 5.615f;
constexpr float kMobo = 0.34f, kMobw = 0.6f, kMobg = 1.0f;


class ImplicitWellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReservoirState& s = *state;
    s.NX = 2;
    s.NY = 1;
    s.NZ = 2;
    testing::SetStraightLineRock(s, 1);
    testing::SetTwoEntryPvt(s, 1, {.bo = {1.0f, 1.5f}, .rso = {0.0f, 100.0f}, .muo = {2.0f, 2.0f},
                                   .bw = {1.0f, 1.0f}, .rsw = {0.0f, 5.0f}, .muw = {0.5f, 0.5f},
                                   .bg = {0.001f, 0.001f}, .mug = {0.02f, 0.02f}});
    s.P.Fill(2000.0f);
    s.POLD.Fill(2000.0f);
    s.PBOT.Fill(5000.0f);
    s.SO.Fill(0.68f);
    s.SW.Fill(0.3f);
    s.SG.Fill(0.02f);
    // The formation volume factors of the old time level, kept apart from the
    // table values so that a rate taken with the wrong ones shows.
    s.BOBLOCK.Fill(1.22f);
    s.BWBLOCK.Fill(0.98f);
    s.BGBLOCK.Fill(0.002f);
    s.GORMAX = 1.0e9f;
    s.WORMAX = 1.0e6f;
    // An assembled system to add to.
    s.E.Fill(-7.0f);
    s.B.Fill(3.0f);
  }

  void Reset() {
    state = NewReservoirState();
    SetUp();
  }

  // Well slot n at column (i, 1), layers top.., with rate key `key`.
  void AddWell(int32_t n, int32_t kind, int32_t top, std::initializer_list<float> pid,
               std::initializer_list<float> bhfp, int32_t i = 1, int32_t key = 0) {
    ReservoirState& s = *state;
    s.WELLNUM(n) = key != 0 ? key : n;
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

  void WellRates() {
    std::ostringstream out;
    Listing listing(out);
    ComputeWellRates(listing, *state);
  }

  std::unique_ptr<ReservoirState> state = NewReservoirState();
};

// c of the fixture's layers at POLD = 2000 (BW 1, RSW 2, BG 0.001): the
// withdrawal the layer's rates give, as the pressure equation weighs it. A
// producer or gas injector weighs the total mobility (a producer's oil and
// water carry their dissolved gas); injected water weighs BW - BG * RSW.
float Coefficient(int32_t kind, float pid) {
  const float mt = kMobo + kMobw + kMobg;
  const float weight = kind == -12 ? (1.0f - 0.001f * 2.0f) / 1.0f : 1.0f;
  return kBbl * pid * mt * weight;
}

// Each implicit code adds its term with the properties at the old pressure
// (P has already moved); a shut layer (PID 0) adds nothing.
TEST_F(ImplicitWellsTest, EveryImplicitCodeAddsItsWithdrawalTerm) {
  for (int32_t kind : {-11, -12, -13}) {
    SCOPED_TRACE(kind);
    Reset();
    AddWell(1, kind, 1, {2.0f, 0.0f}, {1500.0f, 1800.0f});
    WellRates();
    EXPECT_FLOAT_EQ(state->MOBO(1, 1), kMobo);
    EXPECT_FLOAT_EQ(state->MOBW(1, 1), kMobw);
    EXPECT_FLOAT_EQ(state->MOBG(1, 1), kMobg);
    state->P.Fill(2500.0f);
    AddImplicitWellTerms(*state, state->NWELLMAX);
    const float c = Coefficient(kind, 2.0f);
    EXPECT_FLOAT_EQ(state->E(1, 1, 1), -7.0f - c);
    EXPECT_FLOAT_EQ(state->B(1, 1, 1), 3.0f - c * 1500.0f);
    EXPECT_EQ(state->E(1, 1, 2), -7.0f);
    EXPECT_EQ(state->B(1, 1, 2), 3.0f);
    EXPECT_EQ(state->E(2, 1, 1), -7.0f);
    EXPECT_EQ(state->B(2, 1, 1), 3.0f);
  }
}

// The acceptance case of the producer: a layer whose BHFP equals the solved
// block pressure gets nothing; the other layer produces oil, water and gas
// with the old-level FVFs and the step-averaged solution ratios.
TEST_F(ImplicitWellsTest, ProducerRatesFromTheNewPressure) {
  AddWell(1, -11, 1, {2.0f, 2.0f}, {2500.0f, 1500.0f});
  WellRates();
  state->P.Fill(2500.0f);
  state->QOBLOCK(1, 1, 2) = 10.0f;  // another well's rate in the same block stays
  ComputeImplicitWellRates(*state, state->NWELLMAX);
  ReservoirState& s = *state;
  EXPECT_EQ(s.QOLAYER(1, 1), 0.0f);
  EXPECT_EQ(s.QWLAYER(1, 1), 0.0f);
  EXPECT_EQ(s.QGLAYER(1, 1), 0.0f);
  EXPECT_EQ(s.QOBLOCK(1, 1, 1), 0.0f);
  EXPECT_EQ(s.QGBLOCK(1, 1, 1), 0.0f);

  const float d = 1000.0f * 2.0f * kBbl;
  const float qo = kMobo / 1.22f * d;
  const float qw = kMobw / 0.98f * d;
  EXPECT_FLOAT_EQ(s.QOLAYER(1, 2), qo);
  EXPECT_FLOAT_EQ(s.QWLAYER(1, 2), qw);
  // RSO 40 -> 50 and RSW 2 -> 2.5 over the step.
  EXPECT_FLOAT_EQ(s.QGLAYER(1, 2), kMobg / 0.002f * d + qo * 45.0f + qw * 2.25f);
  EXPECT_FLOAT_EQ(s.QOBLOCK(1, 1, 2), 10.0f + qo);
  EXPECT_FLOAT_EQ(s.QWBLOCK(1, 1, 2), qw);
  EXPECT_FLOAT_EQ(s.QGBLOCK(1, 1, 2), s.QGLAYER(1, 2));
  EXPECT_EQ(s.BHFPCALC(1, 2), -1.0f);  // implicit layers keep no flowing pressure
}

// Injectors take the whole mobility into their one phase. The water case is
// the acceptance figure: 500 psi above the block gives
// QWLAYER = -(MT / BWBLOCK) 500 PID 5.615 and no oil or gas.
TEST_F(ImplicitWellsTest, InjectorsPutTheTotalMobilityIntoTheirPhase) {
  const float mt = kMobo + kMobw + kMobg;
  {
    SCOPED_TRACE("water");
    AddWell(1, -12, 1, {3.0f}, {2600.0f});
    WellRates();
    state->P.Fill(2100.0f);
    ComputeImplicitWellRates(*state, state->NWELLMAX);
    EXPECT_FLOAT_EQ(state->QWLAYER(1, 1), -(mt / 0.98f) * 500.0f * 3.0f * kBbl);
    EXPECT_EQ(state->QOLAYER(1, 1), 0.0f);
    EXPECT_EQ(state->QGLAYER(1, 1), 0.0f);
    EXPECT_EQ(state->QWBLOCK(1, 1, 1), state->QWLAYER(1, 1));
    EXPECT_EQ(state->QOBLOCK(1, 1, 1), 0.0f);
    EXPECT_EQ(state->QGBLOCK(1, 1, 1), 0.0f);
  }
  Reset();
  {
    SCOPED_TRACE("gas");
    AddWell(1, -13, 1, {3.0f}, {2600.0f});
    WellRates();
    state->P.Fill(2100.0f);
    ComputeImplicitWellRates(*state, state->NWELLMAX);
    EXPECT_FLOAT_EQ(state->QGLAYER(1, 1), (mt / 0.002f) * -500.0f * 3.0f * kBbl);
    EXPECT_EQ(state->QOLAYER(1, 1), 0.0f);
    EXPECT_EQ(state->QWLAYER(1, 1), 0.0f);
    EXPECT_EQ(state->QGBLOCK(1, 1, 1), state->QGLAYER(1, 1));
  }
}

// A producer whose BHFP lies above the solved pressure takes fluid back into
// the reservoir: every phase rate is negative, nothing clips it.
TEST_F(ImplicitWellsTest, ProducerBackflowGivesNegativeRates) {
  AddWell(1, -11, 1, {1.0f}, {2300.0f});
  WellRates();
  state->P.Fill(2200.0f);
  ComputeImplicitWellRates(*state, state->NWELLMAX);
  EXPECT_LT(state->QOLAYER(1, 1), 0.0f);
  EXPECT_LT(state->QWLAYER(1, 1), 0.0f);
  EXPECT_LT(state->QGLAYER(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(state->QOLAYER(1, 1), kMobo / 1.22f * (-100.0f * kBbl));
  EXPECT_EQ(state->QOBLOCK(1, 1, 1), state->QOLAYER(1, 1));
}

// The rates are stored under the well's WELLNUM, the mobilities and PID under
// its slot; a slot holding an implicit code but WELLNUM 0 is no active well
// and takes part in neither operation.
TEST_F(ImplicitWellsTest, RatesKeyedByWellNumberAndInactiveSlotsIgnored) {
  AddWell(2, -12, 1, {1.0f}, {2500.0f}, 2, 5);
  AddWell(3, -11, 1, {1.0f}, {1000.0f}, 1);
  state->WELLNUM(3) = 0;
  WellRates();
  AddImplicitWellTerms(*state, state->NWELLMAX);
  EXPECT_FLOAT_EQ(state->E(2, 1, 1), -7.0f - Coefficient(-12, 1.0f));
  EXPECT_EQ(state->E(1, 1, 1), -7.0f);
  EXPECT_EQ(state->B(1, 1, 1), 3.0f);
  ComputeImplicitWellRates(*state, state->NWELLMAX);
  EXPECT_FLOAT_EQ(state->QWLAYER(5, 1), -(kMobo + kMobw + kMobg) / 0.98f * 500.0f * kBbl);
  EXPECT_EQ(state->QWLAYER(2, 1), 0.0f);
  EXPECT_EQ(state->QWBLOCK(2, 1, 1), state->QWLAYER(5, 1));
  EXPECT_EQ(state->QOBLOCK(1, 1, 1), 0.0f);
  EXPECT_EQ(state->QWBLOCK(1, 1, 1), 0.0f);
}

// Rate-specified and explicit wells only: the pressure equation and the block
// rates that ComputeWellRates left are untouched.
TEST_F(ImplicitWellsTest, WithoutImplicitWellsNothingChanges) {
  AddWell(1, 1, 1, {1.0f, 1.0f}, {0.0f, 0.0f});
  state->QOSPEC(1) = 100.0f;
  AddWell(2, -1, 1, {1.0f}, {1000.0f}, 2);
  AddWell(3, -2, 2, {1.0f}, {3000.0f}, 2);
  AddWell(4, -4, 1, {1.0f}, {1000.0f}, 1);
  WellRates();
  const auto before = std::make_unique<ReservoirState>(*state);
  AddImplicitWellTerms(*state, state->NWELLMAX);
  state->P.Fill(1900.0f);
  ComputeImplicitWellRates(*state, state->NWELLMAX);
  for (int32_t k = 1; k <= 2; ++k) {
    for (int32_t i = 1; i <= 2; ++i) {
      SCOPED_TRACE(::testing::Message() << i << " " << k);
      EXPECT_EQ(state->E(i, 1, k), before->E(i, 1, k));
      EXPECT_EQ(state->B(i, 1, k), before->B(i, 1, k));
      EXPECT_EQ(state->QOBLOCK(i, 1, k), before->QOBLOCK(i, 1, k));
      EXPECT_EQ(state->QWBLOCK(i, 1, k), before->QWBLOCK(i, 1, k));
      EXPECT_EQ(state->QGBLOCK(i, 1, k), before->QGBLOCK(i, 1, k));
    }
  }
  for (int32_t w = 1; w <= 4; ++w) {
    for (int32_t k = 1; k <= 2; ++k) {
      EXPECT_EQ(state->QOLAYER(w, k), before->QOLAYER(w, k));
      EXPECT_EQ(state->QWLAYER(w, k), before->QWLAYER(w, k));
      EXPECT_EQ(state->QGLAYER(w, k), before->QGLAYER(w, k));
    }
  }
}

}  // namespace
}  // namespace quarling
