#pragma once
// Implicit pressure-specified wells (kind codes -11, -12, -13): their flow is
// written into the pressure equation as a term in the new block pressure, and
// their layer rates follow from the solved pressures.
#include <cstdint>

#include "state/flow_state.h"
#include "state/pressure_system.h"
#include "state/state.h"
#include "state/well_state.h"
#include "wells/well_layers.h"

namespace quarling {

// Adds to the pressure system, for every block completed by an implicit well
// (slots 1..nwellmax), the layer's withdrawal c * (p - BHFP) at the new block
// pressure p, with
//   c = 5.615 * PID * (MOBO (BO - BG RSO) / BO + MOBW (BW - BG RSW) / BW + MOBG)
// and the fluid properties at the old-time-level pressure POLD:
// (E = E - c, B = B - c * BHFP).
// The same c serves producers and injectors. Runs after the assembly of the
// pressure equation and before the solve; the mobilities are those that
// ComputeWellRates left for the step. A slot whose WELLNUM is 0 holds no
// active well (its mobilities are not computed) and adds nothing.
// Reads the reservoir (POLD, PBOT, IPVT and the PVT tables) and the well
// table; writes the pressure system.
void AddImplicitWellTerms(const WellReservoir& reservoir, const WellState& wells, int32_t nwellmax,
                          PressureSystem& system);

// The same on the whole state and its pressure system.
inline void AddImplicitWellTerms(ReservoirState& s, int32_t nwellmax) {
  PressureSystem system(s, s);
  AddImplicitWellTerms(WellReservoir{s, s, s}, s, nwellmax, system);
}

// Sets the layer rates of every active implicit well from the new block
// pressures, D = (P - BHFP) * PID * 5.615 (ft3/D of stock-tank liquid per unit
// mobility over formation volume factor):
//   -13 gas injector:   QGLAYER = MT / BGBLOCK * D
//   -12 water injector: QWLAYER = MT / BWBLOCK * D
//   -11 producer:       QWLAYER = MOBW / BWBLOCK * D, QOLAYER = MOBO / BOBLOCK * D,
//                       QGLAYER = MOBG / BGBLOCK * D + QOLAYER RSOavg + QWLAYER RSWavg
// with MT the total mobility of the layer and RSOavg, RSWavg the solution
// ratios averaged over the old and new pressures. There is no sign test: a
// layer whose BHFP lies above the block pressure flows into the reservoir. The
// rates of all implicit wells are then added to QOBLOCK, QWBLOCK, QGBLOCK.
// Runs right after the pressure solve, before the saturation update.
// Reads the reservoir (P, POLD, PBOT, IPVT and the PVT tables), BOBLOCK,
// BWBLOCK, BGBLOCK and the well table; writes QOLAYER, QWLAYER, QGLAYER and
// QOBLOCK, QWBLOCK, QGBLOCK.
void ComputeImplicitWellRates(const WellReservoir& reservoir, const FlowState& flow,
                              WellState& wells, int32_t nwellmax);

// The same on the whole state.
inline void ComputeImplicitWellRates(ReservoirState& s, int32_t nwellmax) {
  ComputeImplicitWellRates(WellReservoir{s, s, s}, s, s, nwellmax);
}

}  // namespace quarling
