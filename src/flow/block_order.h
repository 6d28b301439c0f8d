#pragma once
// The two block orders of the time step's per-block work: K outermost, then
// J, then I (the storage order), and I outermost, then J, then K. Each routine
// keeps the order its results depend on (a debug line per block, the first
// block that wins a tie, a bubble point that reads its neighbours' values).
#include <algorithm>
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

// The fewest blocks worth a piece of their own on a worker thread.
inline constexpr int32_t kMinBlocksPerPiece = 128;

// Calls fn(i, j, k) once for every block, rows of I (fixed J and K) in
// storage order, the rows cut into pieces for the worker threads. The order
// of the calls across pieces is not defined: fn writes only the values of
// its own block and reads nothing another block's call writes.
template <typename Fn>
inline void ParallelForBlocks(const GridState& grid, Fn fn) {
  const int32_t nx = grid.NX, ny = grid.NY;
  if (nx < 1 || ny < 1 || grid.NZ < 1) return;
  const int32_t rows = ny * grid.NZ;
  const int32_t min_rows = std::max(int32_t{1}, kMinBlocksPerPiece / nx);
  ParallelFor(
      0, rows,
      [&](int32_t lo, int32_t hi) {
        for (int32_t r = lo; r < hi; ++r) {
          const int32_t j = r % ny + 1, k = r / ny + 1;
          for (int32_t i = 1; i <= nx; ++i) fn(i, j, k);
        }
      },
      min_rows);
}

}  // namespace quarling
