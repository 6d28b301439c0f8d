#pragma once
// Block state and the initial-condition data.
#include "state/arrays.h"

namespace quarling {

struct BlockState {
  BlockArray P;                  // psia
  BlockArray SO, SW, SG;         // fractions
  BlockArray POLD, SOOLD, SWOLD, SGOLD;
  BlockArray PBOT, PBOTOLD;      // bubble-point pressure, psia

  float DATUMDEPTH = 0.0f;
  float DATUMGRAD = 0.0f;
  int32_t PINITOPTION = 0;
  int32_t SATINITOPTION = 0;
  RegionVector PWOC, PGOC, DWOC, DGOC;  // per rock region
  float SOI = 0.0f, SWI = 0.0f, SGI = 0.0f;
};

}  // namespace quarling
