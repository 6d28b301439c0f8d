#include "input/grid_section.h"

namespace quarling {

void ReadGridSection(DeckReader&, Listing&, ReservoirState&) {}

bool CheckGridDimensions(ReservoirState&, Listing&) { return true; }

}  // namespace quarling
