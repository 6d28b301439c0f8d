#include "driver/step_control.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "state/state.h"

namespace quarling {
namespace {

class StepSize : public ::testing::Test {
 protected:
  void SetUp() override {
    s = NewReservoirState();
    s->NX = s->NY = s->NZ = 1;
    s->FACT1 = 2.0f;
    s->FACT2 = 0.5f;
    s->DSMAX = 0.05f;
    s->DPMAX = 100.0f;
    s->TMAX = 1000.0f;
    s->DeltMin = 1.0f;
    s->DeltMax = 1000.0f;
    s->NextChangeTime = 300.0f;
  }
  std::unique_ptr<ReservoirState> s;
};

TEST_F(StepSize, GrowsByFact1AndIsClampedToTheNextChangeTime) {
  s->NSTEP = 1;
  s->DELT = 30.0f;
  ASSERT_TRUE(ChooseStepSize(*s));
  EXPECT_EQ(s->PrevDelt, 30.0f);
  float steps[4];
  steps[0] = s->DELT;
  for (int n = 1; n < 4; ++n) {
    s->ETI += s->DELT;
    s->NSTEP = n + 1;
    ASSERT_TRUE(ChooseStepSize(*s));
    steps[n] = s->DELT;
  }
  EXPECT_EQ(steps[1], 60.0f);
  EXPECT_EQ(steps[2], 120.0f);
  EXPECT_EQ(steps[3], 90.0f);  // cut so that the step ends exactly at 300
  EXPECT_EQ(s->StepEndTime, 300.0f);
}

TEST_F(StepSize, ChangeEqualToItsLimitNeitherGrowsNorCuts) {
  s->NSTEP = 2;
  s->DELT = 10.0f;
  s->MaxSatChange = s->DSMAX;
  ASSERT_TRUE(ChooseStepSize(*s));
  EXPECT_EQ(s->DELT, 10.0f);
  s->MaxSatChange = 0.06f;
  ASSERT_TRUE(ChooseStepSize(*s));
  EXPECT_EQ(s->DELT, 5.0f);
}

TEST_F(StepSize, EndsTheRunWhenHalfAStepReachesTmax) {
  s->NSTEP = 1;  // no clamping at step 1
  s->TMAX = 10.0f;
  s->DELT = 30.0f;
  EXPECT_FALSE(ChooseStepSize(*s));
  s->DELT = 19.0f;
  EXPECT_TRUE(ChooseStepSize(*s));
}

TEST_F(StepSize, RepeatCutsTheStepAndRestoresTheWholeOldLevel) {
  s->DELT = 40.0f;
  s->P(1, 1, 1) = 1000.0f;
  s->POLD(1, 1, 1) = 2000.0f;
  s->PV(1, 1, 1) = 5.0f;
  s->BOBLOCK(1, 1, 1) = 1.3f;
  SaveOldLevelProperties(*s, *s, *s);
  s->PV(1, 1, 1) = 4.0f;  // the attempt moved them to its own pressure
  s->BOBLOCK(1, 1, 1) = 1.4f;
  s->MaxPresChange = 1000.0f;
  ASSERT_TRUE(TestRepeat(*s, *s));
  EXPECT_EQ(s->DELT, 20.0f);
  EXPECT_EQ(s->RepeatCount, 1);
  RestoreOldLevel(*s, *s, *s, *s);
  EXPECT_EQ(s->P(1, 1, 1), 2000.0f);
  EXPECT_EQ(s->PV(1, 1, 1), 5.0f);
  EXPECT_EQ(s->BOBLOCK(1, 1, 1), 1.3f);
  s->FACT2 = 1.0f;  // FACT2 of 1 never repeats
  EXPECT_FALSE(TestRepeat(*s, *s));
}

TEST_F(StepSize, ARepeatNeverCutsTheStepToNothing) {
  s->DeltMin = 0.0f;
  s->DELT = 1.0e-45f;  // the smallest positive step: half of it is 0
  s->MaxSatChange = 1.0f;
  EXPECT_FALSE(TestRepeat(*s, *s));
  EXPECT_EQ(s->DELT, 1.0e-45f);
  EXPECT_EQ(s->RepeatCount, 0);
}

// The repeat keeps a step inside a report period still ahead, but a change
// time at ETI itself (a first group with no steps to its change) clamps
// nothing: step 1 is cut by FACT2 like any step.
TEST_F(StepSize, RepeatClampsToTheChangeTimeOnlyWhenItLiesAhead) {
  s->DeltMin = 0.0f;
  s->MaxSatChange = 0.8f;
  s->DELT = 200.0f;
  s->ETI = 50.0f;
  s->NextChangeTime = 120.0f;
  ASSERT_TRUE(TestRepeat(*s, *s));
  EXPECT_EQ(s->DELT, 70.0f);
  s->DELT = 200.0f;
  s->NextChangeTime = 50.0f;
  ASSERT_TRUE(TestRepeat(*s, *s));
  EXPECT_EQ(s->DELT, 100.0f);
  EXPECT_EQ(s->StepEndTime, 150.0f);
}

TEST_F(StepSize, ThroughputRuleSetsStagesAndShortensTheStep) {
  s->NWELLMAX = 1;
  s->WELLNUM(1) = 1;
  s->WELLI(1) = s->WELLJ(1) = s->TOPLAYER(1) = s->NUMLAYERS(1) = 1;
  s->NOIL(1) = s->NWAT(1) = s->NGAS(1) = 1;
  s->BW(1, 1) = 1.0f;
  s->PV(1, 1, 1) = 1000.0f;
  s->THRUIN = 0.1f;
  s->DELT = 11.0f;
  s->QWLAYER(1, 1) = 4.0f * 0.1f * 1000.0f / 11.0f;  // ratio 4 x THRUIN
  ApplyThroughputRule(WellReservoir{*s, *s, *s}, *s, *s, *s);
  EXPECT_EQ(s->StageCount, 3);
  EXPECT_EQ(s->DELT, 11.0f);
  s->QWLAYER(1, 1) = 100.0f * 0.1f * 1000.0f / 11.0f;  // 100 x THRUIN: 11 stages wanted
  ApplyThroughputRule(WellReservoir{*s, *s, *s}, *s, *s, *s);
  EXPECT_EQ(s->StageCount, 7);
  EXPECT_FLOAT_EQ(s->DELT, 7.0f);
}

// Two blocks: the largest changes by absolute size, the first block on a tie,
// and among the phases water, then gas, before oil on equal changes.
TEST(LargestChanges, SizesBlocksAndTies) {
  auto s = NewReservoirState();
  s->NX = 2;
  s->NY = s->NZ = 1;
  s->P(1, 1, 1) = 990.0f;   // -10
  s->P(2, 1, 1) = 1010.0f;  // +10: a tie, the first block is kept
  s->POLD.Fill(1000.0f);
  s->SO(2, 1, 1) = -0.05f;  // oil, water and gas all change by 0.05 in block 2
  s->SW(2, 1, 1) = 0.05f;
  s->SG(1, 1, 1) = 0.01f;
  s->SG(2, 1, 1) = 0.05f;
  int32_t not_a_number[3] = {};
  ASSERT_TRUE(FindLargestChanges(*s, *s, *s, not_a_number));
  EXPECT_EQ(s->MaxPresChange, 10.0f);
  EXPECT_EQ(s->MaxPresBlock[0], 1);
  EXPECT_EQ(s->MaxSatChange, 0.05f);
  EXPECT_EQ(s->MaxSatBlock[0], 2);

  s->SW(2, 1, 1) = 0.04f;
  s->SW(1, 1, 1) = 0.05f;  // the water change now in block 1
  ASSERT_TRUE(FindLargestChanges(*s, *s, *s, not_a_number));
  EXPECT_EQ(s->MaxSatBlock[0], 1);
  s->SW(1, 1, 1) = 0.04f;  // gas (block 1) before oil (block 2)
  s->SG(1, 1, 1) = -0.05f;
  s->SG(2, 1, 1) = 0.0f;
  ASSERT_TRUE(FindLargestChanges(*s, *s, *s, not_a_number));
  EXPECT_EQ(s->MaxSatChange, 0.05f);
  EXPECT_EQ(s->MaxSatBlock[0], 1);

  // A saturation that is not a number stops the search at its block.
  s->SG(2, 1, 1) = std::numeric_limits<float>::quiet_NaN();
  s->MaxSatChange = 7.0f;
  EXPECT_FALSE(FindLargestChanges(*s, *s, *s, not_a_number));
  EXPECT_EQ(not_a_number[0], 2);
  EXPECT_EQ(s->MaxSatChange, 7.0f);
}

TEST(RecurrentData, TimeListIsCappedAtTmaxAndConsumedOnePointAtATime) {
  auto s = NewReservoirState();
  s->TMAX = 300.0f;
  s->NSTEP = 1;
  std::istringstream in(
      "group\n"
      "0 0 3\n"
      "100 200 365\n"
      "0 0 0 0 0 0\n"
      "10 1 50\n");
  DeckReader deck(in);
  std::ostringstream out;
  Listing L(out);
  ASSERT_EQ(ReadRecurrentData(deck, L, *s), ScheduleResult::Continue);
  EXPECT_EQ(s->DELT, 10.0f);
  EXPECT_EQ(s->NextChangeTime, 100.0f);
  s->NSTEP = 5;
  s->ETI = s->StepEndTime = 100.0f;
  ASSERT_EQ(ReadRecurrentData(deck, L, *s), ScheduleResult::Continue);
  EXPECT_EQ(s->NextChangeTime, 200.0f);
  s->ETI = s->StepEndTime = 200.0f;
  ASSERT_EQ(ReadRecurrentData(deck, L, *s), ScheduleResult::Continue);
  EXPECT_EQ(s->NextChangeTime, 300.0f);  // 365 capped at TMAX
  s->ETI = s->StepEndTime = 300.0f;
  EXPECT_EQ(ReadRecurrentData(deck, L, *s), ScheduleResult::EndOfDeck);
}

TEST(RecurrentData, LaterGroupWithoutStepsIsRefused) {
  auto s = NewReservoirState();
  s->TMAX = 300.0f;
  s->NSTEP = 3;
  s->ETI = s->StepEndTime = s->NextChangeTime = 50.0f;
  std::istringstream in("group\n0 0 0\n1 1\n0 0 0 0 0 0\n10 1 50\n");
  DeckReader deck(in);
  std::ostringstream out;
  Listing L(out);
  EXPECT_EQ(ReadRecurrentData(deck, L, *s), ScheduleResult::FatalError);
  EXPECT_EQ(s->FatalErrorCount, 1);
  EXPECT_NE(out.str().find("STEPS TO NEXT CHANGE MUST BE AT LEAST 1"), std::string::npos);
}

TEST(Termination, FirstFailingTestPrintsItsMessage) {
  auto s = NewReservoirState();
  s->WORMAX = 5.0f;
  s->GORMAX = 2000.0f;
  s->PAMIN = 100.0f;
  s->PAMAX = 5000.0f;
  s->AveragePressure = 3000.0f;
  std::ostringstream out;
  Listing L(out);
  EXPECT_TRUE(TestTermination(L, *s, *s));
  s->ProducingGOR = 2.5f;  // MCF/STB: 2500 SCF/STB
  EXPECT_FALSE(TestTermination(L, *s, *s));
  EXPECT_EQ(out.str(), " \n              MAXIMUM GOR HAS BEEN EXCEEDED --- SIMULATION IS BEING TERMINATED\n \n \n");
}

}  // namespace
}  // namespace quarling
