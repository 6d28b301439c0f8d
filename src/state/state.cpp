#include "state/state.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace quarling {

static_assert(std::is_trivially_copyable_v<ReservoirState>,
              "the state is a plain record of fixed-size arrays");
static_assert(std::is_aggregate_v<ReservoirState> &&
                  std::is_trivially_destructible_v<ReservoirState>,
              "zeroed storage from operator new holds a state without a constructor call");

namespace {

// The members that do not start at 0.
void SetInitialValues(ReservoirState& state) {
  state.NROCK = MaxRockRegions;
  state.NPVT = MaxPvtRegions;
  state.IROCK.Fill(1);
  state.IPVT.Fill(1);
  state.StageCount = 1;
}

}  // namespace

void* ReservoirState::operator new(std::size_t size) {
  void* memory = std::calloc(1, size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void ReservoirState::operator delete(void* p) noexcept { std::free(p); }

void ResetReservoirState(ReservoirState& state) {
  std::memset(static_cast<void*>(&state), 0, sizeof(ReservoirState));
  SetInitialValues(state);
}

std::unique_ptr<ReservoirState> NewReservoirState() {
  // The allocation function's zeroed storage is the state (a plain aggregate
  // of arrays, which such storage holds without a constructor call); running
  // the member initialisers would write it a second time.
  auto* state = static_cast<ReservoirState*>(ReservoirState::operator new(sizeof(ReservoirState)));
  SetInitialValues(*state);
  return std::unique_ptr<ReservoirState>(state);
}

}  // namespace quarling
