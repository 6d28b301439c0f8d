#pragma once
// The well table and the per-block well source terms.
//
// Slots are indexed by the well number N of the location card (1..MaxWells).
// Per-layer arrays are indexed (N, K) with K the absolute grid layer. The layer
// rates QOLAYER, QWLAYER, QGLAYER (and ALIT, BLIT where the back-pressure well
// reads them) are keyed by the slot's WELLNUM instead; the two coincide for every
// well entered with its own number. WELLNUM 0 marks a slot without an active well.
#include <cstring>
#include <string_view>

#include "state/arrays.h"

namespace quarling {

inline constexpr int32_t WellNameLength = 5;

// Well kind codes (WELLKIND).
inline constexpr int32_t KindRateProducer = 1;
inline constexpr int32_t KindRateWaterInjector = 2;
inline constexpr int32_t KindRateGasInjector = 3;
inline constexpr int32_t KindExplicitProducer = -1;
inline constexpr int32_t KindExplicitWaterInjector = -2;
inline constexpr int32_t KindExplicitGasInjector = -3;
inline constexpr int32_t KindBackPressureGasWell = -4;
inline constexpr int32_t KindImplicitProducer = -11;
inline constexpr int32_t KindImplicitWaterInjector = -12;
inline constexpr int32_t KindImplicitGasInjector = -13;
// Codes below this one are the implicit pressure-specified kinds.
inline constexpr int32_t KindImplicitBelow = -10;

static_assert(MaxWellLayers >= MaxNZ, "a well may be completed in every grid layer");

struct WellState {
  // Well table (filled by the well update groups).
  FixedName<WellNameLength> WELLNAME[MaxWells];  // 5 characters as written, blank padded
  WellIntVector WELLNUM, WELLI, WELLJ, TOPLAYER;
  WellIntVector NUMLAYERS;  // completed layers, at least 1 (a count of 0 is stored as 1)
  WellIntVector WELLKIND;
  // Rate fields as entered: oil STB/D, water B/D, gas MCF/D, total RB/D.
  WellVector QOSPEC, QWSPEC, QGSPEC, QTSPEC;
  // Back-pressure coefficients: psi2 per MMSCF/D and psi2 per (MMSCF/D)2.
  WellVector ALIT, BLIT;
  WellLayerArray PID;   // RB/D/psi per unit mobility (1/cp); 0 once a limit shut the layer
  WellLayerArray BHFP;  // specified flowing pressure, psia
  int32_t NWELLMAX = 0;  // highest well number defined so far

  // Results of the well-rate calculation.
  WellVector GORLIMIT, WORLIMIT;       // SCF/STB and STB/STB, rebuilt every call
  WellIntVector LIMITCHECK;            // 1: the well takes part in the GOR and WOR limits
  WellVector LAYERGOR, LAYERWOR;       // scratch per layer K while a limit is enforced
  WellLayerArray BHFPCALC;             // psia; -1 not calculated, 0 cannot be calculated
  WellLayerArray MOBO, MOBW, MOBG;     // phase mobilities of the completed blocks, 1/cp
  WellLayerArray QOLAYER, QWLAYER, QGLAYER;  // ft3/D of stock-tank liquid, SCF/D
  BlockArray QOBLOCK, QWBLOCK, QGBLOCK;      // production positive
};

// The stored name of slot n (1..MaxWells) as written, up to five characters;
// a slot never named reads as empty.
inline std::string_view StoredWellName(const WellState& s, int32_t n) {
  const char* text = s.WELLNAME[n - 1].text;
  return std::string_view(text, strnlen(text, WellNameLength));
}

}  // namespace quarling
