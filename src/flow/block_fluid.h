#pragma once
// The fluid of one block for the balances: formation volume factors,
// solution ratios and compressibilities at the block's pressure in its PVT
// region, the block's total compressibility, and its share of the fluids in
// place.
#include <cstdint>

#include "state/block_state.h"
#include "state/divide.h"
#include "state/flow_work_state.h"
#include "state/fluid.h"
#include "state/fluid_records.h"
#include "state/table_state.h"

namespace quarling {

// Properties of one block evaluated at its pressure in its PVT region.
struct BlockFluid {
  float bo = 0, bw = 0, bg = 0;  // formation volume factors at P
  float rso = 0, rsw = 0;        // solution ratios at P, ft3/ft3
  float co = 0, cw = 0, cg = 0;  // phase compressibilities at P, 1/psi
  float cr = 0;                  // rock compressibility at P, 1/psi
};

// CR of a block in PVT region r at pressure p.
inline float RockCompressibility(const PvtTables& pvt, int32_t r, float p) {
  return pvt.at<FluidPart::RockCr>(p, r, 0.0f).cr;
}

// BO, BW, BG, RSO and RSW at P (on the undersaturated curve above the block's
// bubble point), the slopes at P (the undersaturated slopes when PBOT < P)
// and from them the phase compressibilities, and the rock compressibility.
BlockFluid EvaluateBlockFluid(const TableState& tables, const BlockState& blocks, int32_t i,
                              int32_t j, int32_t k);
// The same from the block's record `level` for its P, POLD and region (the
// oil part read for the block's PBOT unless the record holds it). With
// synchronised `records` the ratios and viscosities go into the block's face
// record, for the next pressure assembly.
BlockFluid EvaluateBlockFluid(const TableState& tables, const BlockState& blocks, int32_t i,
                              int32_t j, int32_t k, NewLevelRecord& level,
                              FluidRecordState* records);

// The record of block element e in PVT region r at pressure p with old
// pressure pold: the block's own when its inputs match (the rock
// compressibility at POLD taken from the last one when that was read at P =
// POLD), otherwise filled anew, in `local` when there are no records
// (records nullptr or not synchronised).
inline NewLevelRecord& ReadNewLevel(const PvtTables& pvt, FluidRecordState* records, int32_t e,
                                    int32_t r, float p, float pold, NewLevelRecord& local) {
  using F = FluidPart;
  const uint32_t generation = records != nullptr ? records->generation : 0;
  NewLevelRecord& rec = generation != 0 ? records->new_level.data[e] : local;
  const uint32_t p_bits = FloatBits(p), pold_bits = FloatBits(pold);
  const bool same_tables = generation != 0 && rec.region == r && rec.generation == generation;
  if (same_tables && rec.p == p_bits && rec.pold == pold_bits) return rec;
  const float cr_old =
      same_tables && rec.p == pold_bits ? rec.cr_p : RockCompressibility(pvt, r, pold);
  const Fluid at_p = pvt.at<F::Bw | F::Rsw | F::Muw | F::WaterSlopes | F::Bg | F::Mug |
                            F::GasSlope | F::RockCr>(p, r, 0.0f);
  rec = {p_bits,     pold_bits,   r,           generation,  cr_old,   at_p.bw,  at_p.rsw,
         at_p.muw,   at_p.dbwdp,  at_p.drswdp, at_p.bg,     at_p.mug, at_p.dbgdp, at_p.cr,
         0u,         0u,          0.0f,        0.0f,        0.0f,     0.0f,     0.0f};
  return rec;
}

// The oil properties at the record's P and region for bubble point pbot
// (BO, RSO, MUO and the oil slopes), kept in the record.
inline const NewLevelRecord& RecordedOil(NewLevelRecord& rec, const PvtTables& pvt, float p,
                                         int32_t r, float pbot) {
  using F = FluidPart;
  const uint32_t bits = FloatBits(pbot);
  if ((rec.has & NewLevelRecord::kHasOil) != 0 && rec.pbot == bits) return rec;
  const Fluid oil = pvt.at<F::Bo | F::Rso | F::Muo | F::OilSlopes>(p, r, pbot);
  rec.bo = oil.bo;
  rec.rso = oil.rso;
  rec.muo = oil.muo;
  rec.dbodp = oil.dbodp;
  rec.drsodp = oil.drsodp;
  rec.pbot = bits;
  rec.has |= NewLevelRecord::kHasOil;
  return rec;
}

// CT = SO * CO + SW * CW + SG * CG + CR with the block's current saturations.
inline float TotalCompressibility(const BlockState& blocks, int32_t i, int32_t j, int32_t k,
                                  const BlockFluid& f) {
  return blocks.SO(i, j, k) * f.co + blocks.SW(i, j, k) * f.cw + blocks.SG(i, j, k) * f.cg + f.cr;
}

// The volume sums of the fluids in place, ft3 and SCF as the tables give them.
struct VolumeSums {
  float oil = 0.0f;           // PV * SO / BO
  float water = 0.0f;         // PV * SW / BW
  float free_gas = 0.0f;      // PV * SG / BG
  float solution_gas = 0.0f;  // PV * (RSO * SO / BO + RSW * SW / BW)
};

// One block's shares of the volume sums: pore volume pv, saturations so, sw,
// sg and the given properties.
inline VolumeTerms VolumeTermsOf(float pv, float so, float sw, float sg, const BlockFluid& f) {
  VolumeTerms t;
  t.oil = DivideOrZero(pv * so, f.bo);
  t.water = DivideOrZero(pv * sw, f.bw);
  t.free_gas = DivideOrZero(pv * sg, f.bg);
  t.solution_gas = pv * (DivideOrZero(f.rso * so, f.bo) + DivideOrZero(f.rsw * sw, f.bw));
  return t;
}

inline void AddVolumeTerms(VolumeSums& sums, const VolumeTerms& t) {
  sums.oil += t.oil;
  sums.water += t.water;
  sums.free_gas += t.free_gas;
  sums.solution_gas += t.solution_gas;
}

// Adds one block of pore volume pv and saturations so, sw, sg to the sums,
// with the given properties.
inline void AccumulateVolumes(VolumeSums& sums, float pv, float so, float sw, float sg,
                              const BlockFluid& f) {
  AddVolumeTerms(sums, VolumeTermsOf(pv, so, sw, sg, f));
}

}  // namespace quarling
