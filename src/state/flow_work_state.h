#pragma once
// Work storage of the step's per-block flow routines (saturation update,
// property update, bubble points, re-dissolution): the blocks' records of
// repeated table reads (state/fluid_records.h; unlike other work storage
// they last from one call to the next) and the per-block terms of the sums.
// The
// blocks are updated on the worker threads, each writing only its own
// terms; the sums are then taken on one thread in the routine's own block
// order, so they round exactly as a single loop would.
#include "state/arrays.h"
#include "state/fluid_records.h"

namespace quarling {

// One block's shares of the volume sums of the fluids in place.
struct VolumeTerms {
  float oil, water, free_gas, solution_gas;
};
using VolumeTermArray = Array<VolumeTerms, MaxNX, MaxNY, MaxNZ>;

struct FlowWorkState {
  BlockArray PoreVolumeTerms;   // new pore volume of each block
  VolumeTermArray VolumeTerms;  // shares of the volume sums
  FluidRecordState Records;     // repeated table reads of the blocks
};

}  // namespace quarling
