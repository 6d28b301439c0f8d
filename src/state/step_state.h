#pragma once
// The time-step loop's own state: step variables, recurrent data and the
// report schedule, fluids in place and material balances, per-layer well
// cumulatives and the step history.
#include "state/arrays.h"

namespace quarling {

// What the summary report keeps from one report to the next: the blocks of
// the largest pressure and saturation changes of the last report (a report in
// which nothing changed repeats them; 0, 0, 0 before the first one), and the
// datum-corrected pressure distribution (blocks without pore volume keep what
// they held, 0 at start). Indices are I, J, K.
struct SummaryReportMemory {
  int32_t DpBlock[3] = {};
  int32_t DsoBlock[3] = {};
  int32_t DsgBlock[3] = {};
  int32_t DswBlock[3] = {};
  BlockArray PDATUMMAP = {};
};

struct StepState {
  // Step variables.
  int32_t NSTEP = 0;
  int32_t FirstStep = 1;
  float ETI = 0.0f;          // days, start of the step; its end once accepted
  float DELT = 0.0f;         // days
  float PrevDelt = 0.0f;     // size of the last completed step
  float StepEndTime = 0.0f;  // ETI + DELT
  float RDELT = 0.0f;
  int32_t StageIndex = 0, StageCount = 1;
  int32_t RepeatCount = 0;
  int32_t SolverIterations = 0;
  float MaxSatChange = 0.0f, MaxPresChange = 0.0f;
  int32_t MaxSatBlock[3] = {}, MaxPresBlock[3] = {};
  int32_t NextLsorDebugStep = 0, NextSolnDebugStep = 0, NextCompDebugStep = 0;

  // Recurrent data and the report schedule.
  int32_t StepsToChange = 0, WellDataFlag = 0, ChangeTimeCount = 0;
  int32_t WellReportEvery = 0, SummaryEvery = 0;
  int32_t MapCodes[6] = {};  // pressure, SO, SW, SG, bubble point, cumulative aquifer influx
  float DeltInit = 0.0f, DeltMin = 0.0f, DeltMax = 0.0f;
  float ChangeTimes[MaxChangeTimes] = {};
  int32_t ChangeTimeIndex = 0;
  float NextChangeTime = 0.0f;
  int32_t StepsSinceWellReport = 0, StepsSinceSummary = 0;
  int32_t SummaryHeaderShown = 0;
  BlockArray THROUGHPUT;
  float MaxThroughputRatio = 0.0f;

  // The old-level pore volumes, formation volume factors and compressibilities
  // as the step found them: a repeated step starts again from these.
  BlockArray PVOLD, BOBLOCKOLD, BWBLOCKOLD, BGBLOCKOLD, CTOLD;

  // Volume sums of the property update (ft3 and SCF as the tables give them).
  float OilVolumeSum = 0.0f, WaterVolumeSum = 0.0f, FreeGasVolumeSum = 0.0f;
  float SolutionGasVolumeSum = 0.0f, TotalPoreVolume = 0.0f;

  // Fluids in place: STB and MCF; the initial volumes in million STB and billion SCF.
  float OilInPlace = 0.0f, WaterInPlace = 0.0f;
  float FreeGasInPlace = 0.0f, SolutionGasInPlace = 0.0f, GasInPlace = 0.0f;
  float OilInPlacePrev = 0.0f, WaterInPlacePrev = 0.0f, GasInPlacePrev = 0.0f;
  float InitialOil = 0.0f, InitialWater = 0.0f;
  float InitialSolutionGas = 0.0f, InitialFreeGas = 0.0f, InitialGas = 0.0f;

  // Step and cumulative quantities (STB and MCF), rates (per day).
  float StepOilProduced = 0.0f, StepWaterProduced = 0.0f, StepWaterInjected = 0.0f;
  float StepGasProduced = 0.0f, StepGasInjected = 0.0f;
  float CumOil = 0.0f, CumWater = 0.0f, CumWaterInjected = 0.0f;
  float CumGas = 0.0f, CumGasInjected = 0.0f;
  float OilRate = 0.0f, WaterRate = 0.0f, WaterInjectionRate = 0.0f;
  float GasRate = 0.0f, GasInjectionRate = 0.0f;

  // Averages, ratios and material balances (percent).
  float AveragePressure = 0.0f, PrevAveragePressure = 0.0f;
  float ProducingGOR = 0.0f, ProducingWOR = 0.0f, CumGOR = 0.0f, CumWOR = 0.0f;
  float OilBalance = 0.0f, WaterBalance = 0.0f, GasBalance = 0.0f;
  float CumOilBalance = 0.0f, CumWaterBalance = 0.0f, CumGasBalance = 0.0f;

  // Per well slot and layer cumulatives: oil and water MSTB, gas MMCF.
  WellLayerArray LayerCumOil, LayerCumGas, LayerCumWater;

  SummaryReportMemory SummaryMemory;

  // Step history, indexed by step number (see HistoryIndex).
  HistoryArray StepHistory[HistoryQuantities];
  int32_t HistoryLength = 0;
};

// Positions of the step history arrays, in their storage order.
enum HistoryIndex : int32_t {
  HistStep = 0,
  HistTime,            // days at the end of the step
  HistOilRate,         // STB/D
  HistGasRate,         // MCF/D
  HistWaterRate,       // STB/D
  HistGOR,             // SCF/STB
  HistWOR,             // STB/STB
  HistGasInjRate,      // MCF/D
  HistWaterInjRate,    // STB/D
  HistPressure,        // psia
  HistCumOil,          // MSTB
  HistCumWater,        // MSTB
  HistCumGas,          // MMCF
  HistCumGasInj,       // MMCF
  HistCumWaterInj,     // MSTB
  HistAquiferRate,     // MSTB/D
  HistAquiferCum,      // MMSTB
};

}  // namespace quarling
