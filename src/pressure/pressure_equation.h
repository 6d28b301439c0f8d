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
#include "state/state.h"

namespace quarling {

// Builds AW, AE, AS, AN, AT, AB, E, B for the step about to be taken, and
// leaves behind for the saturation update the face conductances TMOW..TMOB,
// TMWW..TMWB, the gravity sums GRAVO, GRAVW, GRAVG, BFLOW, ACCUM and ASUM.
// Relative permeabilities are taken from the upstream block of each face and
// phase (single-point upstream weighting; a tie goes to the neighbour).
//
// Reads P, POLD, SO, SW, SG, PBOT, PV, CT, BOBLOCK, BWBLOCK, BGBLOCK (at the
// current pressure), QOBLOCK, QWBLOCK, QGBLOCK (this step's well rates),
// DEPTH, TX, TY, TZ, IROCK, IPVT and the rock and PVT tables of the state.
//
//   NX, NY, NZ          grid dimensions
//   RDELT               1/DELT of the step, 1/day
//   GRAVCONV            1/288: a sum of two densities (lbm/ft3) times GRAVCONV
//                       times a depth difference (ft) is a head in psi
//   NextSolnDebugStep   the driver's next step for the coefficient table
//   DEBUGSOLN           coefficient table interval; 0 = never
//   NSTEP, NN           current step and maximum number of steps
//   DEBUGDENSAT         not 0: the per-block mobility and conductance dump
// The coefficient table is printed when DEBUGSOLN is not 0 and NSTEP is 1, NN
// or NextSolnDebugStep.
void AssemblePressureEquation(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY,
                              int32_t NZ, float RDELT, float GRAVCONV, int32_t NextSolnDebugStep,
                              int32_t DEBUGSOLN, int32_t NSTEP, int32_t NN, int32_t DEBUGDENSAT);

// The same equation, arguments, results and debug output as
// AssemblePressureEquation, with two-point upstream weighting: a face takes,
// per phase, the upstream block's relative permeability extrapolated half a
// block towards the face from the block behind it, limited to the range from
// 0 to the upstream value. Sharper fronts than single-point weighting, for
// the same cost of the solve.
void AssemblePressureEquationTwoPoint(ReservoirState& state, Listing& listing, int32_t NX,
                                      int32_t NY, int32_t NZ, float RDELT, float GRAVCONV,
                                      int32_t NextSolnDebugStep, int32_t DEBUGSOLN, int32_t NSTEP,
                                      int32_t NN, int32_t DEBUGDENSAT);

}  // namespace quarling
