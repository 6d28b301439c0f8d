#include "flow/block_fluid.h"

#include "state/lookup.h"

namespace quarling {

BlockFluid EvaluateBlockFluid(const TableState& t, const BlockState& b, int32_t i, int32_t j,
                              int32_t k) {
  const int32_t r = t.IPVT(i, j, k);
  const float p = b.P(i, j, k);
  const float pb = b.PBOT(i, j, k);
  BlockFluid f;
  f.rso = UndersaturatedLookup(r, pb, t.RSLOPE(r), t.POT, t.RSO, t.NOIL(r), p);
  f.rsw = LinearLookup(r, t.PWT, t.RSW, t.NWAT(r), p);
  f.bo = UndersaturatedLookup(r, pb, t.BSLOPE(r), t.POT, t.BO, t.NOIL(r), p);
  f.bw = LinearLookup(r, t.PWT, t.BW, t.NWAT(r), p);
  f.bg = LinearLookup(r, t.PGT, t.BG, t.NGAS(r), p);

  float dbodp = StepLookup(r, t.POT, t.DBODP, t.NOIL(r), p);
  float drsodp = StepLookup(r, t.POT, t.DRSODP, t.NOIL(r), p);
  const float dbwdp = StepLookup(r, t.PWT, t.DBWDP, t.NWAT(r), p);
  const float drswdp = StepLookup(r, t.PWT, t.DRSWDP, t.NWAT(r), p);
  const float dbgdp = StepLookup(r, t.PGT, t.DBGDP, t.NGAS(r), p);
  if (pb < p) {  // undersaturated oil
    dbodp = t.BSLOPE(r);
    drsodp = t.RSLOPE(r);
  }
  f.co = -QuotientOrZero(dbodp - f.bg * drsodp, f.bo);
  f.cw = -QuotientOrZero(dbwdp - f.bg * drswdp, f.bw);
  f.cg = -QuotientOrZero(dbgdp, f.bg);
  f.cr = RockCompressibility(t, r, p);
  return f;
}

}  // namespace quarling
