// Line successive over-relaxation of the pressure system (were LSORX, LSORY
// and LSORZ).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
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

// Blocks below which a sweep runs on the calling thread alone.
constexpr int32_t kMinParallelBlocks = 256;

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
template <class O>
void BuildSchedule(const PressureSystem& system, int32_t threads, LineSorWork& schedule) {
  const int32_t outer = system.Extent(O::outer), middle = system.Extent(O::middle);
  const int32_t m = system.Extent(O::line);
  // Grids of few blocks are swept by the calling thread alone: the hand-over
  // between threads costs more than their lines.
  int32_t pieces = std::min(threads, outer);
  if (outer * middle * m < kMinParallelBlocks) pieces = 1;
  schedule.pieces = pieces;
  schedule.groups = 0;
  int32_t rows = 0;
  for (int32_t t = 0; t < pieces; ++t) {
    schedule.piece_first[t] = schedule.groups;
    const int32_t a_lo = 1 + outer * t / pieces, a_hi = outer * (t + 1) / pieces;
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
        for (int32_t line = 0; line < g.count; ++line) {
          int32_t idx[3];
          idx[O::line] = 1;
          idx[O::outer] = a_first + lo + line;
          idx[O::middle] = diagonal - idx[O::outer];
          LineRef& ref = g.line[line];
          ref.first = BlockArray::Index(idx[0], idx[1], idx[2]);
          ref.down1 = idx[O::off1] == 1 ? 0 : Stride(O::off1);
          ref.up1 = idx[O::off1] == system.Extent(O::off1) ? 0 : Stride(O::off1);
          ref.down2 = idx[O::off2] == 1 ? 0 : Stride(O::off2);
          ref.up2 = idx[O::off2] == system.Extent(O::off2) ? 0 : Stride(O::off2);
        }
      }
    }
  }
  schedule.piece_first[pieces] = schedule.groups;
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

  // The lanes' p[at[lane] + shift], built in registers.
  [[gnu::always_inline]] void Gather(const float* p, const int32_t* at, int32_t shift) {
#pragma GCC unroll 4
    for (int32_t h = 0; h < H; ++h) {
      const int32_t* const a = at + 4 * h;
      v[h] = Float4{p[a[0] + shift], p[a[1] + shift], p[a[2] + shift], p[a[3] + shift]};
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
// padding lanes get an identity row (d = 1, all else 0), so that their
// arithmetic stays finite and divides by nothing that is 0.
template <class O, int32_t W>
inline void FillRow(const PressureSystem& system, const LineGroup& group, int32_t l, float* row) {
  constexpr int32_t step = Stride(O::line);
  const float* const field[LineFields] = {
      system.Lower(O::line).data, system.Diagonal().data,    system.Upper(O::line).data,
      system.RightHandSide().data, system.Lower(O::off1).data, system.Upper(O::off1).data,
      system.Lower(O::off2).data,  system.Upper(O::off2).data};
  for (int32_t f = 0; f < LineFields; ++f) {
    for (int32_t n = 0; n < W; ++n) {
      row[f * W + n] = n < group.count ? field[f][group.line[n].first + l * step]
                                       : (f == LinePivot ? 1.0f : 0.0f);
    }
  }
}

// Solves the lines of one group side by side in W lanes: each line's
// right-hand side with the latest neighbouring pressures, the elimination
// g(1) = r(1)/d(1), g(i) = (r(i) - a(i) g(i-1))/w(i), the back substitution
// x(m) = g(m), x(i) = g(i) - u(i) x(i+1), and the over-relaxed update of P;
// dmax is the largest absolute pressure change of the group's lines. With
// Factor the group first fills its rows and forms its lines' w(1) = d(1),
// u(i) = c(i)/w(i), w(i+1) = d(i+1) - u(i) a(i+1); it returns false, before
// dividing by it, at a zero pivot. Each lane takes the operations of the
// scalar elimination in their order, so each line's numbers are the same.
template <class O, bool Couple1, bool Couple2, bool Factor, int32_t H>
bool SweepGroup(const PressureSystem& system, float* p, const LineGroup& group, float* rows,
                LineScratch& scratch, int32_t m, float omega, float omega1, float& dmax) {
  using V = Lanes<H>;
  constexpr int32_t W = V::kWidth;
  constexpr int32_t step = Stride(O::line);
  constexpr int32_t stride = LineFields * W;  // floats per position
  // The elements of the lanes' first blocks and of their off-line
  // neighbours. Padding lanes read the pressures of the first line (and
  // write none).
  int32_t first[W], below1[W], above1[W], below2[W], above2[W];
  for (int32_t n = 0; n < W; ++n) {
    const LineRef& line = group.line[n < group.count ? n : 0];
    first[n] = line.first;
    below1[n] = line.first - line.down1;
    above1[n] = line.first + line.up1;
    below2[n] = line.first - line.down2;
    above2[n] = line.first + line.up2;
  }
  // The second off-line axis is the outer one: the first and last lines'
  // neighbours along it may belong to the pieces of other threads, which
  // have just written them. Their cache lines are asked for at once, not one
  // by one as the elimination reaches them.
  if (Couple2) {
    constexpr int32_t kFloatsPerCacheLine = 16;
    constexpr int32_t positions = step == 1 ? kFloatsPerCacheLine : 1;
    for (int32_t l = 0; l < m; l += positions) {
      __builtin_prefetch(p + below2[0] + l * step);
      __builtin_prefetch(p + above2[group.count - 1] + l * step);
    }
  }
  V g_prev{}, u_prev{};
  for (int32_t l = 0; l < m; ++l) {
    float* const row = rows + l * stride;
    if (Factor) FillRow<O, W>(system, group, l, row);
    const int32_t at = l * step;
    V q, r;
    q.Gather(p, first, at);
    r.Load(row + LineRhs * W);
    // r - P(below) * lower - P(above) * upper along one off-line axis.
    const auto couple = [&](const int32_t* below_at, const int32_t* above_at,
                             int32_t lower) __attribute__((always_inline)) {
      V below, above, lo, up;
      below.Gather(p, below_at, at);
      above.Gather(p, above_at, at);
      lo.Load(row + lower * W);
      up.Load(row + (lower + 1) * W);
      r = (r - below * lo) - above * up;
    };
    if (Couple1) couple(below1, above1, LineLower1);
    if (Couple2) couple(below2, above2, LineLower2);
    V w, a;
    w.Load(row + LinePivot * W);
    a.Load(row + LineLower * W);
    if (Factor) {
      if (l > 0) w = w - u_prev * a;
      if (w.AnyZero()) return false;
      w.Store(row + LinePivot * W);
      if (l < m - 1) {
        V c;
        c.Load(row + LineRatio * W);
        u_prev = c / w;
        u_prev.Store(row + LineRatio * W);
      }
    }
    const V g = l == 0 ? r / w : (r - a * g_prev) / w;
    g.Store(scratch.g + l * W);
    q.Store(scratch.q + l * W);
    g_prev = g;
  }
  V x = g_prev;
  V largest{};
  for (int32_t l = m - 1; l >= 0; --l) {
    const float* const row = rows + l * stride;
    if (l < m - 1) {
      V g, u;
      g.Load(scratch.g + l * W);
      u.Load(row + LineRatio * W);
      x = g - u * x;
    }
    V q;
    q.Load(scratch.q + l * W);
    const V updated = omega * x + omega1 * q;
    const int32_t at = l * step;
    // (Written out lane by lane: each test keeps its outcome for the whole
    // group.)
#pragma GCC unroll 16
    for (int32_t n = 0; n < W; ++n) {
      if (n < group.count) p[first[n] + at] = updated[n];
    }
    largest.RaiseToAbs(updated - q);
  }
  dmax = 0.0f;
  for (int32_t n = 0; n < group.count; ++n) {
    if (largest[n] > dmax) dmax = largest[n];
  }
  return true;
}

// The groups of one piece, each one's largest change to work.change;
// false at a zero pivot.
template <class O, bool Couple1, bool Couple2, bool Factor, class Wait>
bool SweepPiece(const PressureSystem& system, float* p, LineSorWork& work, int32_t piece,
                int32_t m, float omega, float omega1, Wait&& wait) {
  static_assert(LineGroupSize == 16, "one case per width");
  LineScratch& scratch = work.scratch[piece];
  for (int32_t n = work.piece_first[piece]; n < work.piece_first[piece + 1]; ++n) {
    const LineGroup& g = work.group[n];
    wait(g.diagonal);
    float* const rows = work.rows + g.rows;
    float& change = work.change[n];
    bool ok;
    switch (g.width) {
      case 4: ok = SweepGroup<O, Couple1, Couple2, Factor, 1>(system, p, g, rows, scratch, m, omega, omega1, change); break;
      case 8: ok = SweepGroup<O, Couple1, Couple2, Factor, 2>(system, p, g, rows, scratch, m, omega, omega1, change); break;
      case 12: ok = SweepGroup<O, Couple1, Couple2, Factor, 3>(system, p, g, rows, scratch, m, omega, omega1, change); break;
      default: ok = SweepGroup<O, Couple1, Couple2, Factor, 4>(system, p, g, rows, scratch, m, omega, omega1, change); break;
    }
    if (!ok) return false;
  }
  return true;
}

// How far each piece has come: every diagonal up to `done` finished. On a
// cache line of its own, as the neighbouring pieces poll it.
struct alignas(64) PieceProgress {
  std::atomic<int32_t> done{0};
};

// Waits until value reaches at least target: spins, then yields the core.
inline void AwaitAtLeast(const std::atomic<int32_t>& value, int32_t target) {
  for (int32_t n = 0; value.load(std::memory_order_acquire) < target; ++n) {
    if (n >= 4000) std::this_thread::yield();
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

// One iteration over all lines; false at a zero pivot (first iteration only).
// dmax, the largest change of all groups, is the same whatever the order the
// groups are combined in: no NaN ever becomes the largest.
template <class O, bool Couple1, bool Couple2, bool Factor>
bool Sweep(const PressureSystem& system, float* p, LineSorWork& work, int32_t m, float omega,
           float omega1, float& dmax) {
  dmax = 0.0f;
  if (work.pieces == 1) {
    if (!SweepPiece<O, Couple1, Couple2, Factor>(system, p, work, 0, m, omega, omega1,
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
        if (!SweepPiece<O, Couple1, Couple2, Factor>(system, p, work, t, m, omega, omega1,
                                                     wait)) {
          failed.store(true, std::memory_order_relaxed);
        }
        progress[t].done.store(kAll, std::memory_order_release);
      }
    });
    if (failed.load(std::memory_order_relaxed)) return false;
  }
  for (int32_t n = 0; n < work.groups; ++n) {
    if (work.change[n] > dmax) dmax = work.change[n];
  }
  return true;
}

template <class O, bool Factor>
bool SweepLines(const PressureSystem& a, float* p, LineSorWork& work, int32_t m, bool couple1,
                bool couple2, float omega, float omega1, float& dmax) {
  if (couple1) {
    return couple2 ? Sweep<O, true, true, Factor>(a, p, work, m, omega, omega1, dmax)
                   : Sweep<O, true, false, Factor>(a, p, work, m, omega, omega1, dmax);
  }
  return couple2 ? Sweep<O, false, true, Factor>(a, p, work, m, omega, omega1, dmax)
                 : Sweep<O, false, false, Factor>(a, p, work, m, omega, omega1, dmax);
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

// The first iteration: the sweep order, and a sweep that forms the line
// factors on its way. False at a zero pivot, with the pressures put back as
// the call was given them. It runs once a call and stays out of line, so that
// the later sweeps, where the time goes, are compiled into the iteration loop.
template <class O>
[[gnu::noinline]] bool FirstSweep(const PressureSystem& system, BlockArray& pressures,
                                  WorkspaceState& work, bool couple1, bool couple2, float omega,
                                  float omega1, float& dmax) {
  BuildSchedule<O>(system, WorkerThreads(), work.LineSor);
  BlockArray& start = work.Work3;
  start = pressures;
  const int32_t m = system.Extent(O::line);
  if (SweepLines<O, true>(system, pressures.data, work.LineSor, m, couple1, couple2, omega,
                          omega1, dmax)) {
    return true;
  }
  pressures = start;
  return false;
}

template <class O>
SolverReport LineOverRelaxation(const PressureSystem& system, BlockArray& pressures,
                                const SolverSettings& settings, WorkspaceState& work) {
  const int32_t m = system.Extent(O::line);
  const bool couple1 = system.Extent(O::off1) != 1;
  const bool couple2 = system.Extent(O::off2) != 1;
  float* const p = pressures.data;

  int32_t iterations = 0;
  float DMAX = 1.0f;
  float THETA = 0.0f;
  float RHO1 = 0.0f;
  float OMEGA = settings.omega;
  auto finish = [&](SolveStatus status) {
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
      if (!FirstSweep<O>(system, pressures, work, couple1, couple2, OMEGA, omega1, DMAX)) {
        iterations = 0;
        SolverReport report = finish(SolveStatus::ZeroPivot);
        report.zero_pivot_block = FindZeroPivot<O>(system, work.Line);
        return report;
      }
    } else {
      SweepLines<O, false>(system, p, work.LineSor, m, couple1, couple2, OMEGA, omega1, DMAX);
    }

    if (settings.omega_tolerance != 0.0f) {
      AdaptOverRelaxation(DMAX, DMAX_prev, THETA_prev, settings.omega_tolerance, THETA, RHO1,
                          OMEGA);
    }
    if (DMAX <= settings.tolerance) return finish(SolveStatus::Converged);
  }
}

}  // namespace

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
