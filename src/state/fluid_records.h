#pragma once
// Per-block records of table reads a step repeats with the same inputs.
//
// A block's bubble point is updated twice in an accepted step (after the
// stage weighting and after the gas disappearance); its rock compressibility
// at the old pressure and its volume factors at the new pressure are read by
// the saturation update of every stage and again by the property update,
// which also reads the rock compressibility at the new pressure that the
// next step reads at its old pressure. Each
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

// The rock compressibility at POLD and the water and gas volume factors at
// P of a block in its region; with them, as `has` says, BO at P for the
// bubble point of bit pattern pbot, and the rock compressibility at P (the
// next step's POLD).
struct NewLevelRecord {
  static constexpr uint32_t kHasBo = 1u << 0;
  static constexpr uint32_t kHasCrAtP = 1u << 1;
  uint32_t p, pold;
  int32_t region;
  uint32_t generation;
  float cr_old, bw, bg;
  uint32_t pbot, has;
  float bo, cr_p;
};

// The solution ratios and viscosities of a block at P for its bubble point
// PBOT, in its region: what the pressure assembly reads of every block. The
// property update at the end of a step reads the ratios at the same P and
// PBOT and records the viscosities with them, and the next step's assembly,
// at the same pressures, takes them from there.
struct FaceFluidRecord {
  uint32_t p, pbot;
  int32_t region;
  uint32_t generation;
  float rso, muo, rsw, muw, mug;
};

// The table columns those reads use.
struct RecordedTables {
  RegionTable POT, BO, RSO, MUO, PWT, BW, RSW, MUW, PGT, BG, MUG, PRT, CR;
  RegionVector BSLOPE, RSLOPE, VSLOPE;  // BO, RSO and MUO above the bubble point
  RegionIntVector NOIL, NWAT, NGAS;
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
}  // namespace fluid_record_detail

// Takes a new generation when the tables differ from those of the records.
inline void SyncFluidRecords(const TableState& t, FluidRecordState& records) {
  using fluid_record_detail::Same;
  RecordedTables& c = records.tables;
  if (records.generation != 0 && Same(c.POT, t.POT) && Same(c.BO, t.BO) && Same(c.RSO, t.RSO) &&
      Same(c.MUO, t.MUO) && Same(c.PWT, t.PWT) && Same(c.BW, t.BW) && Same(c.RSW, t.RSW) &&
      Same(c.MUW, t.MUW) && Same(c.PGT, t.PGT) && Same(c.BG, t.BG) && Same(c.MUG, t.MUG) &&
      Same(c.PRT, t.PRT) && Same(c.CR, t.CR) && Same(c.BSLOPE, t.BSLOPE) &&
      Same(c.RSLOPE, t.RSLOPE) && Same(c.VSLOPE, t.VSLOPE) && Same(c.NOIL, t.NOIL) &&
      Same(c.NWAT, t.NWAT) && Same(c.NGAS, t.NGAS)) {
    return;
  }
  c.POT = t.POT, c.BO = t.BO, c.RSO = t.RSO, c.MUO = t.MUO;
  c.PWT = t.PWT, c.BW = t.BW, c.RSW = t.RSW, c.MUW = t.MUW;
  c.PGT = t.PGT, c.BG = t.BG, c.MUG = t.MUG, c.PRT = t.PRT, c.CR = t.CR;
  c.BSLOPE = t.BSLOPE, c.RSLOPE = t.RSLOPE, c.VSLOPE = t.VSLOPE;
  c.NOIL = t.NOIL, c.NWAT = t.NWAT, c.NGAS = t.NGAS;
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
