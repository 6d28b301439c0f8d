#pragma once
// The completed layers of a well slot, and the well loops' common tests.
#include <cstdint>

#include "state/grid_state.h"
#include "state/state.h"
#include "state/well_state.h"

namespace quarling {

// The reservoir as the well routines read it: the grid extent (completed
// layers lie inside it), the regions with the rock and PVT tables, and the
// block pressures, bubble points and saturations.
struct WellReservoir {
  const GridState& grid;
  const TableState& tables;
  const BlockState& blocks;
};

// The layers K = TOPLAYER .. TOPLAYER + NUMLAYERS - 1 of slot n at column
// (WELLI, WELLJ). The well input only stores wells whose column lies in the grid
// and whose layers lie in 1..NZ; a slot whose location was never entered (or a
// slot number outside the table) has no layers, so a well loop never reads or
// writes outside the block and well arrays. Returns false when there are none.
struct WellLayers {
  int32_t i = 0, j = 0, top = 1, bottom = 0;
};

inline bool CompletedLayers(const WellState& wells, const GridState& grid, int32_t n,
                            WellLayers& w) {
  w = WellLayers{};
  if (n < 1 || n > MaxWells) return false;
  const int32_t i = wells.WELLI(n), j = wells.WELLJ(n), top = wells.TOPLAYER(n);
  const int32_t count = wells.NUMLAYERS(n) < 1 ? 1 : wells.NUMLAYERS(n);
  if (i < 1 || i > grid.NX || j < 1 || j > grid.NY) return false;
  if (top < 1 || count > grid.NZ || top > grid.NZ - count + 1) return false;
  w.i = i;
  w.j = j;
  w.top = top;
  w.bottom = top + count - 1;
  return true;
}

// The same for a caller holding the whole state.
inline bool CompletedLayers(const ReservoirState& s, int32_t n, WellLayers& w) {
  return CompletedLayers(s, s, n, w);
}

// True when the slot holds a well key that indexes the layer-rate arrays.
inline bool ValidWellKey(int32_t wellnum) { return wellnum >= 1 && wellnum <= MaxWells; }

// An active well: WELLNUM not 0 (and a key of the layer-rate arrays) and a
// column and layers inside the grid.
inline bool ActiveWell(const WellState& wells, const GridState& grid, int32_t n, WellLayers& w) {
  return wells.WELLNUM(n) != 0 && ValidWellKey(wells.WELLNUM(n)) &&
         CompletedLayers(wells, grid, n, w);
}

// The last slot a well loop visits: NWELLMAX, at most the table's size.
inline int32_t WellLoopEnd(int32_t nwellmax) { return nwellmax < MaxWells ? nwellmax : MaxWells; }

// Adds the layer rates of slot n (keyed by its WELLNUM) to the per-block
// source terms QOBLOCK, QWBLOCK, QGBLOCK.
inline void AddLayerRatesToBlocks(WellState& s, int32_t n, const WellLayers& w) {
  const int32_t key = s.WELLNUM(n);
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    s.QOBLOCK(w.i, w.j, k) = s.QOBLOCK(w.i, w.j, k) + s.QOLAYER(key, k);
    s.QWBLOCK(w.i, w.j, k) = s.QWBLOCK(w.i, w.j, k) + s.QWLAYER(key, k);
    s.QGBLOCK(w.i, w.j, k) = s.QGBLOCK(w.i, w.j, k) + s.QGLAYER(key, k);
  }
}

}  // namespace quarling
