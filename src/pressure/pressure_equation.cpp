/*
 * Both entry points hand their arguments unchanged to AssembleWithUpstream and differ only in the
 * upstream policy object passed first, which fixes the weighting at compile time.
 */
#include "pressure/pressure_equation.h"

#include "pressure/assembly_core.h"

namespace quarling {

void AssemblePressureEquation(const AssemblyState& state, PressureSystem& system, Listing& listing,
                              const AssemblyStep& step) {
  assembly_detail::AssembleWithUpstream(assembly_detail::SinglePointUpstream{}, state, system,
                                        listing, step);
}

void AssemblePressureEquationTwoPoint(const AssemblyState& state, PressureSystem& system,
                                      Listing& listing, const AssemblyStep& step) {
  // Unlike the single-point policy, this one is built with the grid dimensions.
  const assembly_detail::TwoPointUpstream upstream{system.NX(), system.NY(), system.NZ()};
  assembly_detail::AssembleWithUpstream(upstream, state, system, listing, step);
}

}  // namespace quarling
