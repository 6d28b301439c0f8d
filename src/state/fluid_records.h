#pragma once
// Per-block records of table reads a step repeats with the same inputs.
//
// A block's bubble point is updated twice in an accepted step (after the
// stage weighting and after the gas disappearance); its properties at the
// new pressure (and its rock compressibility at the old one) are read by the
// saturation update of every stage and again by the property update, whose
// rock compressibility at the new pressure the next step reads at its old
// pressure, and whose ratios and viscosities the next assembly reads. Each
// record holds the result of one such read together with exactly what it
// was computed from: the bit patterns of its arguments, the block's PVT
// region and the generation of the tables. A later read whose inputs match
// bit for bit takes the stored result; any other input is computed afresh.
// So a record gives the numbers the computation gives, whatever changed in
// between (pressures, bubble points, saturations, regions, a step begun
// again with a smaller DELT, a restart record read).
//
// The generation: SyncFluidRecords compares the tables with the copy taken
// at the last change; when they differ (or on the first call) it takes a new
// copy and a new generation, so no record of other tables matches. Each
// routine that reads records calls it first, on one thread. Until the first
// call (generation 0) nothing is stored or read. A block's records are
// written only by that block's update, so blocks may run on different
// threads.
#include <cstdint>
#include <cstring>
#include <iterator>

#include "state/arrays.h"
#include "state/fluid.h"
#include "state/table_state.h"

namespace quarling {

// The bubble point of a block computed from the pressure pt = min(P, PBOT),
// SO and SG in its region.
struct BubblePointRecord {
  uint32_t pt, so, sg;
  int32_t region;
  uint32_t generation;
  float pbot;
};

// The new level of a block in its region: the rock compressibility at POLD,
// and at P the water and gas properties and the rock compressibility (the
// next step's at POLD), which do not depend on the bubble point; with them,
// as `has` says, the oil properties at P for the bubble point of bit pattern
// pbot. The saturation update fills it, the property update at the same
// pressures reads it.
struct NewLevelRecord {
  static constexpr uint32_t kHasOil = 1u << 0;
  uint32_t p, pold;
  int32_t region;
  uint32_t generation;
  float cr_old;
  float bw, rsw, muw, dbwdp, drswdp;
  float bg, mug, dbgdp;
  float cr_p;
  uint32_t pbot, has;
  float bo, rso, muo, dbodp, drsodp;
};

// The solution ratios and viscosities of a block at P for its bubble point
// PBOT, in its region: what the pressure assembly reads of every block. The
// property update at the end of a step keeps them, and the next step's
// assembly, at the same pressures, takes them from there.
struct FaceFluidRecord {
  uint32_t p, pbot;
  int32_t region;
  uint32_t generation;
  float rso, muo, rsw, muw, mug;
};

// The table columns, slopes and counts those reads use.
inline constexpr RegionTable TableState::* kRecordedColumns[] = {
    &TableState::POT,   &TableState::BO,    &TableState::RSO,    &TableState::MUO,
    &TableState::PWT,   &TableState::BW,    &TableState::RSW,    &TableState::MUW,
    &TableState::PGT,   &TableState::BG,    &TableState::MUG,    &TableState::PRT,
    &TableState::CR,    &TableState::DBODP, &TableState::DRSODP, &TableState::DBWDP,
    &TableState::DRSWDP, &TableState::DBGDP};
inline constexpr RegionVector TableState::* kRecordedSlopes[] = {
    &TableState::BSLOPE, &TableState::RSLOPE, &TableState::VSLOPE};
inline constexpr RegionIntVector TableState::* kRecordedCounts[] = {
    &TableState::NOIL, &TableState::NWAT, &TableState::NGAS};

struct RecordedTables {
  RegionTable columns[std::size(kRecordedColumns)];
  RegionVector slopes[std::size(kRecordedSlopes)];
  RegionIntVector counts[std::size(kRecordedCounts)];
};

struct FluidRecordState {
  uint32_t generation;    // 0: not yet synchronised, nothing stored
  RecordedTables tables;  // the tables of this generation
  Array<BubblePointRecord, MaxNX, MaxNY, MaxNZ> bubble_point;
  Array<NewLevelRecord, MaxNX, MaxNY, MaxNZ> new_level;
  Array<FaceFluidRecord, MaxNX, MaxNY, MaxNZ> face_fluid;
};

inline uint32_t FloatBits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

namespace fluid_record_detail {
template <class T>
inline bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Calls visit(copy, table) for every recorded item of the tables t, while
// visit returns true; false when one returned false.
template <class Tables, class Visit>
inline bool EachRecorded(Tables& c, const TableState& t, Visit&& visit) {
  for (size_t n = 0; n < std::size(kRecordedColumns); ++n) {
    if (!visit(c.columns[n], t.*kRecordedColumns[n])) return false;
  }
  for (size_t n = 0; n < std::size(kRecordedSlopes); ++n) {
    if (!visit(c.slopes[n], t.*kRecordedSlopes[n])) return false;
  }
  for (size_t n = 0; n < std::size(kRecordedCounts); ++n) {
    if (!visit(c.counts[n], t.*kRecordedCounts[n])) return false;
  }
  return true;
}
}  // namespace fluid_record_detail

// Takes a new generation when the tables differ from those of the records.
inline void SyncFluidRecords(const TableState& t, FluidRecordState& records) {
  using fluid_record_detail::EachRecorded;
  RecordedTables& c = records.tables;
  const auto same = [](const auto& copy, const auto& table) {
    return fluid_record_detail::Same(copy, table);
  };
  if (records.generation != 0 && EachRecorded(c, t, same)) return;
  EachRecorded(c, t, [](auto& copy, const auto& table) {
    copy = table;
    return true;
  });
  ++records.generation;
  if (records.generation == 0) records.generation = 1;
}

// The records of a routine's call: none (nullptr) before the first
// synchronisation or without work storage.
inline FluidRecordState* SyncedRecords(const TableState& t, FluidRecordState* records) {
  if (records == nullptr) return nullptr;
  SyncFluidRecords(t, *records);
  return records;
}

// The parts of a Fluid a FaceFluidRecord holds.
inline constexpr uint32_t kFaceFluidParts =
    FluidPart::Rso | FluidPart::Muo | FluidPart::Rsw | FluidPart::Muw | FluidPart::Mug;

// Keeps the face parts of `fluid`, read at p for bubble point pbot in region
// r, in block element e's record (nothing without synchronised records).
inline void RecordFaceFluid(FluidRecordState* records, int32_t e, int32_t r, float p, float pbot,
                            const Fluid& fluid) {
  if (records == nullptr || records->generation == 0) return;
  records->face_fluid.data[e] = {FloatBits(p),  FloatBits(pbot), r,          records->generation,
                                 fluid.rso,     fluid.muo,       fluid.rsw,  fluid.muw,
                                 fluid.mug};
}

// The face parts of block element e at p for bubble point pbot in region r:
// from its record when that was made from the same inputs and tables,
// otherwise read (and recorded).
inline Fluid ReadFaceFluid(const PvtTables& pvt, FluidRecordState* records, int32_t e, int32_t r,
                           float p, float pbot) {
  if (records != nullptr && records->generation != 0) {
    const FaceFluidRecord& rec = records->face_fluid.data[e];
    if (rec.p == FloatBits(p) && rec.pbot == FloatBits(pbot) && rec.region == r &&
        rec.generation == records->generation) {
      Fluid f;
      f.rso = rec.rso, f.muo = rec.muo, f.rsw = rec.rsw, f.muw = rec.muw, f.mug = rec.mug;
      return f;
    }
  }
  const Fluid f = pvt.at<kFaceFluidParts>(p, r, pbot);
  RecordFaceFluid(records, e, r, p, pbot, f);
  return f;
}

}  // namespace quarling
