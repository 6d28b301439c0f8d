#pragma once
// Grid extents for the report loops. The input sections refuse dimensions
// beyond the array capacity, but a report must never index outside its
// arrays, so every loop bound is taken through these.
#include <algorithm>
#include <cstdint>

#include "state/state.h"

namespace quarling {

inline int32_t ReportNX(const ReservoirState& s) { return std::clamp<int32_t>(s.NX, 0, MaxNX); }
inline int32_t ReportNY(const ReservoirState& s) { return std::clamp<int32_t>(s.NY, 0, MaxNY); }
inline int32_t ReportNZ(const ReservoirState& s) { return std::clamp<int32_t>(s.NZ, 0, MaxNZ); }

}  // namespace quarling
