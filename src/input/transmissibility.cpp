#include "input/transmissibility.h"

namespace quarling {

void ComputeTransmissibilities(DeckReader&, Listing&, ReservoirState&) {}

}  // namespace quarling
