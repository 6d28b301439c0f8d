#pragma once
// The PVT region 1 of the flow tests: two-entry tables from 0 to 5000 psia,
// BO 1.0 to 1.5, RSO 0 to 500, BW 1, BG 0.01 to 0.001; slopes BO 1E-4, RSO 0.1
// and BG -1.8E-6 per psi; rock compressibility 1E-5. The undersaturated
// slopes are left to each test.
#include "state/state.h"
#include "support/tables.h"

namespace quarling::testing {

inline void SetTwoEntryFluid(ReservoirState& s) {
  SetTwoEntryPvt(s, 1, {.bo = {1.0f, 1.5f}, .rso = {0.0f, 500.0f}, .muo = {1.0f, 1.0f},
                        .bw = {1.0f, 1.0f}, .rsw = {0.0f, 0.0f}, .muw = {1.0f, 1.0f},
                        .bg = {0.01f, 0.001f}, .mug = {0.02f, 0.02f}});
  SetColumn(s.DBODP, 1, {0.0f, 1.0e-4f});
  SetColumn(s.DRSODP, 1, {0.0f, 0.1f});
  SetColumn(s.DBGDP, 1, {0.0f, -1.8e-6f});
  SetColumn(s.PRT, 1, {0.0f, 5000.0f});
  SetColumn(s.CR, 1, {1.0e-5f, 1.0e-5f});
}

}  // namespace quarling::testing
