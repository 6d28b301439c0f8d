#pragma once
// Aquifer influx bookkeeping of the time step.
#include "state/arrays.h"

namespace quarling {

struct InfluxState {
  int32_t InfluxPlaceholder = 0;
};

}  // namespace quarling
