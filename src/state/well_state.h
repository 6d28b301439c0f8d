#pragma once
// The well table and the per-block well source terms.
#include "state/arrays.h"

namespace quarling {

inline constexpr int32_t WellNameLength = 10;

struct WellState {
  FixedName<WellNameLength> WELLNAME[MaxWells];
  WellIntVector WELLNUM, WELLI, WELLJ, TOPLAYER, NUMLAYERS, WELLKIND;
  WellVector QOSPEC, QWSPEC, QGSPEC, QTSPEC, ALIT, BLIT, GORLIMIT, WORLIMIT;
  WellLayerArray PID, BHFP, BHFPCALC, MOBO, MOBW, MOBG;
  WellLayerArray QOLAYER, QWLAYER, QGLAYER;  // ft3/D of stock-tank liquid, SCF/D
  BlockArray QOBLOCK, QWBLOCK, QGBLOCK;      // production positive
  int32_t NWELLMAX = 0;
};

}  // namespace quarling
