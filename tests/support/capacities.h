#pragma once
// Tests whose decks or expected lines are written for the released
// capacities (13 x 10 x 4 blocks, 25 entries, 3 regions, 50 wells, 1000 steps,
// 5 restart records) skip themselves in a build with other capacities.
#include <gtest/gtest.h>

#include "state/capacities.h"

#define QUARLING_REQUIRE_RELEASED_CAPACITIES()                                   \
  do {                                                                           \
    if (!::quarling::ReleasedCapacities)                                         \
      GTEST_SKIP() << "written for the released capacities of the program";    \
  } while (0)
