#pragma once
// Real-gas property data that persists between generated gas tables.
#include "state/arrays.h"

namespace quarling {

struct GasState {
  // A generated gas table that reads its own C7+ critical constants replaces
  // the built-in ones for every later table of the run. 0: the built-in
  // constants apply; otherwise C7PLUSPC (psia) and C7PLUSTC (deg R) do.
  int32_t C7PLUSREPLACED = 0;
  float C7PLUSPC = 0.0f;
  float C7PLUSTC = 0.0f;
};

}  // namespace quarling
