#include "driver/step_control.h"

#include <cmath>

#include "deck/messages.h"
#include "state/fluid.h"
#include "wells/well_input.h"
#include "wells/well_layers.h"

namespace quarling {

namespace {

float CappedAtTmax(const ReservoirState& s, float t) { return t > s.TMAX ? s.TMAX : t; }

void ReportScheduleError(ReservoirState& s, Listing& listing, const char* text) {
  ReportFatal(s, listing, text).text(" (TIME STEP").integer(s.NSTEP, 5).text(")").end();
}

// The step sizes and change time of a group just read: false, after a
// fatal message, when they leave no room for a step.
bool GroupLeavesRoomForAStep(Listing& listing, ReservoirState& s, bool first) {
  // A group after step 1 must leave room for a step: the step size is
  // clamped to the next change time, and a DELT of 0 or below cannot be used.
  if (!first) {
    if (s.ChangeTimeCount == 0 && s.StepsToChange <= 0) {
      ReportScheduleError(s, listing, "RECURRENT DATA ERROR: STEPS TO NEXT CHANGE MUST BE AT LEAST 1");
      return false;
    }
    if (s.NextChangeTime <= s.ETI) {
      ReportScheduleError(s, listing,
                          "RECURRENT DATA ERROR: NEXT CHANGE TIME IS NOT LATER THAN THE ELAPSED TIME");
      return false;
    }
  }
  if (!(s.DeltMax > 0.0f)) {
    ReportScheduleError(s, listing, "RECURRENT DATA ERROR: LARGEST TIME STEP (DELTMAX) MUST BE GREATER THAN 0");
    return false;
  }
  if (!(s.DeltInit > 0.0f)) {
    ReportScheduleError(s, listing, "RECURRENT DATA ERROR: INITIAL TIME STEP MUST BE GREATER THAN 0");
    return false;
  }
  return true;
}

}  // namespace

ScheduleResult ReadRecurrentData(DeckReader& deck, Listing& listing, ReservoirState& s) {
  const bool first = s.NSTEP == 1;
  // The first step of the loop always reads a group: step 1, or the restart
  // step of a restart run, whose record does not hold the change schedule.
  const bool opening = first || s.NSTEP == s.FirstStep;
  const bool reached = s.StepEndTime >= s.NextChangeTime;
  if (!opening && reached && s.ChangeTimeCount > 0 && s.ChangeTimeIndex < s.ChangeTimeCount) {
    // A time list is still running: the next report point, no new group.
    ++s.ChangeTimeIndex;
    s.NextChangeTime = CappedAtTmax(s, s.ChangeTimes[s.ChangeTimeIndex - 1]);
    if (s.NextChangeTime <= s.ETI) {
      ReportScheduleError(s, listing, "RECURRENT DATA ERROR: CHANGE TIMES MUST INCREASE");
      return ScheduleResult::FatalError;
    }
    return ScheduleResult::Continue;
  }
  const bool due =
      opening || (reached && (s.ChangeTimeCount == 0 || s.ChangeTimeIndex == s.ChangeTimeCount));
  if (!due) return ScheduleResult::Continue;

  DeckRecordName group(deck, "RECURRENT DATA GROUP AT TIME STEP %", s.NSTEP);
  if (!deck.SkipCommentCardOrEnd()) return ScheduleResult::EndOfDeck;
  {
    DeckRecordName what(deck, ": STEPSTOCHANGE WELLDATAFLAG CHANGETIMECOUNT");
    deck.ReadRecord(s.StepsToChange, s.WellDataFlag, s.ChangeTimeCount);
  }
  if (s.ChangeTimeCount < 0) {
    ReportScheduleError(s, listing, "RECURRENT DATA ERROR: NUMBER OF CHANGE TIMES IS NEGATIVE");
    return ScheduleResult::FatalError;
  }
  if (s.ChangeTimeCount > MaxChangeTimes) {
    ReportFatal(s, listing, "RECURRENT DATA ERROR: MORE THAN")
        .integer(MaxChangeTimes, 4)
        .text(" CHANGE TIMES IN ONE GROUP (TIME STEP")
        .integer(s.NSTEP, 5)
        .text(")")
        .end();
    return ScheduleResult::FatalError;
  }
  if (s.ChangeTimeCount == 0) {
    DeckRecordName what(deck, ": WELLREPORTEVERY SUMMARYEVERY");
    deck.ReadRecord(s.WellReportEvery, s.SummaryEvery);
  } else {
    DeckRecordName what(deck, ": % CHANGE TIMES", s.ChangeTimeCount);
    deck.ReadRecordArray(s.ChangeTimes, s.ChangeTimeCount);
  }
  {
    DeckRecordName what(deck, ": THE SIX MAP CODES");
    deck.ReadRecordArray(s.MapCodes, 6);
  }
  {
    DeckRecordName what(deck, ": DELTINIT DELTMIN DELTMAX");
    deck.ReadRecord(s.DeltInit, s.DeltMin, s.DeltMax);
  }
  s.DELT = s.DeltInit;
  if (s.ChangeTimeCount == 0) {
    s.NextChangeTime = CappedAtTmax(s, s.ETI + static_cast<float>(s.StepsToChange) * s.DELT);
    s.StepsSinceWellReport = 0;
    s.StepsSinceSummary = 0;
  } else {
    s.ChangeTimeIndex = 1;
    s.NextChangeTime = CappedAtTmax(s, s.ChangeTimes[0]);
  }
  if (s.WellDataFlag != 0) {
    ReadWellUpdate(deck, listing, s);
    s.SummaryHeaderShown = 0;
  }
  return GroupLeavesRoomForAStep(listing, s, first) ? ScheduleResult::Continue
                                                     : ScheduleResult::FatalError;
}

void ApplyThroughputRule(const WellReservoir& reservoir, const WellState& wells,
                         const RunControlState& control, StepState& s) {
  const GridState& grid = reservoir.grid;
  const BlockState& b = reservoir.blocks;
  s.THROUGHPUT.Fill(0.0f);
  const PvtTables pvt(reservoir.tables, PressureSearch::Sorted);
  WellLayers layers;
  for (int32_t w = 1; w <= wells.NWELLMAX; ++w) {
    const int32_t n = wells.WELLNUM(w);
    if (!ValidWellKey(n) || !CompletedLayers(wells, grid, w, layers)) continue;
    const int32_t i = layers.i, j = layers.j;
    for (int32_t k = layers.top; k <= layers.bottom; ++k) {
      const Fluid f =
          pvt.at<FluidPart::Volumes>(b.P(i, j, k), reservoir.tables.IPVT(i, j, k), b.PBOT(i, j, k));
      s.THROUGHPUT(i, j, k) += s.DELT * (wells.QOLAYER(n, k) * f.bo + wells.QWLAYER(n, k) * f.bw +
                                         wells.QGLAYER(n, k) * f.bg);
    }
  }
  s.MaxThroughputRatio = 0.0f;
  for (int32_t w = 1; w <= wells.NWELLMAX; ++w) {
    if (!ValidWellKey(wells.WELLNUM(w)) || !CompletedLayers(wells, grid, w, layers)) continue;
    for (int32_t k = layers.top; k <= layers.bottom; ++k) {
      const float pv = grid.PV(layers.i, layers.j, k);
      if (pv > 0.0f) {
        const float ratio = std::fabs(s.THROUGHPUT(layers.i, layers.j, k)) / pv;
        if (ratio > s.MaxThroughputRatio) s.MaxThroughputRatio = ratio;
      }
    }
  }
  // A ratio too large for an integer stage count (a tiny THRUIN) takes the
  // largest count, so the step is cut as far as it goes instead of the
  // conversion overflowing.
  constexpr float kLargestStageCount = 1.0e9f;
  const float stages = std::sqrt(s.MaxThroughputRatio / control.THRUIN) + 1.0f;
  int32_t n = stages < kLargestStageCount ? static_cast<int32_t>(stages)
                                          : static_cast<int32_t>(kLargestStageCount);
  if (n > 7) {
    s.DELT = s.DELT * 7.0f / static_cast<float>(n);
    n = 7;
  }
  s.StageCount = n;
}

bool ChooseStepSize(ReservoirState& s) {
  if (s.NSTEP == 1) {
    s.PrevDelt = s.DELT;
  } else {
    if (s.MaxSatChange < s.DSMAX && s.MaxPresChange < s.DPMAX) s.DELT = s.FACT1 * s.DELT;
    if (s.MaxSatChange > s.DSMAX || s.MaxPresChange > s.DPMAX) s.DELT = s.FACT2 * s.DELT;
    if (s.DELT > s.DeltMax) s.DELT = s.DeltMax;
    if (s.FORMULATIONOPTION != 0) ApplyThroughputRule(WellReservoir{s, s, s}, s, s, s);
    if (s.DELT < s.DeltMin) s.DELT = s.DeltMin;
    if (s.ETI + s.DELT > s.NextChangeTime) s.DELT = s.NextChangeTime - s.ETI;
  }
  s.StepEndTime = s.ETI + s.DELT;
  return s.ETI + 0.5f * s.DELT < s.TMAX;
}

void SaveOldLevelProperties(const GridState& grid, const FlowState& flow, StepState& s) {
  s.PVOLD = grid.PV;
  s.BOBLOCKOLD = flow.BOBLOCK;
  s.BWBLOCKOLD = flow.BWBLOCK;
  s.BGBLOCKOLD = flow.BGBLOCK;
  s.CTOLD = flow.CT;
}

bool TestRepeat(const RunControlState& control, StepState& s) {
  if (s.MaxSatChange < control.DSMAX && s.MaxPresChange < control.DPMAX) return false;
  if (!(s.DELT > s.DeltMin && control.FACT2 < 1.0f)) return false;
  // With a DELTMIN of 0 or below the cuts go on until the changes are small;
  // a step cut to nothing cannot be taken, so the last positive one stands.
  float delt = control.FACT2 * s.DELT;
  if (delt < s.DeltMin) delt = s.DeltMin;
  // The repeat stays inside the report period only when that period still
  // lies ahead: a first group with no steps to its change sets the change
  // time to ETI itself, and its step 1 (never clamped when it is chosen) is
  // then cut by FACT2 like any other step instead of being clamped to 0.
  if (s.NextChangeTime > s.ETI && s.ETI + delt > s.NextChangeTime) {
    delt = s.NextChangeTime - s.ETI;
  }
  if (!(delt > 0.0f)) return false;
  ++s.RepeatCount;
  s.DELT = delt;
  s.StepEndTime = s.ETI + s.DELT;
  return true;
}

void RestoreOldLevel(const StepState& s, BlockState& b, GridState& grid, FlowState& flow) {
  b.P = b.POLD;
  b.SO = b.SOOLD;
  b.SW = b.SWOLD;
  b.SG = b.SGOLD;
  b.PBOT = b.PBOTOLD;
  grid.PV = s.PVOLD;
  flow.BOBLOCK = s.BOBLOCKOLD;
  flow.BWBLOCK = s.BWBLOCKOLD;
  flow.BGBLOCK = s.BGBLOCKOLD;
  flow.CT = s.CTOLD;
}

namespace {

// The change of largest absolute size and its block; the first block wins ties.
struct Largest {
  float value = 0.0f;
  int32_t block[3] = {1, 1, 1};
  bool seen = false;
  void Offer(float change, int32_t i, int32_t j, int32_t k) {
    if (!seen || std::fabs(change) > std::fabs(value)) {
      value = change;
      block[0] = i;
      block[1] = j;
      block[2] = k;
      seen = true;
    }
  }
};

void TakeBlock(int32_t* dst, const int32_t* src) {
  dst[0] = src[0];
  dst[1] = src[1];
  dst[2] = src[2];
}

}  // namespace

bool FindLargestChanges(const GridState& g, const BlockState& b, StepState& s,
                        int32_t (&not_a_number)[3]) {
  Largest dp, dso, dsw, dsg;
  for (int32_t k = 1; k <= g.NZ; ++k) {
    for (int32_t j = 1; j <= g.NY; ++j) {
      for (int32_t i = 1; i <= g.NX; ++i) {
        const float p = b.P(i, j, k), so = b.SO(i, j, k), sw = b.SW(i, j, k), sg = b.SG(i, j, k);
        if (!std::isfinite(p) || !std::isfinite(so) || !std::isfinite(sw) || !std::isfinite(sg)) {
          not_a_number[0] = i;
          not_a_number[1] = j;
          not_a_number[2] = k;
          return false;
        }
        dp.Offer(p - b.POLD(i, j, k), i, j, k);
        dso.Offer(so - b.SOOLD(i, j, k), i, j, k);
        dsw.Offer(sw - b.SWOLD(i, j, k), i, j, k);
        dsg.Offer(sg - b.SGOLD(i, j, k), i, j, k);
      }
    }
  }
  s.MaxPresChange = std::fabs(dp.value);
  TakeBlock(s.MaxPresBlock, dp.block);
  s.MaxSatChange = std::fabs(dso.value);
  TakeBlock(s.MaxSatBlock, dso.block);
  if (!(std::fabs(dsg.value) < s.MaxSatChange)) {
    s.MaxSatChange = std::fabs(dsg.value);
    TakeBlock(s.MaxSatBlock, dsg.block);
  }
  if (!(std::fabs(dsw.value) < s.MaxSatChange)) {
    s.MaxSatChange = std::fabs(dsw.value);
    TakeBlock(s.MaxSatBlock, dsw.block);
  }
  return true;
}

void ReportNotANumber(Listing& L, ReservoirState& s, const int32_t (&block)[3]) {
  const int32_t i = block[0], j = block[1], k = block[2];
  ReportFatal(s, L, "PRESSURE OR SATURATION IS NOT A NUMBER IN TIME STEP")
      .integer(s.NSTEP, 5)
      .text(" AT IJK =")
      .integer(i, 5)
      .integer(j, 5)
      .integer(k, 5)
      .nl()
      .sp(10)
      .text("AT THE START OF THE STEP P =")
      .exp(s.POLD(i, j, k), 11, 4)
      .text(" SO =")
      .exp(s.SOOLD(i, j, k), 11, 4)
      .text(" SW =")
      .exp(s.SWOLD(i, j, k), 11, 4)
      .text(" SG =")
      .exp(s.SGOLD(i, j, k), 11, 4)
      .text("; STEP SIZE DELT =")
      .exp(s.DELT, 11, 4)
      .text(" DAYS")
      .end();
}

int32_t FailingTerminationTest(const RunControlState& control, const StepState& s) {
  // A field maximum of 0 asks for the per-rock-region maxima of the well
  // limits; it sets no field limit here.
  if (control.WORMAX > 0.0f && s.ProducingWOR > control.WORMAX) return 1;
  if (control.GORMAX > 0.0f && s.ProducingGOR * 1000.0f > control.GORMAX) return 2;
  if (s.AveragePressure < control.PAMIN) return 3;
  if (s.AveragePressure > control.PAMAX) return 4;
  return 0;
}

bool TestTermination(Listing& listing, const RunControlState& control, const StepState& s) {
  switch (FailingTerminationTest(control, s)) {
    case 1:
      listing.nl().at(15).text("MAXIMUM WOR HAS BEEN EXCEEDED --- SIMULATION").text(" IS BEING TERMINATED").nl().nl().end();
      return false;
    case 2:
      listing.nl().at(15).text("MAXIMUM GOR HAS BEEN EXCEEDED --- SIMULATION").text(" IS BEING TERMINATED").nl().nl().end();
      return false;
    case 3:
      listing.nl().at(15).text("MINIMUM AVERAGE RESERVOIR PRESSURE WAS NOT").text(" ACHIEVED --- SIMULATION IS BEING TERMINATED").nl().nl().end();
      return false;
    case 4:
      listing.nl().at(15).text("MAXIMUM AVERAGE RESERVOIR PRESSURE                    HAS BEEN EXCEEDED --- SIMULATION IS BEING TERMINATED").nl().nl().end();
      return false;
    default:
      return true;
  }
}

}  // namespace quarling
