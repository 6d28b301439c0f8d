#pragma once
// Run control and solution method.
#include "state/arrays.h"

namespace quarling {

struct RunControlState {
  int32_t DEBUGLSOR = 0, DEBUGSOLN = 0, DEBUGCOMP = 0, DEBUGDENSAT = 0;
  int32_t NN = 0;        // maximum number of time steps
  float TMAX = 0.0f;     // maximum simulated time, days
  float FACT1 = 0.0f, FACT2 = 0.0f;
  float WORMAX = 0.0f, GORMAX = 0.0f, PAMIN = 0.0f, PAMAX = 0.0f;
  RegionVector WORMAXREGION, GORMAXREGION;  // per rock region, used when the field maximum is 0
  int32_t KSOL = 0, MITER = 0;
  float OMEGA = 0.0f, TOL = 0.0f, TOL1 = 0.0f;
  float DSMAX = 0.0f, DPMAX = 0.0f;
  int32_t UPSTREAMOPTION = 0;
  int32_t FORMULATIONOPTION = 0;
  float THRUIN = 0.0f;
};

}  // namespace quarling
