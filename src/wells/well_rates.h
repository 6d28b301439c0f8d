#pragma once
// Well rates and producing limits of one time step (or stage).
#include "deck/listing.h"
#include "state/run_control_state.h"
#include "state/state.h"
#include "state/well_state.h"
#include "wells/well_layers.h"

namespace quarling {

// Computes, for every active well slot N = 1..NWELLMAX (WELLNUM not 0) that is
// not implicit, the oil, water and gas rate of each completed layer from the
// block state at the start of the step; applies the minimum and maximum rates
// of the explicit wells and the GOR and WOR limits (shutting layers or whole
// wells by setting their PID to 0, with a message); computes the flowing
// pressure BHFPCALC of each layer; and sums the layer rates into QOBLOCK,
// QWBLOCK, QGBLOCK. The phase mobilities MOBO, MOBW, MOBG of every completed
// layer of every active well (implicit ones included) are left for the
// implicit well terms; implicit layers keep zero rates and BHFPCALC = -1.
//
// Units: oil and water rates in ft3/D of stock-tank liquid (STB/D x 5.615), gas
// in SCF/D; production positive.
//
// Reads the reservoir (NX, NY, NZ; IPVT, IROCK and the rock and PVT tables;
// P, POLD, PBOT, SO, SW, SG), the run control's GORMAX, WORMAX and the
// per-rock-region GORMAXREGION, WORMAXREGION (used when the field maximum is
// 0), eti (the elapsed time in days, for the messages) and the well table.
// Writes in the well state GORLIMIT, WORLIMIT, LIMITCHECK, LAYERGOR, LAYERWOR,
// MOBO, MOBW, MOBG, QOLAYER, QWLAYER, QGLAYER, BHFPCALC, PID (shut layers),
// QOBLOCK, QWBLOCK, QGBLOCK.
void ComputeWellRates(Listing& listing, const WellReservoir& reservoir,
                      const RunControlState& control, float eti, WellState& wells);

// The same on the whole state at its elapsed time ETI.
inline void ComputeWellRates(Listing& listing, ReservoirState& s) {
  ComputeWellRates(listing, WellReservoir{s, s, s}, s, s.ETI, s);
}

}  // namespace quarling
