#pragma once
// Work storage of the routines whose intermediate arrays grow with the
// capacities: block arrays for intermediate values, the pressure assembly's
// per-block values and face terms, the line solvers' sweep order and line
// arrays. It is part of the state so that nothing of that size is ever on
// the stack (an enlarged build would overflow it). The contents mean something only during one call of the
// routine that uses them, but for the fluid records of FlowWork, which keep
// each value with the exact inputs it came from (state/fluid_records.h); none
// of it is part of the restart record.
#include <algorithm>

#include "state/arrays.h"
#include "state/flow_work_state.h"
#include "state/parallel.h"
#include "state/pressure_system.h"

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

// The pressure assembly's terms of one face of a block; a face without an
// active neighbour keeps all of them 0.
struct FaceTerms {
  float lo = 0.0f, lw = 0.0f, lg = 0.0f;  // mobilities
  float to = 0.0f, tw = 0.0f, tg = 0.0f;  // conductances
  float go = 0.0f, gw = 0.0f, gg = 0.0f;  // heads, psi
  float rsf = 0.0f, rswf = 0.0f;          // face solution ratios
  float a = 0.0f;                         // neighbour coefficient
};

// The six faces of one block, in face order (Face).
struct BlockFaceTerms {
  FaceTerms face[FaceCount];
};
using BlockFaceArray = Array<BlockFaceTerms, MaxNX, MaxNY, MaxNZ>;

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

// Lines a line SOR sweep solves side by side, at most: one lane of a vector
// each, in vectors of 4 lanes (up to 4 vectors side by side).
inline constexpr int32_t LineGroupSize = 16;

// One line of a sweep: the element number of its first block and the offsets
// to the two neighbours along each off-line axis (0 at the ends of an axis,
// where the block itself stands in for the missing neighbour).
struct LineRef {
  int32_t first;
  int32_t down1, up1, down2, up2;
};

// The values a group keeps per position along its lines, each a row of as
// many floats as the group has lanes: the coefficients, the diagonal and the
// upper coefficient until the first iteration turns them into the eliminated
// diagonal w and the ratio u.
enum LineField : int32_t {
  LineLower,   // a, coefficient of the previous block on the line
  LinePivot,   // d, then w
  LineRatio,   // c, coefficient of the next block, then u
  LineRhs,     // B
  LineLower1,  // coefficients of the off-line neighbours, first axis
  LineUpper1,
  LineLower2,  // and second axis
  LineUpper2,
  LineFields
};

struct LineGroup {
  int32_t count;     // lines
  int32_t width;     // lanes: count rounded up to a multiple of 4; the rest are padding
  int32_t diagonal;  // the lines' sum of outer and middle index
  int32_t rows;      // first float of the group's rows in LineSorWork::rows
  LineRef line[LineGroupSize];
};

// Lanes of all groups together, per position: a group's width is at most 4
// times its lines, and the lines hold the grid's blocks once.
inline constexpr int32_t MaxLineLanes = 4 * MaxBlocks;

// What one thread's sweep of a group writes along the way: the pressures
// before the iteration q and the eliminated right-hand side g, per position
// and lane.
struct LineScratch {
  float q[MaxLineLength * LineGroupSize];
  float g[MaxLineLength * LineGroupSize];
};

// A line SOR call's sweep order of the lines in groups: the groups of each
// piece (a range of the outer index, one thread's share) in diagonal order,
// the pieces one after another; the rows of every group (positions one after
// another, each position LineFields rows of the group's width), each group's
// largest change of the iteration, and each thread's scratch.
struct LineSorWork {
  int32_t groups;
  int32_t pieces;
  int32_t piece_first[MaxWorkerThreads + 1];  // first group of each piece
  LineGroup group[MaxLines];
  float change[MaxLines];
  float rows[MaxLineLanes * LineFields];
  LineScratch scratch[MaxWorkerThreads];
};

struct WorkspaceState {
  // Three block arrays for the intermediate values of whichever routine runs
  // (the input sections' half-block factors and depth sums, the line
  // solvers' factors and saved pressures); a routine that uses them calls no
  // other routine that does.
  BlockArray Work1, Work2, Work3;
  BlockValueArray AssemblyValues;
  BlockFaceArray AssemblyFaces;  // each interior face evaluated once for both its blocks
  LineSorWork LineSor;
  LineArrays Line;  // the direct solver's line, the zero-pivot search of line SOR
  FlowWorkState FlowWork;  // the flow routines' per-block terms and fluid records
};

}  // namespace quarling
