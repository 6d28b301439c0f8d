#pragma once
// The completed layers of a well slot.
#include <cstdint>

#include "state/state.h"

namespace quarling {

// The layers K = TOPLAYER .. TOPLAYER + NUMLAYERS - 1 of slot n at column
// (WELLI, WELLJ). The well input only stores wells whose column lies in the grid
// and whose layers lie in 1..NZ; a slot whose location was never entered (or a
// slot number outside the table) has no layers, so a well loop never reads or
// writes outside the block and well arrays. Returns false when there are none.
struct WellLayers {
  int32_t i = 0, j = 0, top = 1, bottom = 0;
};

inline bool CompletedLayers(const ReservoirState& s, int32_t n, WellLayers& w) {
  w = WellLayers{};
  if (n < 1 || n > MaxWells) return false;
  const int32_t i = s.WELLI(n), j = s.WELLJ(n), top = s.TOPLAYER(n);
  const int32_t count = s.NUMLAYERS(n) < 1 ? 1 : s.NUMLAYERS(n);
  if (i < 1 || i > s.NX || j < 1 || j > s.NY) return false;
  if (top < 1 || count > s.NZ || top > s.NZ - count + 1) return false;
  w.i = i;
  w.j = j;
  w.top = top;
  w.bottom = top + count - 1;
  return true;
}

// True when the slot holds a well key that indexes the layer-rate arrays.
inline bool ValidWellKey(int32_t wellnum) { return wellnum >= 1 && wellnum <= MaxWells; }

}  // namespace quarling
