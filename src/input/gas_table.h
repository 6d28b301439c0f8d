#pragma once
// Generated gas PVT tables: real-gas z-factor, gas compressibility, gas
// viscosity, formation volume factor and pseudo-pressure from the gas
// gravity or composition.
#include <cstdint>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Reads the gas-option-1 records of one PVT region (temperature, gravity,
// composition), fills PGT, MUG, BG, PSP and NGAS of the region from 14.7 psia
// to PMAX, prints the composition, pseudo-critical properties and gas table,
// and adds its error flags to FatalErrorCount.
void GenerateGasTable(DeckReader& deck, Listing& L, ReservoirState& state, int32_t region);

// Z-factor and gas compressibility (1/psia) at TEMP (deg F) and P (psia) for
// pseudo-critical TPC (deg R) and PPC (psia), with the sour-gas correction for
// H2S and CO2 (mole percent). IERR = 0 good, 1 outside the valid range (Z = CG = 0).
// Its error message still names it by its old name, ZANDC.
void ZFactorAndCompressibility(float TEMP, float TPC, float P, float PPC, float H2S, float CO2,
                               float& Z, float& CG, int32_t& IERR);

// Gas viscosity: ratio of viscosity at pressure to viscosity at one
// atmosphere, and viscosity MUG (cp). IERR = 0 good, 1 outside the valid range.
// Its error message still names it by its old name, VISCY.
void GasViscosity(float TPR, float PPR, float GASGRAV, float TEMP, float H2S, float CO2, float N2,
                  float& RATIO, float& MUG, int32_t& IERR);

// The cubic through (x1,y1)..(x4,y4) evaluated at x.
float LagrangeInterpolate4(float x, float x1, float x2, float x3, float x4, float y1, float y2,
                           float y3, float y4);

}  // namespace quarling
