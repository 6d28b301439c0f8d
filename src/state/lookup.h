#pragma once
// Table lookups: the only way the rock and PVT tables are read.
//
// Every lookup is given an argument column X and a value column Y of the same
// table kind (RegionTable, element (IREG, N)), the region IREG (1-based) and that
// region's entry count N, e.g.
//   bo = LinearLookup(ipvt, s.POT, s.BO, s.NOIL(ipvt), p);
// Entries 1..N of X are expected in increasing order. The table section
// refuses (fatal) pressure columns that decrease; the saturation column SAT
// and RSO (read backwards for the bubble point) are not checked for order,
// and the walks of StepLookup and LinearLookup give a defined result for
// any order. Where a column is known to be finite and never decreasing (the
// pressure columns; SAT and RSO where their recorded order, TableOrder in
// state/table_state.h, says so) the bisecting and guided lookups below give
// the walk's numbers at less cost. The lookups are pure, allocation-free
// and run several million times in a long run, so their bodies live here to
// be inlined.
//
// Interpolation is carried in double precision from the single-precision table
// values and rounded to single precision once, at the end.
//
// Outside the tables' contract the lookups stay inside the arrays and never
// divide by zero: a region outside 1..MaxRegions or a count below 1 gives 0; a
// count above MaxTableEntries is taken as MaxTableEntries; a table of a single
// entry gives that entry's value for every argument; an interval of zero width
// (two equal arguments) gives the value at its lower end.
#include <cmath>
#include <cstdint>

#include "state/arrays.h"
#include "state/capacities.h"
#include "state/region.h"

namespace quarling {

namespace lookup_detail {
// Clamps the entry count to the capacity; false when the lookup has no table.
inline bool UsableTable(int32_t ireg, int32_t& n) {
  if (!IsRegion(ireg) || n < 1) return false;
  if (n > MaxTableEntries) n = MaxTableEntries;
  return true;
}

// Y at x in the interval (X(i-1), X(i)), i >= 2; an interval of zero width
// gives Y(i-1).
inline float Interpolate(int32_t ireg, const RegionTable& x, const RegionTable& y, int32_t i,
                         float arg) {
  const double x0 = x(ireg, i - 1);
  const double y0 = y(ireg, i - 1);
  const double width = static_cast<double>(x(ireg, i)) - x0;
  if (width == 0.0) return y(ireg, i - 1);
  const double value = (static_cast<double>(y(ireg, i)) - y0) * (static_cast<double>(arg) - x0) / width + y0;
  return static_cast<float>(value);
}
}  // namespace lookup_detail

// Step lookup for the slope tables (DBODP, DRSODP over POT; DBWDP, DRSWDP over
// PWT; DBGDP over PGT), whose entry I holds the value of the interval
// (X(I-1), X(I)]. Returns Y(N) for x >= X(N), otherwise Y(I) of the first
// I = 2..N with X(I) >= x; so any x <= X(2) gives Y(2) and Y(1) is returned only
// by a one-entry table.
inline float StepLookup(int32_t ireg, const RegionTable& x, const RegionTable& y, int32_t n,
                        float arg) {
  if (!lookup_detail::UsableTable(ireg, n)) return 0.0f;
  if (arg >= x(ireg, n)) return y(ireg, n);
  for (int32_t i = 2; i <= n; ++i) {
    if (x(ireg, i) >= arg) return y(ireg, i);
  }
  // Only a one-entry table (or an argument that compares with nothing) gets here.
  return y(ireg, n);
}

// Linear interpolation of Y against X at x: constant Y(N) for x >= X(N); below
// X(1) the first interval is extended linearly (no clamping at the bottom). An
// argument equal to an interior entry X(I) lies in the interval starting at
// X(I) and returns Y(I) exactly.
//
// The lookup is done in two halves, so that a caller reading several value
// columns at one argument searches the argument column once: LinearPoint
// (where the argument lies) and LinearValue (the value there).
struct TablePoint {
  float arg;
  int32_t entry;  // 0: no table (the value is 0)
  bool between;   // interpolate in (X(entry-1), X(entry)); otherwise Y(entry)
};

inline TablePoint LinearPoint(int32_t ireg, const RegionTable& x, int32_t n, float arg) {
  if (!lookup_detail::UsableTable(ireg, n)) return {arg, 0, false};
  if (arg >= x(ireg, n)) return {arg, n, false};
  for (int32_t i = 2; i <= n; ++i) {
    if (x(ireg, i) > arg) return {arg, i, true};
  }
  return {arg, n, false};
}

inline float LinearValue(int32_t ireg, const RegionTable& x, const RegionTable& y,
                         const TablePoint& at) {
  if (at.between) return lookup_detail::Interpolate(ireg, x, y, at.entry, at.arg);
  return at.entry > 0 ? y(ireg, at.entry) : 0.0f;
}

inline float LinearLookup(int32_t ireg, const RegionTable& x, const RegionTable& y, int32_t n,
                          float arg) {
  return LinearValue(ireg, x, y, LinearPoint(ireg, x, n, arg));
}

// The same lookups for a table whose entries 1..N of X are finite and never
// decreasing (the pressure columns POT, PWT, PGT and PRT once the table
// section and the restart checks have passed them): the interval is found by
// bisection instead of a walk from the start, and the result is exactly that
// of StepLookup and LinearLookup. For such a table "X(I) > x" (or ">= x")
// is false up to some I and true from there on, so the first I where it
// holds is the one the walk stops at; an argument that compares with nothing
// (NaN) finds no such I, as in the walk.
namespace lookup_detail {
// The first I of 2..n with above(X(I)), n when none is: above(X(n)) holds
// unless the argument compares with nothing.
template <class Above>
inline int32_t FirstAbove(int32_t ireg, const RegionTable& x, int32_t n, Above above) {
  int32_t lo = 2, hi = n;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (above(x(ireg, mid))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}
}  // namespace lookup_detail

inline TablePoint SortedLinearPoint(int32_t ireg, const RegionTable& x, int32_t n, float arg) {
  if (!lookup_detail::UsableTable(ireg, n)) return {arg, 0, false};
  if (!(arg < x(ireg, n)) || n < 2) return {arg, n, false};
  return {arg, lookup_detail::FirstAbove(ireg, x, n, [arg](float xi) { return xi > arg; }), true};
}

inline float SortedLinearLookup(int32_t ireg, const RegionTable& x, const RegionTable& y,
                                int32_t n, float arg) {
  return LinearValue(ireg, x, y, SortedLinearPoint(ireg, x, n, arg));
}

// The entry StepLookup returns (the first I of 2..n with X(I) >= x), from
// the linear point of the same argument in such a column: below the linear
// interval I every X is <= x, so that is I itself unless the entries just
// below it equal x; at the top, and without a table, both give the same
// entry. The columns of one table read at one argument share the point.
inline int32_t StepEntryFrom(int32_t ireg, const RegionTable& x, const TablePoint& linear) {
  if (!linear.between) return linear.entry;
  int32_t i = linear.entry;
  while (i > 2 && x(ireg, i - 1) == linear.arg) --i;
  return i;
}

// Y at an entry of StepEntryFrom (0 without a table).
inline float EntryValue(int32_t ireg, const RegionTable& y, int32_t entry) {
  return entry > 0 ? y(ireg, entry) : 0.0f;
}

inline float SortedStepLookup(int32_t ireg, const RegionTable& x, const RegionTable& y, int32_t n,
                              float arg) {
  return EntryValue(ireg, y, StepEntryFrom(ireg, x, SortedLinearPoint(ireg, x, n, arg)));
}

// The leading entries of column x of region ireg that are finite and never
// decreasing: the largest m (0..MaxTableEntries) with X(1..m) finite and
// X(I-1) <= X(I). A lookup whose count reads no entry beyond them finds its
// point by bisection exactly where the walk finds it.
inline int32_t OrderedEntries(const RegionTable& x, int32_t ireg) {
  if (!IsRegion(ireg)) return 0;
  int32_t m = 0;
  while (m < MaxTableEntries) {
    const float v = x(ireg, m + 1);
    if (!std::isfinite(v) || (m > 0 && !(x(ireg, m) <= v))) break;
    ++m;
  }
  return m;
}

// Whether a lookup with count n reads only the first `ordered` entries (a
// count beyond the capacity reads the capacity; one below 1 reads nothing).
inline bool WithinOrdered(int32_t n, int32_t ordered) {
  return (n < MaxTableEntries ? n : MaxTableEntries) <= ordered;
}

// LinearPoint by bisection where `ordered` (WithinOrdered) holds, by the
// walk otherwise: the same point either way.
inline TablePoint LinearPointIn(bool ordered, int32_t ireg, const RegionTable& x, int32_t n,
                                float arg) {
  return ordered ? SortedLinearPoint(ireg, x, n, arg) : LinearPoint(ireg, x, n, arg);
}

// A guide into an ordered column for the lookups with one entry count n:
// the range X(1)..X(n) cut into TableGuideSlots equal slots, and for each
// slot an entry near the one the walk stops at for the arguments in it. A
// lookup starts there and steps to the walk's entry, usually no step or one:
// a point in a few operations where bisection takes five halvings of a
// 25-entry table. The slots only choose where to start; the steps stop only
// at the walk's entry, so the rounding of the slot arithmetic cannot move
// the result.
inline constexpr int32_t TableGuideSlots = 32;

struct TableGuide {
  int32_t count;  // the entry count served; 0: no guide
  float low;      // X(1)
  float scale;    // slots per unit of the argument
  uint8_t start[TableGuideSlots];
};

// The guide of entries 1..n of column x of region ireg; none (count 0)
// unless those entries are finite and never decreasing, n is 2 to
// MaxTableEntries and the range X(n) - X(1) is positive and finite with a
// finite scale (no division by zero or by an infinite scale).
inline TableGuide BuildTableGuide(const RegionTable& x, int32_t ireg, int32_t n) {
  TableGuide g{};
  if (!IsRegion(ireg) || n < 2 || n > MaxTableEntries || OrderedEntries(x, ireg) < n) return g;
  const float low = x(ireg, 1), high = x(ireg, n);
  const float range = high - low;
  if (!(range > 0.0f) || !std::isfinite(range)) return g;
  const float scale = static_cast<float>(TableGuideSlots) / range;
  if (!std::isfinite(scale)) return g;
  for (int32_t slot = 0; slot < TableGuideSlots; ++slot) {
    const TablePoint p = LinearPoint(ireg, x, n, low + static_cast<float>(slot) / scale);
    const int32_t entry = p.between ? p.entry : n;
    g.start[slot] = static_cast<uint8_t>(entry < 2 ? 2 : entry);
  }
  g.count = n;
  g.low = low;
  g.scale = scale;
  return g;
}

// LinearPoint through the guide g of column x (built from the column as it
// is, with the count of the lookup): the first I of 2..n with X(I) > x, found
// from the slot's entry by stepping down while X(I-1) > x and up while
// X(I) <= x. For X(2) <= x < X(n) that I is the only one with
// X(I-1) <= x < X(I) in an ordered column, whatever the starting entry.
inline TablePoint GuidedLinearPoint(int32_t ireg, const RegionTable& x, const TableGuide& g,
                                    float arg) {
  const int32_t n = g.count;
  if (!(arg < x(ireg, n))) return {arg, n, false};
  if (!(x(ireg, 2) <= arg)) return {arg, 2, true};
  // arg - low >= 0, and below X(n) - X(1): 0 <= at <= TableGuideSlots.
  const float at = (arg - g.low) * g.scale;
  int32_t i = g.start[at < static_cast<float>(TableGuideSlots) ? static_cast<int32_t>(at)
                                                              : TableGuideSlots - 1];
  while (i > 2 && x(ireg, i - 1) > arg) --i;
  while (i < n && !(x(ireg, i) > arg)) ++i;
  return {arg, i, true};
}

// A saturated-oil property at pressure p (psia) of a block whose bubble-point
// pressure is pb (psia), for the oil table POT against MUO, BO or RSO:
//   pb >= p (saturated):   LinearLookup at p;
//   p > pb (undersaturated): (p - pb) * slope + YB, YB = LinearLookup at pb
//                            (rounded to single precision), the rest in
//                            double and rounded once.
// slope is the region's VSLOPE (cp/psi) for MUO, BSLOPE (RB/STB/psi) for BO,
// RSLOPE for RSO. Above the last table pressure YB is the last table value.
// The undersaturated value (p - pb) * slope + yb, in double, rounded once.
inline float UndersaturatedValue(float p, float pb, float slope, float yb) {
  const double value = (static_cast<double>(p) - pb) * slope + yb;
  return static_cast<float>(value);
}

inline float UndersaturatedLookup(int32_t ireg, float pb, float slope, const RegionTable& x,
                                  const RegionTable& y, int32_t n, float p) {
  if (!lookup_detail::UsableTable(ireg, n)) return 0.0f;
  if (pb >= p) return LinearLookup(ireg, x, y, n, p);
  return UndersaturatedValue(p, pb, slope, LinearLookup(ireg, x, y, n, pb));
}

}  // namespace quarling
