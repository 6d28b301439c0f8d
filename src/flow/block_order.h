#pragma once
// The two block orders of the time step's per-block work: K outermost, then
// J, then I (the storage order), and I outermost, then J, then K. Each routine
// keeps the order its results depend on (a debug line per block, the first
// block that wins a tie, a bubble point that reads its neighbours' values).
#include <cstdint>

#include "state/grid_state.h"

namespace quarling {

template <typename Fn>
inline void ForBlocksKJI(const GridState& grid, Fn fn) {
  for (int32_t k = 1; k <= grid.NZ; ++k)
    for (int32_t j = 1; j <= grid.NY; ++j)
      for (int32_t i = 1; i <= grid.NX; ++i) fn(i, j, k);
}

template <typename Fn>
inline void ForBlocksIJK(const GridState& grid, Fn fn) {
  for (int32_t i = 1; i <= grid.NX; ++i)
    for (int32_t j = 1; j <= grid.NY; ++j)
      for (int32_t k = 1; k <= grid.NZ; ++k) fn(i, j, k);
}

}  // namespace quarling
