#pragma once
// The two block orders of the time step's per-block work: K outermost, then
// J, then I (the storage order), and I outermost, then J, then K. Each routine
// keeps the order its results depend on (a debug line per block, the first
// block that wins a tie, a bubble point that reads its neighbours' values).
#include <cstdint>

#include "state/grid_state.h"
#include "state/parallel.h"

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

// Calls fn(i, j, k) once for every block on the worker threads, by rows of
// the grid (state/parallel.h): fn writes only the values of its own block and
// reads nothing another block's call writes.
template <typename Fn>
inline void ParallelForBlocks(const GridState& grid, Fn fn) {
  ParallelForGridRows(grid.NX, grid.NY, grid.NZ, fn);
}

}  // namespace quarling
