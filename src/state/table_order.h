#pragma once
// The recorded order of the saturation and solution-ratio tables
// (TableOrder in state/table_state.h).
#include "state/table_state.h"

namespace quarling {

// Derives tables.Order from the tables as they are now. Every routine that
// sets SAT, KROW, NSAT, SWR or RSO calls it when it is done, so the record
// always describes the tables the lookups read.
void RecordTableOrder(TableState& tables);

}  // namespace quarling
