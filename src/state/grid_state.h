#pragma once
// Grid geometry, rock properties and connections (grid, rock-property and
// transmissibility sections).
#include "state/arrays.h"

namespace quarling {

struct GridState {
  int32_t NX = 0, NY = 0, NZ = 0;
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
