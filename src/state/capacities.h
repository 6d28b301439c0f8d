#pragma once
// Capacities of the simulator. Every array size in the program derives from
// these constants. The build chooses them (CMake cache variables
// QUARLING_MAX_NX and so on, checked at configure time); without them the
// released capacities below apply.
#include <cstdint>

#ifndef QUARLING_MAX_NX
#define QUARLING_MAX_NX 13
#endif
#ifndef QUARLING_MAX_NY
#define QUARLING_MAX_NY 10
#endif
#ifndef QUARLING_MAX_NZ
#define QUARLING_MAX_NZ 4
#endif
#ifndef QUARLING_MAX_TABLE_ENTRIES
#define QUARLING_MAX_TABLE_ENTRIES 25
#endif
#ifndef QUARLING_MAX_REGIONS
#define QUARLING_MAX_REGIONS 3
#endif
#ifndef QUARLING_MAX_WELLS
#define QUARLING_MAX_WELLS 50
#endif
#ifndef QUARLING_MAX_WELL_LAYERS
#define QUARLING_MAX_WELL_LAYERS QUARLING_MAX_NZ
#endif
#ifndef QUARLING_MAX_TIME_STEPS
#define QUARLING_MAX_TIME_STEPS 1000
#endif
#ifndef QUARLING_MAX_RESTART_RECORDS
#define QUARLING_MAX_RESTART_RECORDS 5
#endif

namespace quarling {

inline constexpr int32_t MaxNX = QUARLING_MAX_NX;              // blocks in x (columns, I)
inline constexpr int32_t MaxNY = QUARLING_MAX_NY;              // blocks in y (rows, J)
inline constexpr int32_t MaxNZ = QUARLING_MAX_NZ;              // blocks in z (layers, K = 1 on top)
inline constexpr int32_t MaxTableEntries = QUARLING_MAX_TABLE_ENTRIES;  // entries per region table
inline constexpr int32_t MaxRegions = QUARLING_MAX_REGIONS;    // rock regions, and PVT regions
inline constexpr int32_t MaxWells = QUARLING_MAX_WELLS;        // well slots
inline constexpr int32_t MaxWellLayers = QUARLING_MAX_WELL_LAYERS;  // completed layers per well
inline constexpr int32_t MaxTimeSteps = QUARLING_MAX_TIME_STEPS;    // length of the step history
inline constexpr int32_t MaxRestartRecords = QUARLING_MAX_RESTART_RECORDS;  // restart schedule entries

// True for a build with the released capacities: the restart record then has
// its released layout, and tests that count on these capacities run.
inline constexpr bool ReleasedCapacities =
    MaxNX == 13 && MaxNY == 10 && MaxNZ == 4 && MaxTableEntries == 25 && MaxRegions == 3 &&
    MaxWells == 50 && MaxWellLayers == 4 && MaxTimeSteps == 1000 && MaxRestartRecords == 5;

inline constexpr int32_t MaxRockRegions = MaxRegions;
inline constexpr int32_t MaxPvtRegions = MaxRegions;
inline constexpr int32_t MaxBlocks = MaxNX * MaxNY * MaxNZ;
inline constexpr int32_t MaxChangeTimes = 50;    // times in one recurrent-data time list
inline constexpr int32_t PlotCodeCount = 15;     // post-plot codes of the run head
inline constexpr int32_t HistoryQuantities = 17; // per-step history arrays

}  // namespace quarling
