#pragma once
// Work storage of the routines whose intermediate arrays grow with the
// capacities: block arrays for intermediate values, the pressure assembly's
// per-block values and face terms, the line solvers' sweep order, packed
// pressures and line arrays. It is part of the state so that nothing of that
// size is ever on the stack (an enlarged build would overflow it). The
// contents mean something only during one call of the routine that uses
// them, but for the fluid records of FlowWork, which keep each value with the
// exact inputs it came from (state/fluid_records.h); none of it is part of
// the restart record.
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
// active neighbour keeps all of them 0 (FaceTerms{}). One declared without
// an initialiser holds nothing until it is written.
struct FaceTerms {
  float lo, lw, lg;  // mobilities
  float to, tw, tg;  // conductances
  float go, gw, gg;  // heads, psi
  float rsf, rswf;   // face solution ratios
  float a;           // neighbour coefficient
};

// The west, south and top faces of one block (face / 2), as its lower
// neighbours' evaluation of their shared faces left them.
struct LowerFaceTerms {
  FaceTerms face[FaceCount / 2];
};
using LowerFaceArray = Array<LowerFaceTerms, MaxNX, MaxNY, MaxNZ>;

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

// During one line SOR call the pressures sit in a packed layout
// (LineSorWork::packed), in which the lines of a group lie side by side, so
// that a group's own pressures and those of its off-line neighbours are
// contiguous runs of floats. Lines are (a, b) of the outer and middle loops;
// each piece (a range a_lo..a_hi of a, one thread's share) has its own rows:
// for every diagonal d = a + b and every position l along the lines, a row of
// the slots a_lo-1..a_hi+1. The slot of (a, b) in row (d, l) holds the
// pressure of the line's block l; the neighbours (a, b-1) and (a-1, b) are in
// row (d-1, l) at slots a and a-1, (a, b+1) and (a+1, b) in row (d+1, l) at
// slots a and a+1. The slots beyond the piece's ends hold copies of the
// neighbouring pieces' lines; the slots of (a, b) off the grid, read by the
// lines at its faces, hold copies of the pressures of those lines (which
// stand in for their missing neighbours).
struct LinePiece {
  int32_t a_lo, a_hi;  // the piece's outer indices
  int32_t packed;      // first float of its rows in LineSorWork::packed
  int32_t row;         // floats of one row: a_hi - a_lo + 3
  int32_t diagonals;   // its diagonals a_lo+1..a_hi+middle
  // First float of its hand-over in LineSorWork::handover: for each of its
  // diagonals the pressures of its first line, then those of its last line.
  int32_t handover;
};

struct LineGroup {
  int32_t count;     // lines
  int32_t width;     // lanes: count rounded up to a multiple of 4; the rest are padding
  int32_t diagonal;  // the lines' sum of outer and middle index
  int32_t rows;      // first float of the group's rows in LineSorWork::rows
  int32_t packed;    // slot of the first line's first block in LineSorWork::packed
  // Lines at faces of the grid: the update of the first line's pressures
  // writes them also edge[0] and edge[1] floats on, into the slots of its
  // missing neighbours along the middle and the outer axis, those of the last
  // line edge[2] and edge[3] floats on (0: no copy).
  bool edges;
  int32_t edge[4];
  int32_t first[LineGroupSize];  // element (BlockArray::Index) of each line's first block
};

// Lanes of all groups together, per position: a group's width is at most 4
// times its lines, and the lines hold the grid's blocks once.
inline constexpr int32_t MaxLineLanes = 4 * MaxBlocks;

// Floats after a piece's last row that a group's lanes beyond its lines may
// read (a width exceeds the lines by at most 3, the neighbour one slot on).
inline constexpr int32_t LinePieceSlack = 8;

// Floats of the packed pressures of lines of `length` blocks, `outer` lines
// along the outer axis and `middle` along the middle one, cut into at most
// min(MaxWorkerThreads, outer) pieces of w blocks each: a piece has
// w + middle + 1 diagonal rows of `length` positions of w + 2 slots; the sum
// of the w*w is at most outer*outer.
constexpr int32_t PackedLineFloats(int32_t outer, int32_t middle, int32_t length) {
  const int64_t pieces = std::min(MaxWorkerThreads, outer);
  const int64_t a = outer, b = middle;
  return static_cast<int32_t>(length * (a * a + (b + 3) * a + 2 * pieces * (b + 1)) +
                              LinePieceSlack * pieces);
}
// The largest of the three orientations: x lines (outer z, middle y), y lines
// (outer z, middle x), z lines (outer x, middle y).
inline constexpr int32_t MaxPackedLineFloats =
    std::max({PackedLineFloats(MaxNZ, MaxNY, MaxNX), PackedLineFloats(MaxNZ, MaxNX, MaxNY),
              PackedLineFloats(MaxNX, MaxNY, MaxNZ)});

// Floats of the hand-over of all pieces: per piece two lines for each of its
// w + middle - 1 diagonals.
constexpr int32_t LineHandoverFloats(int32_t outer, int32_t middle, int32_t length) {
  const int64_t pieces = std::min(MaxWorkerThreads, outer);
  return static_cast<int32_t>(2 * length * (outer + pieces * middle));
}
inline constexpr int32_t MaxLineHandoverFloats =
    std::max({LineHandoverFloats(MaxNZ, MaxNY, MaxNX), LineHandoverFloats(MaxNZ, MaxNX, MaxNY),
              LineHandoverFloats(MaxNX, MaxNY, MaxNZ)});

// What one thread's sweep of a group writes along the way: the eliminated
// right-hand side g, per position and lane.
struct LineScratch {
  float g[MaxLineLength * LineGroupSize];
};

// A line SOR call's sweep order of the lines in groups: the groups of each
// piece (a range of the outer index, one thread's share) in diagonal order,
// the pieces one after another; the rows of every group (positions one after
// another, each position LineFields rows of the group's width), each piece's
// largest change of the iteration, the packed pressures, and each thread's
// scratch.
struct LineSorWork {
  int32_t groups;
  int32_t pieces;
  int32_t middle;  // lines along the middle axis
  int32_t piece_first[MaxWorkerThreads + 1];  // first group of each piece
  LinePiece piece[MaxWorkerThreads];
  LineGroup group[MaxLines];
  float change[MaxWorkerThreads];
  float rows[MaxLineLanes * LineFields];
  float packed[MaxPackedLineFloats];
  // The lines at the ends of each piece, one after another, as the piece
  // hands them to its neighbours (the pieces never read each other's rows).
  float handover[MaxLineHandoverFloats];
  LineScratch scratch[MaxWorkerThreads];
};

struct WorkspaceState {
  // Three block arrays for the intermediate values of whichever routine runs
  // (the input sections' half-block factors and depth sums, the wells' input
  // values); a routine that uses them calls no other routine that does.
  BlockArray Work1, Work2, Work3;
  BlockValueArray AssemblyValues;
  LowerFaceArray AssemblyFaces;  // each interior face evaluated once for both its blocks
  LineSorWork LineSor;
  LineArrays Line;  // the direct solver's line, the zero-pivot search of line SOR
  FlowWorkState FlowWork;  // the flow routines' per-block terms and fluid records
};

}  // namespace quarling
