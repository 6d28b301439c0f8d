#include "state/relperm.h"

#include "state/lookup.h"

namespace quarling {

float ThreePhaseOilRelPerm(const TableState& t, int32_t r, float so, float sw) {
  const int32_t n = (r >= 1 && r <= MaxRockRegions) ? t.NSAT(r) : 0;
  const float sg = 1.0f - (so + sw);
  if (sg <= 0.001f) return LinearLookup(r, t.SAT, t.KROW, n, so);
  const float krow = LinearLookup(r, t.SAT, t.KROW, n, 1.0f - sw);
  const float krog = LinearLookup(r, t.SAT, t.KROG, n, so + sw);
  const float swr = (r >= 1 && r <= MaxRockRegions) ? t.SWR(r) : 0.0f;
  const float krocw = LinearLookup(r, t.SAT, t.KROW, n, 1.0f - swr);
  const float krw = LinearLookup(r, t.SAT, t.KRW, n, sw);
  const float krg = LinearLookup(r, t.SAT, t.KRG, n, sg);
  if (!(krocw > 0.0f)) return 0.0f;
  const float oil_sum = krow + krw;
  const float gas_oil_sum = krog + krg;
  const float product = oil_sum * gas_oil_sum;
  const float scaled = product / krocw;
  const float water_gas_sum = krw + krg;
  float kro = scaled - water_gas_sum;
  if (kro > 1.0f) kro = 1.0f;
  if (kro < 0.0f) kro = 0.0f;
  return kro;
}

}  // namespace quarling
