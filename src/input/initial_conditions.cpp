#include "input/initial_conditions.h"

namespace quarling {

void SetInitialConditions(DeckReader& /*deck*/, Listing& /*listing*/, ReservoirState& /*state*/) {}

}  // namespace quarling
