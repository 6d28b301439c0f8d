#pragma once
// Aquifer influx bookkeeping of the time step: the grid extent and step size
// that the influx after the pressure solution was computed with. The step's
// accumulation integrates exactly those rates over exactly that step, so a
// repeated step (smaller DELT) is accumulated with the size it finally ran.
#include "state/arrays.h"

namespace quarling {

struct InfluxState {
  int32_t InfluxNX = 0, InfluxNY = 0, InfluxNZ = 0;
  float InfluxDELT = 0.0f;  // days
};

}  // namespace quarling
