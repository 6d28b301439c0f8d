#pragma once
// The run head of the driver: restart and post-plot options, and the
// driver's stop signal for the input sections.
#include "state/arrays.h"

namespace quarling {

inline constexpr int32_t RunTitleLength = 80;
inline constexpr int32_t RestartNameLength = 10;

struct DriverState {
  char RunTitle[RunTitleLength + 1] = {};
  int32_t IREOPT = 0;
  int32_t PostPlotCode = 0;
  int32_t PlotLinesPerStep = 0;
  int32_t PlotCodes[PlotCodeCount] = {};
  int32_t IRNUM = 0, IRSTRT = 0;
  int32_t RestartSteps[MaxRestartRecords] = {};
  float RestartTimes[MaxRestartRecords] = {};
  FixedName<RestartNameLength> RestartInName = {};
  FixedName<RestartNameLength> RestartOutName = {};

  // Restart bookkeeping: the schedule entry now awaited (1-based; the run
  // head starts it at 1), the reads made at the restart step, and the step
  // at whose beginning the last record written or read was taken.
  int32_t RestartWriteIndex = 0;
  int32_t RestartReadTries = 0;
  int32_t NTSTEP = 0;

  // Set by an input section (or the run head) after a fatal error that leaves
  // the rest of the deck unreadable, for instance a count that cannot be
  // honoured without going out of step. The section counts its fatal error
  // as usual, sets this and returns at once; the driver checks it after every
  // section and goes straight to the end-of-run sequence, so no later section
  // reads the deck.
  bool InputAborted = false;
};

}  // namespace quarling
