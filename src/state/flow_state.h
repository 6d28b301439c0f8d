#pragma once
// Property and flow work arrays of the time step: evaluated block properties,
// relative permeabilities, face conductances and the pressure equation.
#include "state/arrays.h"

namespace quarling {

struct FlowState {
  BlockArray BOBLOCK, BWBLOCK, BGBLOCK;  // formation volume factors at the old pressure
  BlockArray CT;                         // total compressibility, 1/psi
  BlockArray KRWBLOCK, KRGBLOCK, KROWBLOCK, KROBLOCK, PCOWBLOCK, PCGOBLOCK;
  BlockArray GRAVO, GRAVW, GRAVG, BFLOW;
  BlockArray ACCUM, ASUM;
  // Conductances of each block's six faces (west, east, south, north, top, bottom).
  BlockArray TMOW, TMOE, TMOS, TMON, TMOT, TMOB;
  BlockArray TMWW, TMWE, TMWS, TMWN, TMWT, TMWB;
  // Pressure equation: sum of A * P(neighbour) + E * P = B for every block.
  BlockArray AW, AE, AS, AN, AT, AB, E, B;
};

}  // namespace quarling
