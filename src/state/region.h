#pragma once
// The region guard: rock and PVT region numbers index the region vectors and
// tables, whose capacity is MaxRegions. The table section stores only numbers
// 1..NROCK and 1..NPVT, but a block's region is read in many places, so every
// read through a region number goes through this check and never leaves the
// arrays.
#include <cstdint>

#include "state/arrays.h"
#include "state/capacities.h"

namespace quarling {

// True for a region number the region arrays hold (1..MaxRegions).
inline bool IsRegion(int32_t r) { return r >= 1 && r <= MaxRegions; }

// Element r of a region vector; a number outside the arrays reads as 0, as the
// table lookups give 0 for it.
inline float RegionEntry(const RegionVector& v, int32_t r) { return IsRegion(r) ? v(r) : 0.0f; }
inline int32_t RegionEntry(const RegionIntVector& v, int32_t r) { return IsRegion(r) ? v(r) : 0; }

}  // namespace quarling
