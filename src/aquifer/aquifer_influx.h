#pragma once
// Aquifer influx of the time step.
//
// Every aquifer block (AQCODE >= 1) takes a withdrawal that is linear in its
// new pressure p,  rate = c * (p - pref) - k  (ft3/D of water at standard
// conditions, negative into the reservoir). The three models differ only in
// c (AQCOEF), pref (AQPREF) and k (AQCONST):
//   pot           c = POTCOEF / DELT, pref = old pressure, k = 0;
//   steady state  c = SSAQ, pref = initial pressure, k = 0;
//   Carter-Tracy  c and k from the dimensionless pressure of the aquifer
//                 (a correlation per radius ratio, codes 3..11, or the
//                 infinite radial aquifer, code 12), pref = old pressure.
// The term is added implicitly to the pressure equation before the solution,
// the rate is evaluated from the new pressures after it, and each completed
// step is accumulated per block and per rock region.
#include <cstdint>

#include "deck/listing.h"
#include "state/aquifer_state.h"
#include "state/block_state.h"
#include "state/influx_state.h"
#include "state/pressure_system.h"
#include "state/state.h"
#include "state/table_state.h"

namespace quarling {

// Coefficients of the Carter-Tracy dimensionless pressure
//   pD(tD) = a0 + a1 * tD + a2 * ln tD + a3 * (ln tD)^2.
struct CarterTracyCoefficients {
  float a0, a1, a2, a3;
};

// The coefficients of a Carter-Tracy model code: 3..10 for the radius ratios
// 1.5, 2, 3, 4, 5, 6, 8, 10, and 11 for the infinite-acting aquifer. Any other
// code (12 included, whose dimensionless pressure is InfiniteAquiferPD) has
// no such correlation and gives nullptr.
const CarterTracyCoefficients* CarterTracyCoefficientsOf(int32_t code);

// pD = a0 + a1*x + a2*ln x + a3*(ln x)^2, for x > 0.
float CarterTracyPD(float a0, float a1, float a2, float a3, float x);
// dpD/dx = a1 + a2/x + 2*a3*(ln x)/x, for x > 0.
float CarterTracyPDPrime(float a1, float a2, float a3, float x);

// Dimensionless pressure of the infinite radial aquifer produced at a
// constant rate from its inner boundary (model code 12), the function the
// Carter-Tracy influx is built on. For tD < 100 the rational fit of
// Edwardson et al. (1962),
//   pD = (370.529 sqrt(tD) + 137.582 tD + 5.69549 tD^1.5)
//        / (328.834 + 265.488 sqrt(tD) + 45.2157 tD + tD^1.5),
// from tD = 100 on the long-time form 0.5 * (ln tD + 0.80907); no upper limit
// of tD. 0 for tD <= 0 (no time, no pressure drop).
float InfiniteAquiferPD(float td);
// The exact derivative dpD/dtD of InfiniteAquiferPD: of the rational fit
// below tD = 100, 0.5 / tD from there on. 0 for tD <= 0.
float InfiniteAquiferPDPrime(float td);

// The influx routines' view of the state: the aquifer data and the influx
// bookkeeping they write, the block pressures and the rock regions they read.
struct AquiferView {
  AquiferState& aquifer;
  InfluxState& influx;
  const BlockState& blocks;  // P, POLD
  const TableState& tables;  // IROCK, NROCK; IPVT and the PVT tables for the terms
};

inline AquiferView AquiferViewOf(ReservoirState& s) { return AquiferView{s, s, s, s}; }

// After the pressure-equation assembly and the implicit well terms, before the
// solver: sets AQCOEF, AQCONST, AQPREF of every aquifer block for the step of
// size delt (days) that starts at the elapsed time eti (days), and adds the
// term, weighted by the water's weight BW - BG*RSW at the old pressure, to the
// pressure system as the withdrawal w * (AQCOEF * (p - AQPREF) - AQCONST) at
// the new block pressure p. Reads POLD, IPVT and the PVT tables.
void AddAquiferTerms(const AquiferView& view, int32_t nx, int32_t ny, int32_t nz, float delt,
                     float eti, PressureSystem& system);
// The same on the whole state and its pressure system.
inline void AddAquiferTerms(ReservoirState& s, int32_t nx, int32_t ny, int32_t nz, float delt,
                            float eti) {
  PressureSystem system(s, s);
  AddAquiferTerms(AquiferViewOf(s), nx, ny, nz, delt, eti, system);
}

// Right after the pressure solution: clears AQREGRATE and sets AQRATE of every
// aquifer block from the new pressures P. Keeps nx, ny, nz and delt for the
// accumulation of the step.
void ComputeAquiferInflux(const AquiferView& view, int32_t nx, int32_t ny, int32_t nz, float delt);
inline void ComputeAquiferInflux(ReservoirState& s, int32_t nx, int32_t ny, int32_t nz,
                                 float delt) {
  ComputeAquiferInflux(AquiferViewOf(s), nx, ny, nz, delt);
}

// Once per accepted step: adds the step's influx to AQCUM, sets AQRATESTB and
// AQCUMSTB, fills AQREGRATE and AQREGCUM by rock region, and stores the field
// rate (MSTB/D) and cumulative (MMSTB) as entry nstep of the two step-history
// arrays.
void AccumulateAquiferInflux(const AquiferView& view, HistoryArray& rate_history,
                             HistoryArray& cum_history, int32_t nstep);
inline void AccumulateAquiferInflux(ReservoirState& s, int32_t nstep) {
  AccumulateAquiferInflux(AquiferViewOf(s), s.StepHistory[HistAquiferRate],
                          s.StepHistory[HistAquiferCum], nstep);
}

// The summary report's aquifer lines, for every rock region R = 1..NROCK,
// whether or not the region has an aquifer:
//    AQUIFER MODEL FOR ROCK REGION   R:
//    AQUIFER INFLUX RATE (STB/D) =fix(9,1)   CUM. AQUIFER INFLUX (STB)    =exp(10,4)
//   and two empty lines, with AQREGRATE(R) and AQREGCUM(R) (0 in a run without
//   aquifer, negative for influx into the reservoir).
void PrintAquiferSummary(Listing& listing, const AquiferState& aquifer, int32_t nrock);
inline void PrintAquiferSummary(Listing& listing, const ReservoirState& s) {
  PrintAquiferSummary(listing, s, s.NROCK);
}

}  // namespace quarling
