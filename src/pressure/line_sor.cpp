// Line successive over-relaxation of the pressure system (were LSORX, LSORY
// and LSORZ).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "pressure/line_elimination.h"
#include "pressure/pressure_solver.h"
#include "state/parallel.h"

namespace quarling {

namespace {

// Distance between the element numbers (BlockArray::Index) of neighbouring
// blocks along an axis.
constexpr int32_t Stride(int32_t axis) {
  return axis == AxisX ? 1 : axis == AxisY ? BlockArray::kDim1 : BlockArray::kDim1 * BlockArray::kDim2;
}

// The fewest blocks of a thread's share of the largest diagonal.
int32_t g_minimum_share = kLineSorMinimumShare;

// Orientation of one line solver: the axis along the lines, the axes of the
// outer and middle loops over the lines, and the two off-line couplings in
// the order their terms are subtracted from the right-hand side.
template <int32_t LineAxis, int32_t OuterAxis, int32_t MiddleAxis, int32_t Off1Axis,
          int32_t Off2Axis>
struct Orientation {
  static constexpr int32_t line = LineAxis, outer = OuterAxis, middle = MiddleAxis;
  static constexpr int32_t off1 = Off1Axis, off2 = Off2Axis;
};
using LinesX = Orientation<AxisX, AxisZ, AxisY, AxisY, AxisZ>;
using LinesY = Orientation<AxisY, AxisZ, AxisX, AxisX, AxisZ>;
using LinesZ = Orientation<AxisZ, AxisX, AxisY, AxisY, AxisX>;

// Sweep order. Line (a, b) of the outer and middle loops reads the pressures
// of lines (a, b-1) and (a-1, b) as updated in this iteration and those of
// (a, b+1) and (a+1, b) as left by the previous one; it is coupled to no
// other line. All lines with the same a + b (a diagonal) therefore see
// exactly the values they see in the loop order, whatever their order among
// themselves, once the lines with a smaller a + b are done. A sweep runs the
// diagonals by increasing a + b and the lines of one diagonal in groups, up
// to LineGroupSize of them side by side in the lanes of vectors; every
// number, and so the iterate, is the one the loop order gives.
//
// With several threads the outer index is cut into pieces, one a thread. A
// piece runs its diagonals in order; before diagonal d it waits until the
// piece before it (the lines a-1 next to its first ones) has finished
// diagonal d-1. Then the lines a-1 of diagonal d-1 it reads are updated, and
// the lines a-1 of diagonal d-1 that read its own lines of diagonal d as left
// by the previous iteration are done; the piece after it waits in turn for
// it. The pieces follow each other one diagonal apart, without a barrier
// between diagonals. The groups are kept in the state's work storage
// (LineSorWork).
//
// The pressures of a call sit in the packed layout of LineSorWork: a piece's
// rows hold its own lines, a group's lanes are consecutive slots of a row, and
// its neighbours are the same slots (or one on) of the rows of the diagonals
// before and after. A group at one end of a diagonal may be at a face of the
// grid, where a line reads its own pressure in place of the missing
// neighbour: the slot that neighbour would have holds a copy of the line's
// pressure, which every update of the line writes again (LineGroup::edge).
template <class O>
void BuildSchedule(const PressureSystem& system, int32_t threads, LineSorWork& schedule) {
  const int32_t outer = system.Extent(O::outer), middle = system.Extent(O::middle);
  const int32_t m = system.Extent(O::line);
  static_assert(O::off1 == O::middle && O::off2 == O::outer, "off-line axes in this order");
  const bool couple_middle = middle != 1, couple_outer = outer != 1;
  // A diagonal holds at most min(outer, middle) lines. Grids whose diagonals
  // are too short to share are swept by the calling thread alone: the
  // hand-over between threads costs more than their lines.
  const int32_t largest_diagonal = std::min(outer, middle) * m;
  const int32_t pieces = std::max(1, std::min({threads, outer, largest_diagonal / g_minimum_share}));
  schedule.pieces = pieces;
  schedule.middle = middle;
  schedule.groups = 0;
  int32_t rows = 0;
  int32_t packed = 0, handover = 0;
  for (int32_t t = 0; t < pieces; ++t) {
    schedule.piece_first[t] = schedule.groups;
    const int32_t a_lo = 1 + outer * t / pieces, a_hi = outer * (t + 1) / pieces;
    LinePiece& piece = schedule.piece[t];
    piece.a_lo = a_lo;
    piece.a_hi = a_hi;
    piece.packed = packed;
    piece.row = a_hi - a_lo + 3;
    piece.diagonals = a_hi - a_lo + middle;
    piece.handover = handover;
    handover += 2 * piece.diagonals * m;
    const int32_t across = m * piece.row;  // floats from one diagonal's rows to the next
    packed += (a_hi - a_lo + 1 + middle + 1) * across + LinePieceSlack;
    for (int32_t diagonal = a_lo + 1; diagonal <= a_hi + middle; ++diagonal) {
      const int32_t a_first = std::max(a_lo, diagonal - middle);
      const int32_t lines = std::min(a_hi, diagonal - 1) - a_first + 1;
      if (lines < 1) continue;
      const int32_t groups = (lines + LineGroupSize - 1) / LineGroupSize;
      for (int32_t n = 0; n < groups; ++n) {
        LineGroup& g = schedule.group[schedule.groups++];
        const int32_t lo = lines * n / groups, hi = lines * (n + 1) / groups;
        g.count = hi - lo;
        g.width = 4 * ((g.count + 3) / 4);
        g.diagonal = diagonal;
        g.rows = rows;
        rows += g.width * LineFields * m;
        g.packed = piece.packed + (diagonal - a_lo) * across + (a_first + lo - a_lo + 1);
        // Only the first and the last line of a diagonal can be at faces
        // (a = 1 or b = middle; a = outer or b = 1), at most one along each
        // off-line axis; an offset of 0 copies a lane onto itself.
        g.edges = false;
        for (int32_t& offset : g.edge) offset = 0;
        for (int32_t line = 0; line < g.count; ++line) {
          int32_t idx[3];
          idx[O::line] = 1;
          idx[O::outer] = a_first + lo + line;
          idx[O::middle] = diagonal - idx[O::outer];
          g.first[line] = BlockArray::Index(idx[0], idx[1], idx[2]);
          int32_t* const edge = g.edge + (line == 0 ? 0 : 2);
          const int32_t b = idx[O::middle], a = idx[O::outer];
          if (couple_middle && (b == 1 || b == middle)) edge[0] = b == 1 ? -across : across;
          if (couple_outer && (a == 1 || a == outer)) edge[1] = a == 1 ? -across - 1 : across + 1;
          g.edges = g.edges || edge[0] != 0 || edge[1] != 0;
        }
      }
    }
  }
  schedule.piece_first[pieces] = schedule.groups;
}

// The copies of the pressures of a group's lines at faces of the grid, at
// one position (`at`, the group's first slot there).
[[gnu::always_inline]] inline void CopyAtFaces(const LineGroup& group, float* at) {
  at[group.edge[0]] = at[0];
  at[group.edge[1]] = at[0];
  float* const last = at + group.count - 1;
  last[group.edge[2]] = *last;
  last[group.edge[3]] = *last;
}

// Where the pressures of line (a, b) of piece t are: the slot of its block
// 1 in the piece's rows (the block l is `row` floats on per position).
inline float* LineSlots(LineSorWork& work, int32_t t, int32_t a, int32_t b, int32_t m) {
  const LinePiece& piece = work.piece[t];
  return work.packed + piece.packed + (a + b - piece.a_lo) * m * piece.row + (a - piece.a_lo + 1);
}

// The pressures of a piece's first (High: last) line on diagonal d as the
// piece hands them to the piece before (after) it: m floats one after
// another, in the piece's own storage.
template <bool Last>
inline float* Handover(LineSorWork& work, int32_t t, int32_t diagonal, int32_t m) {
  const LinePiece& piece = work.piece[t];
  const int32_t n = (Last ? piece.diagonals : 0) + diagonal - piece.a_lo - 1;
  return work.handover + piece.handover + n * m;
}

// A piece's first and last lines of diagonal d that a neighbouring piece
// reads, into their hand-over storage (only the pieces with a neighbour on
// that side hand over).
inline void HandOver(LineSorWork& work, int32_t t, int32_t diagonal, int32_t m) {
  const LinePiece& piece = work.piece[t];
  const auto copy = [&](int32_t a, float* to) {
    const float* from = LineSlots(work, t, a, diagonal - a, m);
    for (int32_t l = 0; l < m; ++l, from += piece.row) to[l] = *from;
  };
  if (t > 0 && diagonal - piece.a_lo <= work.middle) {
    copy(piece.a_lo, Handover<false>(work, t, diagonal, m));
  }
  if (t + 1 < work.pieces && diagonal - piece.a_hi >= 1) {
    copy(piece.a_hi, Handover<true>(work, t, diagonal, m));
  }
}

// The pressures into the packed layout, with the copies at the faces and the
// hand-over storage; the slots beyond a piece's ends are filled from the
// neighbouring pieces' hand-over as the sweep reaches them (TakeOver).
template <class O>
void PackPressures(const BlockArray& pressures, LineSorWork& work, int32_t m) {
  constexpr int32_t step = Stride(O::line);
  for (int32_t t = 0; t < work.pieces; ++t) {
    const int32_t row = work.piece[t].row;
    int32_t diagonal = 0;
    for (int32_t n = work.piece_first[t]; n < work.piece_first[t + 1]; ++n) {
      const LineGroup& g = work.group[n];
      for (int32_t l = 0; l < m; ++l) {
        float* const at = work.packed + g.packed + l * row;
        for (int32_t line = 0; line < g.count; ++line) {
          at[line] = pressures.data[g.first[line] + l * step];
        }
        CopyAtFaces(g, at);
      }
      if (diagonal != 0 && g.diagonal != diagonal) HandOver(work, t, diagonal, m);
      diagonal = g.diagonal;
    }
    HandOver(work, t, diagonal, m);
  }
}

// The packed pressures back into the block array.
template <class O>
void UnpackPressures(const LineSorWork& work, int32_t m, BlockArray& pressures) {
  constexpr int32_t step = Stride(O::line);
  for (int32_t t = 0; t < work.pieces; ++t) {
    const int32_t row = work.piece[t].row;
    for (int32_t n = work.piece_first[t]; n < work.piece_first[t + 1]; ++n) {
      const LineGroup& g = work.group[n];
      for (int32_t l = 0; l < m; ++l) {
        const float* const at = work.packed + g.packed + l * row;
        for (int32_t line = 0; line < g.count; ++line) {
          pressures.data[g.first[line] + l * step] = at[line];
        }
      }
    }
  }
}

// Before piece t sweeps diagonal d: the neighbouring pieces' lines that its
// first and last lines of d read, into the slots beyond its ends. Line
// (a_lo - 1, b) of diagonal d-1 is final for this iteration (the piece
// before has finished d-1 and handed it over), and line (a_hi + 1, b) of
// diagonal d+1 is as the previous iteration handed it over (the piece after
// waits for this one to finish d before it starts d+1). Every piece reads and
// writes only its own rows; the hand-over storage is written by its piece and
// read by a neighbour at these times only.
inline void TakeOver(LineSorWork& work, int32_t t, int32_t diagonal, int32_t m) {
  const LinePiece& piece = work.piece[t];
  const auto copy = [&](const float* from, float* to) {
    for (int32_t l = 0; l < m; ++l, to += piece.row) *to = from[l];
  };
  if (t > 0 && diagonal - piece.a_lo <= work.middle) {
    const int32_t b = diagonal - piece.a_lo;
    copy(Handover<true>(work, t - 1, diagonal - 1, m),
         LineSlots(work, t, piece.a_lo, b - 1, m) - 1);  // slot a_lo - 1 of diagonal d-1
  }
  if (t + 1 < work.pieces && diagonal - piece.a_hi >= 1) {
    const int32_t b = diagonal - piece.a_hi;
    copy(Handover<false>(work, t + 1, diagonal + 1, m),
         LineSlots(work, t, piece.a_hi, b + 1, m) + 1);  // slot a_hi + 1 of diagonal d+1
  }
}

// H vectors of four floats side by side, one lane per line of a group: the
// arithmetic of the elimination lane by lane, in SSE registers. Two vectors
// give two independent chains of divisions, which overlap.
typedef float Float4 __attribute__((vector_size(4 * sizeof(float))));
typedef int32_t Bits4 __attribute__((vector_size(4 * sizeof(float))));

// (The loops over the vectors are written out, so that the vectors stay in
// registers.)
template <int32_t H>
struct Lanes {
  static constexpr int32_t kWidth = 4 * H;
  Float4 v[H];

  [[gnu::always_inline]] float operator[](int32_t lane) const { return v[lane / 4][lane % 4]; }

  [[gnu::always_inline]] void Load(const float* from) {
#pragma GCC unroll 4
    for (int32_t h = 0; h < H; ++h) std::memcpy(&v[h], from + 4 * h, sizeof(Float4));
  }
  [[gnu::always_inline]] void Store(float* to) const {
#pragma GCC unroll 4
    for (int32_t h = 0; h < H; ++h) std::memcpy(to + 4 * h, &v[h], sizeof(Float4));
  }

  // The first `count` lanes (at least 4*(H-1)+1 of them) to memory, and no
  // other: the floats beyond are other lines' pressures.
  [[gnu::always_inline]] void StoreFirst(float* to, int32_t count) const {
#pragma GCC unroll 4
    for (int32_t h = 0; h < H - 1; ++h) std::memcpy(to + 4 * h, &v[h], sizeof(Float4));
    float* const last = to + 4 * (H - 1);
    switch (count - 4 * (H - 1)) {
      case 1: last[0] = v[H - 1][0]; break;
      case 2: std::memcpy(last, &v[H - 1], 2 * sizeof(float)); break;
      case 3:
        std::memcpy(last, &v[H - 1], 2 * sizeof(float));
        last[2] = v[H - 1][2];
        break;
      default: std::memcpy(last, &v[H - 1], sizeof(Float4)); break;
    }
  }

  // Each lane becomes change's lane (its sign bit cleared: the absolute
  // value) where that exceeds this one's; a NaN never does.
  [[gnu::always_inline]] void RaiseToAbs(const Lanes& change) {
#pragma GCC unroll 4
    for (int32_t h = 0; h < H; ++h) {
      const Bits4 magnitude = reinterpret_cast<Bits4>(change.v[h]) & 0x7fffffff;
      const Bits4 larger = reinterpret_cast<Float4>(magnitude) > v[h];
      v[h] = reinterpret_cast<Float4>((magnitude & larger) |
                                      (reinterpret_cast<Bits4>(v[h]) & ~larger));
    }
  }

  // Each lane of best becomes this one's where that is larger, for the first
  // `count` lanes, all of them numbers >= 0 (the others are padding).
  [[gnu::always_inline]] void RaiseFirst(int32_t count, Float4& best) const {
#pragma GCC unroll 4
    for (int32_t h = 0; h < H; ++h) {
      const Bits4 lane = Bits4{0, 1, 2, 3} + 4 * h;
      const Bits4 valid = lane < count;
      const Float4 value = reinterpret_cast<Float4>(reinterpret_cast<Bits4>(v[h]) & valid);
      const Bits4 larger = value > best;
      best = reinterpret_cast<Float4>((reinterpret_cast<Bits4>(value) & larger) |
                                      (reinterpret_cast<Bits4>(best) & ~larger));
    }
  }

  bool AnyZero() const {
    for (int32_t lane = 0; lane < kWidth; ++lane) {
      if ((*this)[lane] == 0.0f) return true;
    }
    return false;
  }
};

#define QUARLING_LANE_OPERATOR(op)                                               \
  template <int32_t H>                                                           \
  [[gnu::always_inline]] inline Lanes<H> operator op(const Lanes<H>& a,          \
                                                     const Lanes<H>& b) {        \
    Lanes<H> r;                                                                  \
    _Pragma("GCC unroll 4") for (int32_t h = 0; h < H; ++h) r.v[h] = a.v[h] op b.v[h]; \
    return r;                                                                    \
  }                                                                              \
  template <int32_t H>                                                           \
  [[gnu::always_inline]] inline Lanes<H> operator op(float a, const Lanes<H>& b) { \
    Lanes<H> r;                                                                  \
    _Pragma("GCC unroll 4") for (int32_t h = 0; h < H; ++h) r.v[h] = a op b.v[h]; \
    return r;                                                                    \
  }
QUARLING_LANE_OPERATOR(+)
QUARLING_LANE_OPERATOR(-)
QUARLING_LANE_OPERATOR(*)
QUARLING_LANE_OPERATOR(/)
#undef QUARLING_LANE_OPERATOR

// The group's first sweep copies its lines' coefficients into its rows;
// padding lanes get an identity row (d = 1, all else 0), so that they divide
// by nothing that is 0. (They read the slots after the group's lines, in the
// piece's own rows, and write none.)
template <class O, int32_t W>
inline void FillRow(const PressureSystem& system, const LineGroup& group, int32_t l, float* row) {
  constexpr int32_t step = Stride(O::line);
  const float* const field[LineFields] = {
      system.Lower(O::line).data, system.Diagonal().data,    system.Upper(O::line).data,
      system.RightHandSide().data, system.Lower(O::off1).data, system.Upper(O::off1).data,
      system.Lower(O::off2).data,  system.Upper(O::off2).data};
  const int32_t count = group.count;
  for (int32_t f = 0; f < LineFields; ++f) {
    for (int32_t n = 0; n < count; ++n) row[f * W + n] = field[f][group.first[n] + l * step];
    for (int32_t n = count; n < W; ++n) row[f * W + n] = f == LinePivot ? 1.0f : 0.0f;
  }
}

// Solves the lines of one group side by side in W lanes: each line's
// right-hand side with the latest neighbouring pressures, the elimination
// g(1) = r(1)/d(1), g(i) = (r(i) - a(i) g(i-1))/w(i), the back substitution
// x(m) = g(m), x(i) = g(i) - u(i) x(i+1), and the over-relaxed update of the
// packed pressures (position l of the lanes `row` floats after position l-1,
// the rows of the diagonals before and after `across` floats away); each lane of
// largest_change is raised to the largest absolute pressure change of the
// group's lines in that lane. With Factor the group first fills its rows and
// forms its lines' w(1) = d(1), u(i) = c(i)/w(i),
// w(i+1) = d(i+1) - u(i) a(i+1); it returns false, before dividing by it, at
// a zero pivot. Each lane takes the operations of the scalar elimination in
// their order, so each line's numbers are the same.
template <class O, bool Couple1, bool Couple2, bool Factor, bool Edges, int32_t H>
bool SweepGroup(const PressureSystem& system, float* packed, int32_t row, int32_t across,
                const LineGroup& group, float* rows, LineScratch& scratch, int32_t m,
                float omega, float omega1, Float4& largest_change) {
  using V = Lanes<H>;
  constexpr int32_t W = V::kWidth;
  constexpr int32_t stride = LineFields * W;  // floats per position
  float* const lanes = packed + group.packed;
  const int32_t count = group.count;
  V g_prev{}, u_prev{};
  for (int32_t l = 0; l < m; ++l) {
    float* const coefficients = rows + l * stride;
    if (Factor) FillRow<O, W>(system, group, l, coefficients);
    const float* const at = lanes + l * row;
    V r;
    r.Load(coefficients + LineRhs * W);
    // r - P(below) * lower - P(above) * upper along one off-line axis: the
    // middle axis, (a, b-1) and (a, b+1); then the outer one, (a-1, b) and
    // (a+1, b).
    const auto couple = [&](const float* below_at, const float* above_at, int32_t lower)
                            __attribute__((always_inline)) {
      V below, above, lo, up;
      below.Load(below_at);
      above.Load(above_at);
      lo.Load(coefficients + lower * W);
      up.Load(coefficients + (lower + 1) * W);
      r = (r - below * lo) - above * up;
    };
    if (Couple1) couple(at - across, at + across, LineLower1);
    if (Couple2) couple(at - across - 1, at + across + 1, LineLower2);
    V w, a;
    w.Load(coefficients + LinePivot * W);
    a.Load(coefficients + LineLower * W);
    if (Factor) {
      if (l > 0) w = w - u_prev * a;
      if (w.AnyZero()) return false;
      w.Store(coefficients + LinePivot * W);
      if (l < m - 1) {
        V c;
        c.Load(coefficients + LineRatio * W);
        u_prev = c / w;
        u_prev.Store(coefficients + LineRatio * W);
      }
    }
    const V g = l == 0 ? r / w : (r - a * g_prev) / w;
    g.Store(scratch.g + l * W);
    g_prev = g;
  }
  V x = g_prev;
  V largest{};
  for (int32_t l = m - 1; l >= 0; --l) {
    if (l < m - 1) {
      V g, u;
      g.Load(scratch.g + l * W);
      u.Load(rows + l * stride + LineRatio * W);
      x = g - u * x;
    }
    // The pressures before the update: nothing has written the lanes' own
    // slots of position l since the elimination read their neighbours.
    float* const at = lanes + l * row;
    V q;
    q.Load(at);
    const V updated = omega * x + omega1 * q;
    updated.StoreFirst(at, count);
    // (Only these lines read the copies, in the next iteration.)
    if (Edges) CopyAtFaces(group, at);
    largest.RaiseToAbs(updated - q);
  }
  largest.RaiseFirst(count, largest_change);
  return true;
}

// The groups of one piece, the largest change of their lines to
// work.change[piece]; false at a zero pivot.
template <class O, bool Couple1, bool Couple2, bool Factor, class Wait>
bool SweepPiece(const PressureSystem& system, LineSorWork& work, int32_t piece, int32_t m,
                float omega, float omega1, Wait&& wait) {
  static_assert(LineGroupSize == 16, "one case per width");
  LineScratch& scratch = work.scratch[piece];
  const int32_t row = work.piece[piece].row, across = m * row;
  float* const packed = work.packed;
  int32_t diagonal = 0;
  Float4 largest{};
  for (int32_t n = work.piece_first[piece]; n < work.piece_first[piece + 1]; ++n) {
    const LineGroup& g = work.group[n];
    if (g.diagonal != diagonal) {
      if (work.pieces > 1 && diagonal != 0) HandOver(work, piece, diagonal, m);
      diagonal = g.diagonal;
      wait(diagonal);
      if (work.pieces > 1) TakeOver(work, piece, diagonal, m);
    }
    float* const rows = work.rows + g.rows;
    // The groups at faces of the grid copy their lines' pressures at every
    // update.
    const auto sweep = [&]<bool Edges, int32_t H>() {
      return SweepGroup<O, Couple1, Couple2, Factor, Edges, H>(
          system, packed, row, across, g, rows, scratch, m, omega, omega1, largest);
    };
    const auto sweep_width = [&]<bool Edges>() {
      switch (g.width) {
        case 4: return sweep.template operator()<Edges, 1>();
        case 8: return sweep.template operator()<Edges, 2>();
        case 12: return sweep.template operator()<Edges, 3>();
        default: return sweep.template operator()<Edges, 4>();
      }
    };
    const bool ok = g.edges ? sweep_width.template operator()<true>()
                            : sweep_width.template operator()<false>();
    if (!ok) return false;
  }
  if (work.pieces > 1) HandOver(work, piece, diagonal, m);
  float& change = work.change[piece];
  change = 0.0f;
  for (int32_t lane = 0; lane < 4; ++lane) {
    if (largest[lane] > change) change = largest[lane];
  }
  return true;
}

// How far each piece has come: every diagonal up to `done` finished. On a
// cache line of its own, as the neighbouring pieces poll it.
struct alignas(64) PieceProgress {
  std::atomic<int32_t> done{0};
};

// Waits until value reaches at least target: spins, then yields the core
// for as long as it takes (the piece waited for is running).
inline void AwaitAtLeast(const std::atomic<int32_t>& value, int32_t target) {
  AwaitSpinningThenYielding([&] { return value.load(std::memory_order_acquire) >= target; },
                            std::chrono::nanoseconds::max());
}

// One iteration over all lines; false at a zero pivot (first iteration only).
// dmax, the largest change of all lines, is the same whatever the order the
// groups are combined in: no NaN ever becomes the largest.
template <class O, bool Couple1, bool Couple2, bool Factor>
bool Sweep(const PressureSystem& system, LineSorWork& work, int32_t m, float omega,
           float omega1, float& dmax) {
  dmax = 0.0f;
  if (work.pieces == 1) {
    if (!SweepPiece<O, Couple1, Couple2, Factor>(system, work, 0, m, omega, omega1,
                                                 [](int32_t) {})) {
      return false;
    }
  } else {
    // One piece a thread; a piece waits only for the one before it, which is
    // running or done (on fewer processors than threads a thread runs its
    // pieces one after another in increasing order).
    PieceProgress progress[MaxWorkerThreads];
    std::atomic<bool> failed{false};
    constexpr int32_t kAll = std::numeric_limits<int32_t>::max();
    ParallelFor(0, work.pieces, [&](int32_t lo, int32_t hi) {
      for (int32_t t = lo; t < hi; ++t) {
        const auto wait = [&](int32_t diagonal) {
          // Everything before this diagonal is done here.
          progress[t].done.store(diagonal - 1, std::memory_order_release);
          if (t > 0) AwaitAtLeast(progress[t - 1].done, diagonal - 1);
        };
        if (!SweepPiece<O, Couple1, Couple2, Factor>(system, work, t, m, omega, omega1,
                                                     wait)) {
          failed.store(true, std::memory_order_relaxed);
        }
        progress[t].done.store(kAll, std::memory_order_release);
      }
    });
    if (failed.load(std::memory_order_relaxed)) return false;
  }
  for (int32_t t = 0; t < work.pieces; ++t) {
    if (work.change[t] > dmax) dmax = work.change[t];
  }
  return true;
}

template <class O, bool Factor>
bool SweepLines(const PressureSystem& a, LineSorWork& work, int32_t m, bool couple1,
                bool couple2, float omega, float omega1, float& dmax) {
  if (couple1) {
    return couple2 ? Sweep<O, true, true, Factor>(a, work, m, omega, omega1, dmax)
                   : Sweep<O, true, false, Factor>(a, work, m, omega, omega1, dmax);
  }
  return couple2 ? Sweep<O, false, true, Factor>(a, work, m, omega, omega1, dmax)
                 : Sweep<O, false, false, Factor>(a, work, m, omega, omega1, dmax);
}

// The block of the first zero pivot in the loop order of the lines (the
// grouped sweep may meet another one first).
template <class O>
BlockIndex FindZeroPivot(const PressureSystem& system, LineArrays& line) {
  const BlockArray& lower = system.Lower(O::line);
  const BlockArray& upper = system.Upper(O::line);
  const BlockArray& E = system.Diagonal();
  const int32_t m = system.Extent(O::line);
  int32_t idx[3];
  for (int32_t a = 1; a <= system.Extent(O::outer); ++a) {
    for (int32_t b = 1; b <= system.Extent(O::middle); ++b) {
      idx[O::outer] = a;
      idx[O::middle] = b;
      for (int32_t l = 1; l <= m; ++l) {
        idx[O::line] = l;
        line.a[l] = lower(idx[0], idx[1], idx[2]);
        line.d[l] = E(idx[0], idx[1], idx[2]);
        line.c[l] = upper(idx[0], idx[1], idx[2]);
      }
      const int32_t pivot = FactorLine(m, line.a, line.d, line.c, line.w, line.u);
      if (pivot == 0) continue;
      idx[O::line] = pivot;
      return {idx[AxisX], idx[AxisY], idx[AxisZ]};
    }
  }
  return {};
}

// THETA, the ratio of successive largest changes, and from it, when two
// successive ratios differ by at most TOL1, the estimate RHO1 and the new
// OMEGA = 2/(sqrt(1 - RHO1) + 1). After an iteration that changed nothing
// the ratio is 0.
void AdaptOverRelaxation(float DMAX, float DMAX_prev, float THETA_prev, float TOL1, float& THETA,
                         float& RHO1, float& OMEGA) {
  THETA = DMAX_prev != 0.0f ? DMAX / DMAX_prev : 0.0f;
  if (std::fabs(THETA - THETA_prev) > TOL1) return;
  // The estimate divides by THETA * OMEGA * OMEGA; when that is 0 (an exact
  // solve gives THETA = 0) it is undefined and OMEGA stays.
  const float denominator = THETA * OMEGA * OMEGA;
  if (denominator == 0.0f) return;
  const float t = OMEGA - 1.0f + THETA;
  RHO1 = t * t / denominator;
  if (RHO1 < 1.0f) OMEGA = 2.0f / (std::sqrt(1.0f - RHO1) + 1.0f);
}

// The first iteration: the sweep order, the pressures into the packed
// layout, and a sweep that forms the line factors on its way. False at a zero
// pivot (the pressures given are untouched). It runs once a call and stays out
// of line, so that the later sweeps, where the time goes, are compiled into
// the iteration loop.
template <class O>
[[gnu::noinline]] bool FirstSweep(const PressureSystem& system, const BlockArray& pressures,
                                  LineSorWork& work, bool couple1, bool couple2, float omega,
                                  float omega1, float& dmax) {
  BuildSchedule<O>(system, WorkerThreads(), work);
  const int32_t m = system.Extent(O::line);
  PackPressures<O>(pressures, work, m);
  return SweepLines<O, true>(system, work, m, couple1, couple2, omega, omega1, dmax);
}

template <class O>
SolverReport LineOverRelaxation(const PressureSystem& system, BlockArray& pressures,
                                const SolverSettings& settings, WorkspaceState& work) {
  const int32_t m = system.Extent(O::line);
  const bool couple1 = system.Extent(O::off1) != 1;
  const bool couple2 = system.Extent(O::off2) != 1;

  int32_t iterations = 0;
  float DMAX = 1.0f;
  float THETA = 0.0f;
  float RHO1 = 0.0f;
  float OMEGA = settings.omega;
  // From the first sweep on the iterate is in the packed layout; every
  // return but that at a zero pivot puts it back into the pressures.
  bool packed = false;
  auto finish = [&](SolveStatus status) {
    if (packed) UnpackPressures<O>(work.LineSor, m, pressures);
    SolverReport report;
    report.status = status;
    report.iterations = iterations;
    report.largest_change = DMAX;
    report.change_ratio = THETA;
    report.rho = RHO1;
    report.omega = OMEGA;
    return report;
  };
  for (;;) {
    const float DMAX_prev = DMAX;
    const float THETA_prev = THETA;
    const float omega1 = 1.0f - OMEGA;
    if (iterations >= settings.max_iterations) return finish(SolveStatus::IterationLimit);

    ++iterations;
    if (m < 1) {
      DMAX = 0.0f;
    } else if (iterations == 1) {
      if (!FirstSweep<O>(system, pressures, work.LineSor, couple1, couple2, OMEGA, omega1,
                         DMAX)) {
        iterations = 0;
        SolverReport report = finish(SolveStatus::ZeroPivot);
        report.zero_pivot_block = FindZeroPivot<O>(system, work.Line);
        return report;
      }
      packed = true;
    } else {
      SweepLines<O, false>(system, work.LineSor, m, couple1, couple2, OMEGA, omega1, DMAX);
    }

    if (settings.omega_tolerance != 0.0f) {
      AdaptOverRelaxation(DMAX, DMAX_prev, THETA_prev, settings.omega_tolerance, THETA, RHO1,
                          OMEGA);
    }
    if (DMAX <= settings.tolerance) return finish(SolveStatus::Converged);
  }
}

}  // namespace

void SetLineSorMinimumShare(int32_t blocks) { g_minimum_share = std::max(1, blocks); }

SolverReport SolveLineOverRelaxationX(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work) {
  return LineOverRelaxation<LinesX>(system, pressures, settings, work);
}

SolverReport SolveLineOverRelaxationY(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work) {
  return LineOverRelaxation<LinesY>(system, pressures, settings, work);
}

SolverReport SolveLineOverRelaxationZ(const PressureSystem& system, BlockArray& pressures,
                                      const SolverSettings& settings, WorkspaceState& work) {
  return LineOverRelaxation<LinesZ>(system, pressures, settings, work);
}

}  // namespace quarling
