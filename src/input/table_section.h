#pragma once
// The empirical data tables section: region counts and distributions, the rock
// tables, and per PVT region the bubble-point parameters (block bubble points
// PBOT, PBOTOLD), undersaturated slopes, oil, water and gas tables (the gas
// table read or generated), rock compressibility, densities, the derived slope
// tables and the compressibility checks. Echoes everything to the listing and
// counts its messages in FatalErrorCount and WarningCount.
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// The smallest viscosity (cp) and formation volume factor (RB/STB, or ft3/SCF
// for gas) a table may hold. Mobilities are relative permeability over
// viscosity and the explicit update divides volumes by the volume factors:
// a bound far below any fluid (gases at reservoir conditions stay above
// 0.008 cp; the smallest gas volume factor, at 20 000 psia, is about
// 1E-3 ft3/SCF) keeps every mobility below 1E4 per cp and every volume
// quotient finite, where a viscosity of 1E-39 makes them overflow and 0
// divides by zero.
inline constexpr float SmallestViscosity = 1.0e-4f;
inline constexpr float SmallestVolumeFactor = 1.0e-6f;
// A table viscosity or volume factor the run can use: finite and at least
// its smallest value.
bool UsableViscosity(float cp);
bool UsableVolumeFactor(float b);

void ReadTableSection(DeckReader& deck, Listing& listing, ReservoirState& state);

}  // namespace quarling
