#pragma once
// Capacities of the simulator. Every array size in the program derives from
// these constants; a larger build changes them here and nowhere else.
#include <cstdint>

namespace quarling {

inline constexpr int32_t MaxNX = 13;             // blocks in x (columns, I)
inline constexpr int32_t MaxNY = 10;             // blocks in y (rows, J)
inline constexpr int32_t MaxNZ = 4;              // blocks in z (layers, K = 1 on top)
inline constexpr int32_t MaxTableEntries = 25;   // entries per region table
inline constexpr int32_t MaxRegions = 3;         // rock regions, and PVT regions
inline constexpr int32_t MaxWells = 50;          // well slots
inline constexpr int32_t MaxWellLayers = 4;      // completed layers per well
inline constexpr int32_t MaxTimeSteps = 1000;    // length of the step history
inline constexpr int32_t MaxRestartRecords = 5;  // restart schedule entries

inline constexpr int32_t MaxRockRegions = MaxRegions;
inline constexpr int32_t MaxPvtRegions = MaxRegions;
inline constexpr int32_t MaxBlocks = MaxNX * MaxNY * MaxNZ;
inline constexpr int32_t MaxChangeTimes = 50;    // times in one recurrent-data time list
inline constexpr int32_t PlotCodeCount = 15;     // post-plot codes of the run head
inline constexpr int32_t HistoryQuantities = 17; // per-step history arrays

}  // namespace quarling
