#include "input/rock_section.h"

namespace quarling {

void ReadRockPropertySection(DeckReader&, Listing&, ReservoirState&) {}

}  // namespace quarling
