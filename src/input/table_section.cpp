#include "input/table_section.h"

namespace quarling {

void ReadTableSection(DeckReader& deck, Listing& listing, ReservoirState& state) {
  (void)deck;
  (void)listing;
  (void)state;
}

}  // namespace quarling
