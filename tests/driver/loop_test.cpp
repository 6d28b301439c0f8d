// The time-step loop end to end: step control cases on the listing of the
// real executable, and physics checks on the state of runs made in process.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/input_sections.h"
#include "driver/run_files.h"
#include "driver/run_head.h"
#include "driver/time_step_loop.h"
#include "state/state.h"
#include "support/deck_builder.h"
#include "support/e2e.h"
#include "support/in_process.h"
#include "support/text.h"

namespace quarling {
namespace {

using e2e::BuildDeck;
using e2e::DeckSpec;
using e2e::Group;

// One time-step summary line, read back by its columns.
struct StepLine {
  int step = 0;
  float days = 0, oil = 0, gas = 0, water = 0, gor = 0, wor = 0, gas_inj = 0, water_inj = 0;
  float pressure = 0, oil_balance = 0, gas_balance = 0, water_balance = 0;
  float sat_change = 0, pres_change = 0;
};

bool IsStepLine(const std::string& line) {
  return line.size() == 135 && line[9] == '.' && line[3] >= '0' && line[3] <= '9';
}

float Field(const std::string& line, int first, int last) {
  return std::stof(line.substr(first - 1, last - first + 1));
}

std::vector<StepLine> StepLines(const std::vector<std::string>& listing) {
  std::vector<StepLine> lines;
  for (const std::string& l : listing) {
    if (!IsStepLine(l)) continue;
    StepLine s;
    s.step = std::stoi(l.substr(0, 4).replace(0, 1, l[0] == '1' ? "1" : " "));
    s.days = Field(l, 5, 10);
    s.oil = Field(l, 12, 19);
    s.gas = Field(l, 21, 28);
    s.water = Field(l, 30, 37);
    s.gor = Field(l, 38, 44);
    s.wor = Field(l, 46, 50);
    s.gas_inj = Field(l, 52, 60);
    s.water_inj = Field(l, 62, 68);
    s.pressure = Field(l, 70, 75);
    s.oil_balance = Field(l, 77, 82);
    s.gas_balance = Field(l, 84, 89);
    s.water_balance = Field(l, 91, 96);
    s.sat_change = Field(l, 107, 112);
    s.pres_change = Field(l, 124, 129);
    lines.push_back(s);
  }
  return lines;
}

using testing::SplitLines;

std::vector<float> Days(const std::vector<StepLine>& lines) {
  std::vector<float> d;
  for (const auto& l : lines) d.push_back(l.days);
  return d;
}

using e2e::InProcess;
using e2e::RunInProcess;

const std::string kProducer =
    e2e::NewWells(1, e2e::WellCards("PROD", 1, 2, 2, 1, 1, 5.0f, 0.0f, 0.0f, 0.0f));

TEST(StepControl, FixedStepsUntilTheNextGroupIsDue) {
  DeckSpec d;
  d.nn = 100;
  d.tmax = 300.0f;
  d.recurrent = Group(10, 0, 100, 30.0f, 1.0f, 1000.0f);
  const auto r = e2e::RunDeck(BuildDeck(d));
  ASSERT_EQ(r.status, 0) << r.console;
  const auto days = Days(StepLines(r.listing));
  ASSERT_EQ(days.size(), 10u);
  for (size_t n = 0; n < days.size(); ++n) EXPECT_EQ(days[n], 30.0f * (n + 1));
}

TEST(StepControl, GrowthIsCutToEndAtTheChangeTime) {
  DeckSpec d;
  d.nn = 4;
  d.fact1 = 2.0f;
  d.recurrent = Group(10, 0, 100, 30.0f, 1.0f, 1000.0f);  // next group due at 300 days
  const auto days = Days(StepLines(e2e::RunDeck(BuildDeck(d)).listing));
  EXPECT_EQ(days, (std::vector<float>{30.0f, 90.0f, 210.0f, 300.0f}));
}

TEST(StepControl, TimeListIsCappedAtTmax) {
  DeckSpec d;
  d.nn = 100;
  d.tmax = 300.0f;
  d.recurrent =
      "GROUP WITH A TIME LIST\n0 0 3\n100. 200. 365.\n0 0 0 0 0 0\n50. 1. 50.\n";
  const auto r = e2e::RunDeck(BuildDeck(d));
  ASSERT_EQ(r.status, 0) << r.console;
  const auto days = Days(StepLines(r.listing));
  ASSERT_FALSE(days.empty());
  EXPECT_EQ(days.back(), 300.0f);
  EXPECT_EQ(days.size(), 6u);
}

TEST(StepControl, StepsToChangeZeroAtStepOneAndTheStepLimit) {
  DeckSpec d;
  d.nn = 1;  // one simulated step, then the pass with NSTEP = 2 ends the run
  d.recurrent = Group(0, 0, 100, 30.0f, 1.0f, 1000.0f) + Group(5, 0, 100, 10.0f, 1.0f, 1000.0f);
  const auto r = e2e::RunDeck(BuildDeck(d));
  ASSERT_EQ(r.status, 0) << r.console;
  const auto days = Days(StepLines(r.listing));
  EXPECT_EQ(days, (std::vector<float>{30.0f}));  // the full DeltInit at step 1
}

// A first group with no steps to its change puts the change time at ETI; the
// 200-day first step of a waterflood is far too long and must still be cut
// and repeated until its changes are within DSMAX and DPMAX.
TEST(StepControl, FirstStepOfAGroupWithoutStepsIsCutLikeAnyStep) {
  DeckSpec d;
  d.nn = 4;
  d.dx = d.dy = 500.0f;
  d.tol = 0.01f;
  d.dsmax = 0.04f;
  d.dpmax = 200.0f;
  const std::string wells =
      e2e::NewWells(2, e2e::WellCards("INJ", 1, 1, 1, 1, 2, 0.0f, -500.0f, 0.0f, 0.0f) +
                           e2e::WellCards("PROD", 2, 3, 3, 1, 1, 400.0f, 0.0f, 0.0f, 0.0f));
  d.recurrent = Group(0, 1, 100, 200.0f, 0.0f, 1000.0f, wells) +
                Group(3, 0, 100, 5.0f, 0.0f, 1000.0f);
  const auto r = e2e::RunDeck(BuildDeck(d));
  ASSERT_EQ(r.status, 0) << r.console;
  const auto lines = StepLines(r.listing);
  ASSERT_EQ(lines.size(), 4u);
  // 200 days cut by FACT2 = 0.5 four times: 12.5 days, printed rounded.
  EXPECT_EQ(lines[0].days, 13.0f);
  for (const auto& l : lines) {
    EXPECT_LE(l.sat_change, d.dsmax) << "step " << l.step;
    EXPECT_LE(l.pres_change, d.dpmax) << "step " << l.step;
    EXPECT_LE(std::fabs(l.oil_balance), 0.1f) << "step " << l.step;
    EXPECT_LE(std::fabs(l.water_balance), 0.1f) << "step " << l.step;
  }
}

TEST(StepControl, EndOfTheDeckAtAGroupIsANormalEnd) {
  DeckSpec d;
  d.recurrent = Group(2, 0, 100, 10.0f, 1.0f, 1000.0f);
  const auto r = e2e::RunDeck(BuildDeck(d));
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(StepLines(r.listing).size(), 2u);
}

TEST(StepControl, TerminationMessagesEndTheRun) {
  struct Case {
    float pamin, pamax;
    const char* message;
  } cases[] = {
      {2700.0f, 10000.0f, "MINIMUM AVERAGE RESERVOIR PRESSURE WAS NOT ACHIEVED --- SIMULATION IS BEING TERMINATED"},
      {100.0f, 2900.0f, "MAXIMUM AVERAGE RESERVOIR PRESSURE                    HAS BEEN EXCEEDED --- SIMULATION IS BEING TERMINATED"},
  };
  for (const auto& c : cases) {
    DeckSpec d;
    d.pamin = c.pamin;
    d.pamax = c.pamax;
    d.recurrent = Group(10, 1, 100, 10.0f, 1.0f, 1000.0f, kProducer);
    const auto r = e2e::RunDeck(BuildDeck(d));
    EXPECT_EQ(r.status, 0) << r.console;
    const int n = e2e::FindLine(r.listing, c.message);
    ASSERT_GE(n, 0) << c.message;
    EXPECT_EQ(r.listing[n], e2e::Columns({{15, c.message}}));
  }
}

// A first step of 1E-40 days (accepted input) overflows 1/DELT and breaks the
// solution: the message names the block, its state at the start of the step
// and the step size, and the run ends with exit status 1.
TEST(StepControl, NotANumberNamesTheBlockItsOldStateAndTheStepSize) {
  DeckSpec d;
  d.nn = 2;
  d.recurrent = Group(2, 1, 100, 1.0e-40f, 0.0f, 1000.0f, kProducer);
  const auto r = e2e::RunDeck(BuildDeck(d));
  EXPECT_EQ(r.status, 1);
  const int n = e2e::FindLine(r.listing, "-----PRESSURE OR SATURATION IS NOT A NUMBER");
  ASSERT_GE(n, 1);
  EXPECT_EQ(r.listing[n - 1], " ");
  EXPECT_EQ(r.listing[n],
            "     -----PRESSURE OR SATURATION IS NOT A NUMBER IN TIME STEP    1 AT IJK =    1    1    1");
  EXPECT_EQ(r.listing[n + 1],
            "          AT THE START OF THE STEP P = 0.2973E+04 SO = 0.8000E+00 SW = 0.2000E+00"
            " SG = 0.0000E+00; STEP SIZE DELT = 0.1000E-39 DAYS");
  EXPECT_TRUE(StepLines(r.listing).empty());
  // The fatal-error line is not taken for an input error.
  const int reason = e2e::FindLine(r.listing, "-----THE RUN WAS ENDED BY");
  ASSERT_GT(reason, n);
  EXPECT_EQ(r.listing[reason],
            "     -----THE RUN WAS ENDED BY A FAILURE OF THE PRESSURE SOLUTION IN TIME STEP    1, NOT BY"
            " AN ERROR IN THE INPUT");
  EXPECT_EQ(e2e::FindLine(r.listing, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED"), reason + 3);
}

// Average pressure of a closed box of undersaturated oil over connate water
// after producing np STB, from the volume balance
//   (N - np) Bo(p) + W Bw(p) = PV0 (1 + cr (p - p0)) / 5.615,
// solved by bisection in double precision.
double MaterialBalancePressure(const DeckSpec& d, double np) {
  const double pv0 = double(d.nx) * d.ny * d.nz * d.dx * d.dy * d.dz * d.phi;
  const double p0 = d.pwoc;
  auto bo = [&](double p) { return 1.20 + double(d.bslope) * (p - 1000.0); };
  auto bw = [&](double p) { return 1.02 + (1.00 - 1.02) * (p - 14.7) / (d.pmax - 14.7); };
  const double n0 = pv0 * d.soi / bo(p0) / 5.615;
  const double w0 = pv0 * d.swi / bw(p0) / 5.615;
  auto f = [&](double p) {
    return (n0 - np) * bo(p) + w0 * bw(p) - pv0 * (1.0 + d.cr * (p - p0)) / 5.615;
  };
  double lo = 1000.0, hi = p0;
  for (int n = 0; n < 200; ++n) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0.0) == (f(lo) > 0.0) ? lo = mid : hi = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(Physics, ClosedReservoirKeepsItsFluidsAndBalances) {
  DeckSpec d;
  d.nz = 2;
  d.recurrent = Group(10, 0, 100, 30.0f, 1.0f, 1000.0f);
  const InProcess r = RunInProcess(BuildDeck(d));
  const auto lines = StepLines(SplitLines(r.listing));
  ASSERT_EQ(lines.size(), 10u);
  // Nothing flows, but the explicit update leaves SO + SW a few units of the
  // last place away from 1; the free gas that rounding makes before the gas
  // disappearance rule removes it is counted by the gas balance.
  for (const auto& l : lines) {
    EXPECT_LE(std::fabs(l.oil_balance), 0.001f);
    EXPECT_LE(std::fabs(l.gas_balance), 0.02f);
    EXPECT_EQ(l.water_balance, 0.0f);
  }
  const ReservoirState& s = *r.s;
  EXPECT_NEAR(s.OilInPlace, s.InitialOil * 1.0e6f, 2.0e-5f * s.OilInPlace);
  EXPECT_LT(std::fabs(s.CumOilBalance), 0.002f);
  EXPECT_LT(std::fabs(s.CumWaterBalance), 0.002f);
  EXPECT_LT(s.MaxPresChange, 0.01f);
}

TEST(Physics, DepletionFollowsTheMaterialBalancePressure) {
  DeckSpec d;
  d.dwoc = 5010.0f;  // the block centres: the initial pressure is PWOC exactly
  d.nn = 10;
  d.recurrent = Group(10, 1, 100, 10.0f, 1.0f, 1000.0f, kProducer);
  const InProcess r = RunInProcess(BuildDeck(d));
  const ReservoirState& s = *r.s;
  const double np = s.CumOil;
  EXPECT_NEAR(np, 500.0, 0.5);
  const double expected = MaterialBalancePressure(d, np);
  const double drawdown = d.pwoc - expected;
  ASSERT_GT(drawdown, 100.0);
  EXPECT_NEAR(s.AveragePressure, expected, 0.01 * drawdown);
  EXPECT_LT(std::fabs(s.CumOilBalance), 0.01f);
  EXPECT_LT(std::fabs(s.CumWaterBalance), 0.01f);
}

TEST(Physics, RepeatedStepsMoveNoFluid) {
  DeckSpec d;
  d.dwoc = 5010.0f;
  d.nn = 10;
  d.dpmax = 30.0f;  // every 20-day step is cut and repeated at least once
  d.recurrent = Group(5, 1, 100, 20.0f, 1.0f, 1000.0f, kProducer);
  const InProcess r = RunInProcess(BuildDeck(d));
  const ReservoirState& s = *r.s;
  EXPECT_LT(std::fabs(s.CumOilBalance), 0.01f);
  EXPECT_LT(std::fabs(s.CumWaterBalance), 0.01f);
  const double expected = MaterialBalancePressure(d, s.CumOil);
  EXPECT_NEAR(s.AveragePressure, expected, 0.01 * (d.pwoc - expected));
}

TEST(Physics, QuarterFiveSpotStaysSymmetric) {
  DeckSpec d;
  d.nx = d.ny = 5;
  d.nn = 20;
  d.recurrent = Group(20, 1, 100, 5.0f, 1.0f, 1000.0f,
                      e2e::NewWells(2, e2e::WellCards("INJ", 1, 1, 1, 1, 2, 0.0f, -50.0f, 0.0f, 0.0f) +
                                           e2e::WellCards("PROD", 2, 5, 5, 1, 1, 50.0f, 0.0f, 0.0f, 0.0f)));
  const InProcess r = RunInProcess(BuildDeck(d));
  const ReservoirState& s = *r.s;
  ASSERT_EQ(s.NSTEP, 21);  // the pass after step NN ends the run
  for (int j = 1; j <= 5; ++j) {
    for (int i = 1; i < j; ++i) {
      EXPECT_NEAR(s.P(i, j, 1), s.P(j, i, 1), 0.01f) << i << " " << j;
      EXPECT_NEAR(s.SW(i, j, 1), s.SW(j, i, 1), 1.0e-5f) << i << " " << j;
    }
  }
  EXPECT_GT(s.SW(1, 1, 1), s.SW(5, 5, 1));  // the flood has moved
}

// An implicit producer and an implicit water injector: the pressure equation's
// well terms are the withdrawals the wells' rates then give, so the oil, gas and
// water in place follow what the wells move.
TEST(Physics, ImplicitWellsKeepTheBalances) {
  DeckSpec d;
  d.nx = d.ny = 5;
  d.nn = 30;
  d.recurrent = Group(30, 1, 100, 5.0f, 1.0f, 1000.0f,
                      e2e::NewWells(2, e2e::WellCards("INJ", 1, 1, 1, 1, -12, 0.0f, 0.0f, 0.0f, 0.0f,
                                                      0.5f, 3300.0f) +
                                           e2e::WellCards("PROD", 2, 5, 5, 1, -11, 0.0f, 0.0f, 0.0f,
                                                          0.0f, 0.5f, 2500.0f)));
  const InProcess r = RunInProcess(BuildDeck(d));
  const ReservoirState& s = *r.s;
  ASSERT_EQ(s.NSTEP, 31);
  ASSERT_GT(s.CumOil, 1000.0f);
  ASSERT_LT(s.CumWaterInjected, -1000.0f);
  EXPECT_LT(std::fabs(s.CumOilBalance), 0.1f);
  EXPECT_LT(std::fabs(s.CumGasBalance), 0.1f);
  EXPECT_LT(std::fabs(s.CumWaterBalance), 0.1f);
}

// A strong steady-state aquifer under every block: the field settles where the
// influx replaces the reservoir volume the producer takes, and the water
// balance holds with the influx counted.
TEST(Physics, SteadyStateAquiferReplacesTheWithdrawal) {
  DeckSpec d;
  d.dwoc = 5010.0f;
  d.nn = 40;
  d.aquifer = "2\n1\n1 3 1 3 1 1 10.";
  d.recurrent = Group(40, 1, 100, 10.0f, 1.0f, 1000.0f,
                      e2e::NewWells(1, e2e::WellCards("PROD", 1, 2, 2, 1, 1, 50.0f, 0.0f, 0.0f, 0.0f)));
  const InProcess r = RunInProcess(BuildDeck(d));
  const ReservoirState& s = *r.s;
  ASSERT_EQ(s.NSTEP, 41);
  // Reservoir ft3/D of the last step: the influx into every block, and the
  // producer's layer rates (the rollover has cleared the block sums).
  float influx = 0.0f;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) influx += -s.AQRATE(i, j, 1) * s.BWBLOCK(i, j, 1);
  const float withdrawal =
      s.QOLAYER(1, 1) * s.BOBLOCK(2, 2, 1) + s.QWLAYER(1, 1) * s.BWBLOCK(2, 2, 1);
  ASSERT_GT(withdrawal, 0.0f);
  EXPECT_NEAR(influx, withdrawal, 0.01f * withdrawal);
  // The drawdown is what the aquifer needs to deliver that rate.
  EXPECT_NEAR(d.pwoc - s.AveragePressure, withdrawal / (9.0f * 10.0f * s.BWBLOCK(1, 1, 1)), 0.05f);
  EXPECT_LT(std::fabs(s.CumWaterBalance), 0.1f);
  EXPECT_LT(std::fabs(s.CumOilBalance), 0.1f);
}

}  // namespace
}  // namespace quarling
