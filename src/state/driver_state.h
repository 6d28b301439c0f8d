#pragma once
// Run head, step variables, recurrent data, balances and history of the driver.
#include "state/arrays.h"

namespace quarling {

inline constexpr int32_t RunTitleLength = 80;
inline constexpr int32_t RestartNameLength = 10;

struct DriverState {
  // Run head.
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

  // Step variables.
  int32_t NSTEP = 0;
  float ETI = 0.0f, DELT = 0.0f, StepEndTime = 0.0f, PrevDelt = 0.0f;
  int32_t StageCount = 1;
  int32_t NextLsorDebugStep = 0, NextSolnDebugStep = 0, NextCompDebugStep = 0;

  // Recurrent data.
  float DeltInit = 0.0f, DeltMin = 0.0f, DeltMax = 0.0f;
  float ChangeTimes[MaxChangeTimes] = {};
  BlockArray THROUGHPUT;

  // Fluids in place and balances (ft3 and field units as the balances use them).
  float OilInPlace = 0.0f, WaterInPlace = 0.0f, GasInPlace = 0.0f;
  float InitialOil = 0.0f, InitialWater = 0.0f, InitialGas = 0.0f;
  float CumOil = 0.0f, CumWater = 0.0f, CumGas = 0.0f;
  float CumWaterInj = 0.0f, CumGasInj = 0.0f;
  float AveragePressure = 0.0f;
  float CumOilBalance = 0.0f, CumWaterBalance = 0.0f, CumGasBalance = 0.0f;

  // Step history: HistoryQuantities arrays of MaxTimeSteps entries.
  HistoryArray StepHistory[HistoryQuantities];
  int32_t HistoryLength = 0;
};

}  // namespace quarling
