#pragma once
// Real-gas property data that persists between generated gas tables.
#include "state/arrays.h"

namespace quarling {

struct GasState {
  int32_t GasDataPlaceholder = 0;
};

}  // namespace quarling
