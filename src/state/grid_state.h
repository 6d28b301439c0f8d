#pragma once
// Grid geometry, rock properties and connections (grid, rock-property and
// transmissibility sections).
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

}  // namespace quarling
