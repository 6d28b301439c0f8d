#include "driver/time_step_loop.h"

#include "driver/step_loop.h"

namespace quarling {

RunEnding RunTimeStepLoop(DeckReader& deck, Listing& listing, ReservoirState& state,
                          RunFiles& files, std::ostream& /*console*/) {
  return RunSteps(deck, listing, state, files);
}

}  // namespace quarling
