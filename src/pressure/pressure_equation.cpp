#include "pressure/pressure_equation.h"

#include "pressure/assembly_core.h"

namespace quarling {

void AssemblePressureEquation(ReservoirState& state, Listing& listing, int32_t NX, int32_t NY,
                              int32_t NZ, float RDELT, float GRAVCONV, int32_t NextSolnDebugStep,
                              int32_t DEBUGSOLN, int32_t NSTEP, int32_t NN, int32_t DEBUGDENSAT) {
  assembly_detail::AssembleWithUpstream(assembly_detail::SinglePointUpstream{}, state, listing, NX,
                                        NY, NZ, RDELT, GRAVCONV, NextSolnDebugStep, DEBUGSOLN,
                                        NSTEP, NN, DEBUGDENSAT);
}

void AssemblePressureEquationTwoPoint(ReservoirState& state, Listing& listing, int32_t NX,
                                      int32_t NY, int32_t NZ, float RDELT, float GRAVCONV,
                                      int32_t NextSolnDebugStep, int32_t DEBUGSOLN, int32_t NSTEP,
                                      int32_t NN, int32_t DEBUGDENSAT) {
  assembly_detail::AssembleWithUpstream(assembly_detail::TwoPointUpstream{NX, NY, NZ}, state,
                                        listing, NX, NY, NZ, RDELT, GRAVCONV, NextSolnDebugStep,
                                        DEBUGSOLN, NSTEP, NN, DEBUGDENSAT);
}

}  // namespace quarling
