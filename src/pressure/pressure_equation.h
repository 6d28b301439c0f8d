#pragma once
// Assembly of the seven-point pressure equation of the IMPES step.
//
// For every block with pore volume the assembled equation reads
//   AW*P(I-1) + AE*P(I+1) + AS*P(J-1) + AN*P(J+1) + AT*P(K-1) + AB*P(K+1) + E*P = B
// (coefficients at the block itself); equivalently
//   sum of A*(P(n) - P(c)) - ACCUM*(P(c) - POLD) = BFLOW.
// A block without pore volume gets E = -1, B = -POLD and no neighbour
// coefficients, so it keeps its old pressure.
#include <cstdint>

#include "deck/listing.h"
#include "state/block_state.h"
#include "state/fluid_records.h"
#include "state/pressure_system.h"
#include "state/table_state.h"
#include "state/well_state.h"
#include "state/workspace_state.h"

namespace quarling {

// What the assembly reads of the state, and what it writes besides the
// pressure system.
struct AssemblyState {
  const GridState& grid;     // PV, DEPTH, TX, TY, TZ
  const TableState& tables;  // IROCK, IPVT and the rock and PVT tables
  const BlockState& blocks;  // P, POLD, SO, SW, SG, PBOT
  const WellState& wells;    // QOBLOCK, QWBLOCK, QGBLOCK: this step's well rates
  // Reads BOBLOCK, BWBLOCK, BGBLOCK (at the current pressure) and CT; writes
  // the relative permeabilities and capillary pressures KROWBLOCK..PCGOBLOCK,
  // the face conductances TMOW..TMOB and TMWW..TMWB, GRAVO, GRAVW, GRAVG,
  // BFLOW, ACCUM and ASUM, which the saturation update reads.
  FlowState& flow;
  WorkspaceState& work;  // the per-block values of the faces (AssemblyValues)
  // The blocks' records of table reads (none: every block read afresh).
  FluidRecordState* records = nullptr;
};

// The step's arguments of the assembly and its debug output.
struct AssemblyStep {
  float RDELT = 0.0f;  // 1/DELT of the step about to be taken, 1/day
  // 1/288: a sum of two densities (lbm/ft3) times GRAVCONV times a depth
  // difference (ft) is a head in psi.
  float GRAVCONV = 0.0f;
  int32_t NSTEP = 0;              // current time step
  int32_t NN = 0;                 // maximum number of time steps
  int32_t DEBUGSOLN = 0;          // coefficient table interval; 0 = never
  int32_t NextSolnDebugStep = 0;  // the driver's next step for the coefficient table
  int32_t DEBUGDENSAT = 0;        // not 0: the per-block mobility and conductance dump
};

// Builds the pressure system (AW, AE, AS, AN, AT, AB, E, B of every block of
// the system's grid) for the step about to be taken, and leaves behind in
// the flow state what the saturation update reads. Relative permeabilities
// are taken from the upstream block of each face and phase (single-point
// upstream weighting; a tie goes to the neighbour).
//
// The coefficient table is printed when DEBUGSOLN is not 0 and NSTEP is 1, NN
// or NextSolnDebugStep.
void AssemblePressureEquation(const AssemblyState& state, PressureSystem& system, Listing& listing,
                              const AssemblyStep& step);

// The same equation, results and debug output as AssemblePressureEquation,
// with two-point upstream weighting: a face takes, per phase, the upstream
// block's relative permeability extrapolated half a block towards the face
// from the block behind it, limited to the range from 0 to the upstream
// value. Sharper fronts than single-point weighting, for the same cost of the
// solve.
void AssemblePressureEquationTwoPoint(const AssemblyState& state, PressureSystem& system,
                                      Listing& listing, const AssemblyStep& step);

}  // namespace quarling
