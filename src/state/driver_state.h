#pragma once
// The run head of the driver: restart and post-plot options.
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
};

}  // namespace quarling
