#pragma once
// Block state and the initial-condition data.
#include "state/arrays.h"

namespace quarling {

struct BlockState {
  BlockArray P;                  // psia
  BlockArray SO, SW, SG;         // fractions
  BlockArray POLD, SOOLD, SWOLD, SGOLD;
  BlockArray PBOT, PBOTOLD;      // bubble-point pressure, psia
  // Re-dissolution of free gas (REPRS 2): the pore volume times the total
  // compressibility times the pressure relaxation the block's fluids need
  // after their gas dissolved, ft3; set at acceptance, used by every
  // assembly of the next step, 0 elsewhere.
  BlockArray VOID;

  float DATUMDEPTH = 0.0f;
  float DATUMGRAD = 0.0f;
  int32_t PINITOPTION = 0;
  int32_t SATINITOPTION = 0;
  RegionVector PWOC, PGOC, DWOC, DGOC;  // per rock region
  float SOI = 0.0f, SWI = 0.0f, SGI = 0.0f;
};

}  // namespace quarling
