#pragma once
// Time-step control: the recurrent-data groups with their report schedule, the
// choice of the step size, the repeat test and the termination tests.
#include <cstdint>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"
#include "wells/well_layers.h"

namespace quarling {

enum class ScheduleResult {
  Continue,    // the step goes on (a group may or may not have been read)
  EndOfDeck,   // the deck ended at the first line of a group: a normal end
  FatalError,  // the group cannot be used; the run ends with the fatal-error line
};

// At step 1, or when the previous step's end reached the next change time:
// either advances a running time list or reads the next recurrent-data group
// (with its well update group).
ScheduleResult ReadRecurrentData(DeckReader& deck, Listing& listing, ReservoirState& s);

// Chooses DELT for the step (growth or cut from the last step's changes, the
// limits, the throughput rule of the stabilised formulation, the clamp to the
// next change time) and sets StepEndTime. Returns false when the run has
// reached TMAX (ETI + DELT/2 not less than TMAX).
bool ChooseStepSize(ReservoirState& s);

// The stabilised formulation's throughput rule: from the last step's layer
// rates of the wells at the volume factors of their blocks, the largest
// throughput of a block against its pore volume sets StageCount (with THRUIN)
// and may shorten DELT.
void ApplyThroughputRule(const WellReservoir& reservoir, const WellState& wells,
                         const RunControlState& control, StepState& step);

// Saves the old-level properties that the property update overwrites (PV,
// BOBLOCK, BWBLOCK, BGBLOCK, CT), so that a repeated step starts again from
// the old time level.
void SaveOldLevelProperties(const GridState& grid, const FlowState& flow, StepState& step);

// The largest changes of a step over every block (K outermost, then J, then
// I): MaxPresChange = |P - POLD| of largest size and its block in
// MaxPresBlock; MaxSatChange the largest saturation change, taken by gas and
// then water when theirs is not smaller than oil's, with its block. A later
// block replaces the kept one only with a strictly larger change. False, with
// the block's I, J, K in `not_a_number` and the changes untouched, when a
// pressure or saturation is not a finite number.
bool FindLargestChanges(const GridState& grid, const BlockState& blocks, StepState& step,
                        int32_t (&not_a_number)[3]);

// The fatal message of a block whose pressure or saturation is not a number:
// the block's state at the start of the step and the step size point to the
// input that broke the solution (an extreme block property, rate or step size).
void ReportNotANumber(Listing& listing, ReservoirState& s, const int32_t (&block)[3]);

// After the largest changes of a step: true when the step is to be repeated,
// in which case DELT has been cut and RepeatCount increased.
bool TestRepeat(const RunControlState& control, StepState& step);

// The whole old time level of a repeated step: the state, and the pore
// volumes, formation volume factors and compressibilities the rejected
// attempt moved to its own new pressures.
void RestoreOldLevel(const StepState& step, BlockState& blocks, GridState& grid, FlowState& flow);

// After the field balances: false (having printed the reason) when a field
// WOR, GOR or average-pressure limit ends the run.
bool TestTermination(Listing& listing, const RunControlState& control, const StepState& step);
// The first termination test the step fails, in the order they are made:
// 1 field WOR above WORMAX, 2 field GOR above GORMAX, 3 average pressure below
// PAMIN, 4 average pressure above PAMAX; 0 when it passes them all.
int32_t FailingTerminationTest(const RunControlState& control, const StepState& step);

}  // namespace quarling
