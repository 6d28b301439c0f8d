#pragma once
// Small hand-built tables for unit tests: a table column set from a list, a
// rock region of straight-line relative permeabilities, and PVT tables of two
// entries.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "state/state.h"

namespace quarling::testing {

// Entries 1, 2, ... of region r's column t.
inline void SetColumn(RegionTable& t, int32_t r, std::initializer_list<float> values) {
  int32_t n = 1;
  for (float v : values) t(r, n++) = v;
}

// Rock region r: two entries at saturations 0 and 1, every relative
// permeability equal to the saturation, no capillary pressure.
inline void SetStraightLineRock(ReservoirState& s, int32_t r) {
  s.NSAT(r) = 2;
  SetColumn(s.SAT, r, {0.0f, 1.0f});
  SetColumn(s.KRW, r, {0.0f, 1.0f});
  SetColumn(s.KROW, r, {0.0f, 1.0f});
  SetColumn(s.KRG, r, {0.0f, 1.0f});
  SetColumn(s.KROG, r, {0.0f, 1.0f});
}

// The oil, water and gas tables of a PVT region with two entries each, at 0
// and 5000 psia: every column as {value at 0, value at 5000}.
struct TwoEntryPvt {
  using Pair = std::array<float, 2>;
  Pair bo, rso, muo, bw, rsw, muw, bg, mug;
  Pair psp = {0.0f, 0.0f};
};

inline void SetTwoEntryPvt(ReservoirState& s, int32_t r, const TwoEntryPvt& t) {
  s.NOIL(r) = s.NWAT(r) = s.NGAS(r) = 2;
  auto set = [&](RegionTable& column, const TwoEntryPvt::Pair& v) { SetColumn(column, r, {v[0], v[1]}); };
  set(s.POT, {0.0f, 5000.0f});
  set(s.BO, t.bo);
  set(s.RSO, t.rso);
  set(s.MUO, t.muo);
  set(s.PWT, {0.0f, 5000.0f});
  set(s.BW, t.bw);
  set(s.RSW, t.rsw);
  set(s.MUW, t.muw);
  set(s.PGT, {0.0f, 5000.0f});
  set(s.BG, t.bg);
  set(s.MUG, t.mug);
  set(s.PSP, t.psp);
}

}  // namespace quarling::testing
