#include "state/state.h"

#include <cstring>
#include <type_traits>

namespace quarling {

static_assert(std::is_trivially_copyable_v<ReservoirState>,
              "the state is a plain record of fixed-size arrays");

void ResetReservoirState(ReservoirState& state) {
  std::memset(static_cast<void*>(&state), 0, sizeof(ReservoirState));
  state.NROCK = MaxRockRegions;
  state.NPVT = MaxPvtRegions;
  state.IROCK.Fill(1);
  state.IPVT.Fill(1);
  state.StageCount = 1;
}

std::unique_ptr<ReservoirState> NewReservoirState() {
  auto state = std::make_unique<ReservoirState>();
  ResetReservoirState(*state);
  return state;
}

}  // namespace quarling
