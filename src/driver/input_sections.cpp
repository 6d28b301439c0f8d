#include "driver/input_sections.h"

#include "aquifer/aquifer_input.h"
#include "input/grid_section.h"
#include "input/initial_conditions.h"
#include "input/rock_section.h"
#include "input/run_control.h"
#include "input/table_section.h"
#include "input/transmissibility.h"

namespace quarling {

RunEnding RunInputSections(DeckReader& deck, Listing& L, ReservoirState& state) {
  ReadGridSection(deck, L, state);
  if (state.InputAborted) return RunEnding::InputErrors;
  // A grid outside the capacity is counted here; the later sections still run
  // on the grid limited to the capacity and report their own errors.
  CheckGridDimensions(state, L);

  using Section = void (*)(DeckReader&, Listing&, ReservoirState&);
  const Section sections[] = {ReadRockPropertySection, ComputeTransmissibilities, ReadTableSection,
                              SetInitialConditions,    ReadRunControl,            ReadAquiferSection};
  for (Section section : sections) {
    section(deck, L, state);
    if (state.InputAborted) return RunEnding::InputErrors;
  }

  if (state.FatalErrorCount >= 1) return RunEnding::InputErrors;
  if (state.WarningCount > 0) {
    L.nl().sp(5).rep('-', 5).text("A TOTAL OF").integer(state.WarningCount, 5)
        .text(" WARNINGS HAVE BEEN NOTED").rep('-', 5).nl().end();
  }
  return RunEnding::Normal;
}

}  // namespace quarling
