#include "driver/time_step_loop.h"

namespace quarling {

// The steps themselves are not built yet: the run ends normally once the
// head of the deck has been read.
RunEnding RunTimeStepLoop(DeckReader& /*deck*/, Listing& /*listing*/, ReservoirState& /*state*/,
                          RunFiles& /*files*/, std::ostream& /*console*/) {
  return RunEnding::Normal;
}

}  // namespace quarling
