#pragma once
// Property and flow work arrays of the time step: evaluated block properties,
// relative permeabilities, face conductances and the pressure equation.
#include "state/arrays.h"

namespace quarling {

struct FlowState {
  BlockArray BOBLOCK, BWBLOCK, BGBLOCK;  // formation volume factors at the old pressure
  BlockArray CT;                         // total compressibility, 1/psi
  // Relative permeabilities and capillary pressures (psi) of the assembly's
  // first pass; valid only during one assembly.
  BlockArray KRWBLOCK, KRGBLOCK, KROWBLOCK, KROBLOCK, PCOWBLOCK, PCGOBLOCK;
  // Per-block sums over the six faces of conductance times head (ft3/day), and
  // the flow part of the pressure equation's right-hand side.
  BlockArray GRAVO, GRAVW, GRAVG, BFLOW;
  BlockArray ACCUM;  // PV * CT / DELT, ft3/(psi*day)
  BlockArray ASUM;   // sum of the six neighbour coefficients
  // Oil and water conductances (ft3/(psi*day)) of each block's west, east,
  // south, north, top and bottom faces, stored at the block's own (I, J, K).
  // They carry the extents of the face arrays they belong to; only the block
  // part (I <= NX, J <= NY, K <= NZ) is written and read.
  FaceXArray TMOW, TMOE, TMWW, TMWE;
  FaceYArray TMOS, TMON, TMWS, TMWN;
  FaceZArray TMOT, TMOB, TMWT, TMWB;
  // Pressure equation: sum of A * P(neighbour) + E * P = B for every block.
  // AW couples to I-1, AE to I+1, AS to J-1, AN to J+1, AT to K-1 (the layer
  // above), AB to K+1.
  BlockArray AW, AE, AS, AN, AT, AB, E, B;
};

}  // namespace quarling
