#pragma once
// Grid geometry, rock properties and connections (grid, rock-property and
// transmissibility sections).
#include <algorithm>

#include "state/arrays.h"

namespace quarling {

struct GridState {
  // Active grid. The grid section (or a restart record) sets it within
  // 1..capacity, so every block loop stays inside the arrays.
  int32_t NX = 0, NY = 0, NZ = 0;
  // The dimensions as the deck gives them: the dimension checks report these,
  // and records whose length follows a dimension are read to these lengths.
  int32_t DeckNX = 0, DeckNY = 0, DeckNZ = 0;
  BlockArray DX, DY, DZ, DZNET;  // ft
  BlockArray DEPTH;              // ft, block centre, positive downwards
  BlockArray PHI;                // porosity, fraction (input only)
  BlockArray PV;                 // pore volume, ft3 (PHI * DX * DY * DZNET, then at the old pressure)
  BlockArray KX, KY, KZ;         // md
  FaceXArray TX;                 // ft3*cp/(day*psi)
  FaceYArray TY;
  FaceZArray TZ;
};

// A grid extent for block loops, within the capacities: the grid section
// refuses dimensions above them, the clamp only keeps a refused grid (or a
// caller's extent) inside the arrays.
struct GridExtent {
  int32_t nx = 0, ny = 0, nz = 0;
};

inline GridExtent ClampedExtent(int32_t nx, int32_t ny, int32_t nz) {
  return GridExtent{std::clamp(nx, int32_t{0}, MaxNX), std::clamp(ny, int32_t{0}, MaxNY),
                    std::clamp(nz, int32_t{0}, MaxNZ)};
}

}  // namespace quarling
