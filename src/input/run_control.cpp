#include "input/run_control.h"

namespace quarling {

void ReadRunControl(DeckReader& /*deck*/, Listing& /*listing*/, ReservoirState& /*state*/) {}

}  // namespace quarling
