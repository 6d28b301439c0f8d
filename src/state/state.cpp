#include "state/state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// Asks the kernel to back the whole 2 MiB pages inside [memory, memory + size)
// with huge pages. The state of an enlarged build runs to hundreds of MB, all
// first touched during the first time step: in 4 KiB pages that is tens of
// thousands of page faults, each of which, once the worker threads run,
// interrupts every processor of the run to flush its address translations
// (with 8 threads on a virtual machine this took seconds). A huge page faults
// once for 512 small ones. The advice changes no value: the storage is still
// the allocation's zeroed memory; where it is not available nothing changes.
void AdviseLargePages(void* memory, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
  const auto begin = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)memory;
  (void)size;
#endif
}

}  // namespace

void* ReservoirState::operator new(std::size_t size) {
  void* memory = std::calloc(1, size);
  if (memory == nullptr) throw std::bad_alloc();
  AdviseLargePages(memory, size);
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
