#pragma once
// Aquifer model data and influx.
#include "state/arrays.h"

namespace quarling {

struct AquiferState {
  int32_t AQMODEL = 0;  // 0: no aquifer
  BlockIntArray AQCODE;
  BlockArray AQPAR1, AQPAR2, AQPREF, AQPINIT;
  BlockArray AQCOEF, AQCONST;
  BlockArray AQRATE, AQCUM;  // ft3/D and ft3, negative into the reservoir
  BlockArray AQRATESTB, AQCUMSTB;
  RegionVector AQREGRATE, AQREGCUM;
};

}  // namespace quarling
