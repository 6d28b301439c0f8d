#include "aquifer/aquifer_input.h"

namespace quarling {

void ReadAquiferSection(DeckReader& /*deck*/, Listing& /*listing*/, ReservoirState& /*state*/) {}

}  // namespace quarling
