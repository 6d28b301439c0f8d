#pragma once
// The region guard: rock and PVT region numbers index the region vectors and
// tables, whose capacity is MaxRegions. The table section stores only numbers
// 1..NROCK and 1..NPVT, but a block's region is read in many places, so every
// read through a region number goes through this check and never leaves the
// arrays.
#include <algorithm>
#include <cstdint>

#include "state/arrays.h"
#include "state/capacities.h"

namespace quarling {

// True for a region number the region arrays hold (1..MaxRegions).
inline bool IsRegion(int32_t r) { return r >= 1 && r <= MaxRegions; }

// The regions of a count (NROCK, NPVT) that the region arrays hold: the table
// section refuses a count outside 1..MaxRegions, the clamp only keeps a
// refused count from reading or writing past the arrays.
inline int32_t StoredRegions(int32_t count) { return std::clamp(count, int32_t{0}, MaxRegions); }

// Element r of a region vector; a number outside the arrays reads as 0, as the
// table lookups give 0 for it.
inline float RegionEntry(const RegionVector& v, int32_t r) { return IsRegion(r) ? v(r) : 0.0f; }
inline int32_t RegionEntry(const RegionIntVector& v, int32_t r) { return IsRegion(r) ? v(r) : 0; }

}  // namespace quarling
