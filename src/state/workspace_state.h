#pragma once
// Work storage of the routines whose intermediate arrays grow with the
// capacities: block arrays for intermediate values, the pressure assembly's
// per-block values, the line solvers' sweep order and line arrays. It is part of the state so that
// nothing of that size is ever on the stack (an enlarged build would
// overflow it). The contents mean something only during one call of the
// routine that uses them; they are not part of the restart record.
#include <algorithm>

#include "state/arrays.h"
#include "state/flow_work_state.h"

namespace quarling {

// What the pressure assembly's faces read of one active block: its state,
// capillary pressures, formation volume factors, and its fluid properties at
// its own pressure, PVT region and bubble point.
struct BlockValues {
  float p, depth, pcow, pcgo;
  float bo, bw, bg;
  float rso, muo, rsw, muw, mug;  // ft3/ft3, cp
  float rhoo, rhow, rhog;         // reservoir densities, lbm/ft3
};
using BlockValueArray = Array<BlockValues, MaxNX, MaxNY, MaxNZ>;

inline constexpr int32_t MaxLineLength = std::max({MaxNX, MaxNY, MaxNZ});
inline constexpr int32_t MaxLines = std::max({MaxNX * MaxNY, MaxNX * MaxNZ, MaxNY * MaxNZ});

// One line's tridiagonal elimination arrays, indexed 1..MaxLineLength (see
// pressure/line_elimination.h).
struct LineArrays {
  float a[MaxLineLength + 1];
  float d[MaxLineLength + 1];
  float c[MaxLineLength + 1];
  float r[MaxLineLength + 1];
  float w[MaxLineLength + 1];  // eliminated diagonal
  float u[MaxLineLength + 1];  // ratios c(i)/w(i)
  float g[MaxLineLength + 1];  // eliminated right-hand side
  float x[MaxLineLength + 1];  // solution
};

// Lines a line SOR sweep solves side by side.
inline constexpr int32_t LineGroupSize = 4;

// One line of a sweep: the element number of its first block and the offsets
// to the two neighbours along each off-line axis (0 at the ends of an axis,
// where the block itself stands in for the missing neighbour).
struct LineRef {
  int32_t first;
  int32_t down1, up1, down2, up2;
};

struct LineGroup {
  int32_t count;
  LineRef line[LineGroupSize];
};

// A line SOR call's sweep order of the lines in groups, and the eliminated
// right-hand sides g and old pressures q of the group being solved.
struct LineSorWork {
  int32_t groups;
  LineGroup group[MaxLines];
  float g[LineGroupSize][MaxLineLength];
  float q[LineGroupSize][MaxLineLength];
};

struct WorkspaceState {
  // Three block arrays for the intermediate values of whichever routine runs
  // (the input sections' half-block factors and depth sums, the line
  // solvers' factors and saved pressures); a routine that uses them calls no
  // other routine that does.
  BlockArray Work1, Work2, Work3;
  BlockValueArray AssemblyValues;
  LineSorWork LineSor;
  LineArrays Line;  // the direct solver's line, the zero-pivot search of line SOR
  FlowWorkState FlowWork;  // the flow routines' per-block terms and fluid records
};

}  // namespace quarling
