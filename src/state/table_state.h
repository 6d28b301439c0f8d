#pragma once
// Regions, rock (saturation-function) tables and PVT tables.
#include "state/arrays.h"
#include "state/lookup.h"

namespace quarling {

// Deck line of each table entry as read, 0 for an entry that no deck line
// holds (a generated gas table), so that a message naming an entry can point
// at its line.
using RegionLineTable = Array<int32_t, MaxRegions, MaxTableEntries>;

// What the lookups may take for granted of the tables that no input check
// orders, derived from the tables by RecordTableOrder (state/table_order.h)
// wherever they are set: at the end of the table section and whenever a
// restart record is decoded. A state whose tables were filled otherwise has
// nothing recorded, and its lookups walk.
struct TableOrder {
  int32_t recorded = 0;  // 0: nothing recorded (the members below mean nothing)
  // The guide of each region's SAT with NSAT entries (BuildTableGuide):
  // count 0 unless those entries are finite and never decreasing (and span
  // a range), when the saturation lookups walk.
  Array<TableGuide, MaxRegions> SATGUIDE;
  // Leading entries of RSO of each region (the argument of the bubble-point
  // lookup) that are finite and never decreasing (OrderedEntries): a lookup
  // reading no entry beyond them bisects.
  RegionIntVector RSO;
  // KROW at 1 - SWR of each rock region, the divisor of the three-phase oil
  // relative permeability.
  RegionVector KROCW;
};

struct TableState {
  int32_t NROCK = MaxRockRegions;
  int32_t NPVT = MaxPvtRegions;
  BlockIntArray IROCK;  // rock region of each block, 1..NROCK
  BlockIntArray IPVT;   // PVT region of each block, 1..NPVT

  // Rock tables, per rock region.
  RegionTable SAT, KROW, KRW, KRG, KROG, PCOW, PCGO;
  RegionIntVector NSAT;
  RegionIntVector KR3P;  // not 0: three-phase oil relative permeability is used
  RegionVector SWR;

  // PVT tables, per PVT region. RSO and RSW in ft3/ft3, BG in ft3/SCF.
  RegionTable POT, MUO, BO, RSO;
  RegionIntVector NOIL;
  RegionTable PWT, MUW, BW, RSW;
  RegionIntVector NWAT;
  RegionTable PGT, MUG, BG, PSP;
  RegionIntVector NGAS;
  RegionTable PRT, CR;  // rock compressibility table, NGAS entries
  RegionTable DBODP, DRSODP, DBWDP, DRSWDP, DBGDP;  // slope tables
  RegionVector VSLOPE, BSLOPE, RSLOPE;  // undersaturated slopes of MUO, BO, RSO
  RegionVector RHOSCO, RHOSCW, RHOSCG;  // densities at standard conditions, lbm/ft3
  float PMAX = 0.0f;
  int32_t REPRS = 0;

  // Deck lines of the rock, oil, water and gas table entries and of the rock
  // compressibility entries (the gas table's lines unless read on their own).
  RegionLineTable SATLINE, POTLINE, PWTLINE, PGTLINE, PRTLINE;

  TableOrder Order;
};

}  // namespace quarling
