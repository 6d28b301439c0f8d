#pragma once
// ReservoirState: the one body of data that every routine works on. It is
// created once at start-up (zeroed, with the initial values below) and lives
// for the whole run; nothing is allocated or resized afterwards.
#include <cstddef>
#include <memory>

#include "state/aquifer_state.h"
#include "state/block_state.h"
#include "state/driver_state.h"
#include "state/flow_state.h"
#include "state/gas_state.h"
#include "state/grid_state.h"
#include "state/influx_state.h"
#include "state/range_watch_state.h"
#include "state/run_control_state.h"
#include "state/step_state.h"
#include "state/table_state.h"
#include "state/well_state.h"
#include "state/workspace_state.h"

namespace quarling {

struct ReservoirState : GridState,
                        TableState,
                        GasState,
                        BlockState,
                        RunControlState,
                        FlowState,
                        WellState,
                        AquiferState,
                        InfluxState,
                        DriverState,
                        StepState,
                        RangeWatchState,
                        WorkspaceState {
  int32_t FatalErrorCount = 0;
  int32_t WarningCount = 0;

  // A state is allocated as zeroed memory (calloc). Zero bytes are a valid
  // state of this plain record, so a new state is zeroed once, and a large
  // one only page by page as it is first used.
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

// A new state: every member zero, IROCK = IPVT = 1 in every block, NROCK = NPVT = 3.
std::unique_ptr<ReservoirState> NewReservoirState();
// Resets an existing state to the contents of a new one.
void ResetReservoirState(ReservoirState& state);

}  // namespace quarling
