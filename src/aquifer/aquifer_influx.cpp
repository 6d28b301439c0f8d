#include "aquifer/aquifer_influx.h"

#include <algorithm>
#include <cmath>

#include "state/fluid.h"
#include "state/region.h"
#include "state/units.h"

namespace quarling {

namespace {

constexpr int32_t kPotAquifer = 1;
constexpr int32_t kSteadyStateAquifer = 2;
constexpr int32_t kFirstCarterTracy = 3;
constexpr int32_t kInfiniteActing = 11;
constexpr int32_t kInfiniteRadial = 12;

// Dimensionless-pressure correlations of the Carter-Tracy aquifer, by model
// code 3..11: aquifer to reservoir radius ratio 1.5, 2, 3, 4, 5, 6, 8, 10 and
// the infinite-acting aquifer.
constexpr CarterTracyCoefficients kCarterTracy[kInfiniteActing - kFirstCarterTracy + 1] = {
    {0.10371f, 1.66657f, -0.04579f, -0.01023f},    // 3: re/rw = 1.5
    {0.30210f, 0.68178f, -0.01599f, -0.01356f},    // 4: 2.0
    {0.51243f, 0.29317f, 0.01534f, -0.06732f},     // 5: 3.0
    {0.63656f, 0.16101f, 0.15812f, -0.09104f},     // 6: 4.0
    {0.65106f, 0.10414f, 0.30953f, -0.11258f},     // 7: 5.0
    {0.63367f, 0.06940f, 0.41750f, -0.11137f},     // 8: 6.0
    {0.40132f, 0.04104f, 0.69592f, -0.14350f},     // 9: 8.0
    {0.14386f, 0.02649f, 0.89646f, -0.15502f},     // 10: 10.0
    {0.82092f, -0.000368f, 0.28908f, 0.28817f},    // 11: infinite-acting
};

using units::CubicFeetPerBarrel;


// The weight of a block's water balance in the pressure equation at pressure
// p: BW - BG*RSW, the water's own volume less the gas dissolved in it, in the
// block's PVT region. A block outside every PVT region carries no weight.
float WaterWeight(const TableState& t, int32_t i, int32_t j, int32_t k, float p) {
  const Fluid f =
      PvtTables(t).atSaturated<FluidPart::Bw | FluidPart::Rsw | FluidPart::Bg>(p, t.IPVT(i, j, k));
  return f.bw - f.bg * f.rsw;
}

// The infinite radial aquifer's rational fit below tD = 100: numerator and
// denominator coefficients, and the coefficients of their derivatives with
// respect to tD (d sqrt(tD) = 0.5 / sqrt(tD), d tD^1.5 = 1.5 sqrt(tD)).
constexpr float kRadialSwitch = 100.0f;
constexpr float kNum1 = 370.529f, kNum2 = 137.582f, kNum3 = 5.69549f;
constexpr float kDen0 = 328.834f, kDen1 = 265.488f, kDen2 = 45.2157f;
constexpr float kDNum1 = 0.5f * kNum1, kDNum3 = 1.5f * kNum3;
constexpr float kDDen1 = 0.5f * kDen1, kDDen3 = 1.5f;
// Long-time form: 0.5 * (ln tD + 0.80907), 0.80907 = ln 4 - Euler's gamma.
constexpr float kRadialLogConstant = 0.80907f;

struct RationalFit {
  float root;  // sqrt(tD)
  float num;
  float den;
};

RationalFit RadialRationalFit(float td) {
  RationalFit f;
  f.root = std::sqrt(td);
  const float t15 = td * f.root;
  f.num = kNum1 * f.root;
  f.num = f.num + kNum2 * td;
  f.num = f.num + kNum3 * t15;
  f.den = kDen0 + kDen1 * f.root;
  f.den = f.den + kDen2 * td;
  f.den = f.den + t15;
  return f;
}

// pD and dpD/dtD of a Carter-Tracy code at tD > 0; false for a code without a
// dimensionless-pressure function.
bool CarterTracyPressure(int32_t code, float td, float& pd, float& dpd) {
  if (code == kInfiniteRadial) {
    pd = InfiniteAquiferPD(td);
    dpd = InfiniteAquiferPDPrime(td);
    return true;
  }
  const CarterTracyCoefficients* c = CarterTracyCoefficientsOf(code);
  if (c == nullptr) return false;
  pd = CarterTracyPD(c->a0, c->a1, c->a2, c->a3, td);
  dpd = CarterTracyPDPrime(c->a1, c->a2, c->a3, td);
  return true;
}

// Carter-Tracy coefficient and constant of a block for the step from t to
// t + dt. The dimensionless pressure is taken at the end of the step; the
// correlations are functions of ln tD: a block whose dimensionless time at
// the end of the step is not positive (a zero AQPAR1), a code without a
// dimensionless pressure, or a zero denominator leaves the block without
// influx for the step.
void CarterTracyTerms(AquiferState& s, int32_t i, int32_t j, int32_t k, float p0, float delt,
                      float eti) {
  s.AQCOEF(i, j, k) = 0.0f;
  s.AQCONST(i, j, k) = 0.0f;
  s.AQPREF(i, j, k) = p0;
  const float par1 = s.AQPAR1(i, j, k);
  const float par2 = s.AQPAR2(i, j, k);
  const float td0 = par1 * eti;
  const float td1 = par1 * (eti + delt);
  if (!(td1 > 0.0f)) return;
  float pd = 0.0f;
  float dpd = 0.0f;
  if (!CarterTracyPressure(s.AQCODE(i, j, k), td1, pd, dpd)) return;
  const float den = pd - td0 * dpd;
  if (den == 0.0f) return;
  s.AQCOEF(i, j, k) = par1 * par2 / den;
  s.AQCONST(i, j, k) = ((s.AQPINIT(i, j, k) - p0) * par2 + s.AQCUM(i, j, k) * dpd) * par1 / den;
}

}  // namespace

const CarterTracyCoefficients* CarterTracyCoefficientsOf(int32_t code) {
  if (code < kFirstCarterTracy || code > kInfiniteActing) return nullptr;
  return &kCarterTracy[code - kFirstCarterTracy];
}

float CarterTracyPD(float a0, float a1, float a2, float a3, float x) {
  const float lx = std::log(x);
  float pd = a0 + a1 * x;
  pd = pd + a2 * lx;
  pd = pd + a3 * (lx * lx);
  return pd;
}

float CarterTracyPDPrime(float a1, float a2, float a3, float x) {
  const float lx = std::log(x);
  float d = a1 + a2 / x;
  d = d + 2.0f * a3 * lx / x;
  return d;
}

float InfiniteAquiferPD(float td) {
  if (!(td > 0.0f)) return 0.0f;
  if (td >= kRadialSwitch) return 0.5f * (std::log(td) + kRadialLogConstant);
  const RationalFit f = RadialRationalFit(td);
  return f.num / f.den;
}

float InfiniteAquiferPDPrime(float td) {
  if (!(td > 0.0f)) return 0.0f;
  if (td >= kRadialSwitch) return 0.5f / td;
  // (N/D)' = (N' - (N/D) * D') / D, with N' and D' of the fit's terms.
  const RationalFit f = RadialRationalFit(td);
  float dnum = kDNum1 / f.root + kNum2;
  dnum = dnum + kDNum3 * f.root;
  float dden = kDDen1 / f.root + kDen2;
  dden = dden + kDDen3 * f.root;
  const float pd = f.num / f.den;
  return (dnum - pd * dden) / f.den;
}

void AddAquiferTerms(const AquiferView& v, int32_t nx, int32_t ny, int32_t nz, float delt,
                     float eti, PressureSystem& system) {
  AquiferState& s = v.aquifer;
  const GridExtent g = ClampedExtent(nx, ny, nz);
  for (int32_t k = 1; k <= g.nz; ++k)
    for (int32_t j = 1; j <= g.ny; ++j)
      for (int32_t i = 1; i <= g.nx; ++i) {
        const int32_t code = s.AQCODE(i, j, k);
        if (code < 1) continue;
        const float p0 = v.blocks.POLD(i, j, k);
        const float w = WaterWeight(v.tables, i, j, k, p0);
        if (code == kPotAquifer) {
          // The pot's capacity spread over the step; a zero step keeps the
          // coefficient of the last step.
          s.AQPREF(i, j, k) = p0;
          if (delt != 0.0f) s.AQCOEF(i, j, k) = s.AQPAR1(i, j, k) / delt;
          s.AQCONST(i, j, k) = 0.0f;
        } else if (code == kSteadyStateAquifer) {
          // AQPREF stays the block's initial pressure.
          s.AQCOEF(i, j, k) = s.AQPAR1(i, j, k);
          s.AQCONST(i, j, k) = 0.0f;
        } else {
          CarterTracyTerms(s, i, j, k, p0, delt, eti);
        }
        // Withdrawal w * (c * (p - pref) - k) moved to the left: influx (a
        // negative rate) raises the block pressure.
        const float coefficient = s.AQCOEF(i, j, k);
        system.AddWithdrawal(i, j, k, coefficient * w,
                             (coefficient * s.AQPREF(i, j, k) + s.AQCONST(i, j, k)) * w);
      }
}

void ComputeAquiferInflux(const AquiferView& v, int32_t nx, int32_t ny, int32_t nz, float delt) {
  AquiferState& s = v.aquifer;
  const BlockState& b = v.blocks;
  const GridExtent g = ClampedExtent(nx, ny, nz);
  v.influx.InfluxNX = g.nx;
  v.influx.InfluxNY = g.ny;
  v.influx.InfluxNZ = g.nz;
  v.influx.InfluxDELT = delt;
  const int32_t regions = StoredRegions(v.tables.NROCK);
  for (int32_t r = 1; r <= regions; ++r) s.AQREGRATE(r) = 0.0f;
  for (int32_t k = 1; k <= g.nz; ++k)
    for (int32_t j = 1; j <= g.ny; ++j)
      for (int32_t i = 1; i <= g.nx; ++i) {
        const int32_t code = s.AQCODE(i, j, k);
        if (code < 1) continue;
        const float p = b.P(i, j, k);
        if (code == kPotAquifer) {
          s.AQRATE(i, j, k) = s.AQCOEF(i, j, k) * (p - b.POLD(i, j, k));
        } else if (code == kSteadyStateAquifer) {
          s.AQRATE(i, j, k) = s.AQCOEF(i, j, k) * (p - s.AQPREF(i, j, k));
        } else {
          s.AQRATE(i, j, k) = s.AQCOEF(i, j, k) * (p - b.POLD(i, j, k)) - s.AQCONST(i, j, k);
        }
      }
}

void AccumulateAquiferInflux(const AquiferView& v, HistoryArray& rate_history,
                             HistoryArray& cum_history, int32_t nstep) {
  AquiferState& s = v.aquifer;
  const InfluxState& x = v.influx;
  const float delt = x.InfluxDELT;
  for (int32_t k = 1; k <= x.InfluxNZ; ++k)
    for (int32_t j = 1; j <= x.InfluxNY; ++j)
      for (int32_t i = 1; i <= x.InfluxNX; ++i) {
        if (s.AQCODE(i, j, k) < 1) continue;
        s.AQCUM(i, j, k) = s.AQCUM(i, j, k) + s.AQRATE(i, j, k) * delt;
        const float rate_stb = s.AQRATE(i, j, k) / CubicFeetPerBarrel;
        s.AQRATESTB(i, j, k) = rate_stb;
        s.AQCUMSTB(i, j, k) = s.AQCUM(i, j, k) / CubicFeetPerBarrel;
        const int32_t r = v.tables.IROCK(i, j, k);
        if (!IsRegion(r)) continue;
        s.AQREGRATE(r) = s.AQREGRATE(r) + rate_stb;
        s.AQREGCUM(r) = s.AQREGCUM(r) + rate_stb * delt;
      }

  // Field totals for the plots: MSTB/D and MMSTB.
  const int32_t regions = StoredRegions(v.tables.NROCK);
  float rate = 0.0f;
  float cum = 0.0f;
  for (int32_t r = 1; r <= regions; ++r) {
    rate = rate + s.AQREGRATE(r);
    cum = cum + s.AQREGCUM(r);
  }
  if (nstep < 1 || nstep > MaxTimeSteps) return;
  rate_history(nstep) = rate / 1000.0f;
  cum_history(nstep) = cum / 1000000.0f;
}

void PrintAquiferSummary(Listing& L, const AquiferState& s, int32_t nrock) {
  const int32_t regions = StoredRegions(nrock);
  for (int32_t r = 1; r <= regions; ++r) {
    L.sp(1).text("AQUIFER MODEL FOR ROCK REGION ").integer(r, 3).text(":").nl();
    L.sp(1).text("AQUIFER INFLUX RATE (STB/D) =").fix(s.AQREGRATE(r), 9, 1).sp(3);
    L.text("CUM. AQUIFER INFLUX (STB)    =").exp(s.AQREGCUM(r), 10, 4).nl().nl().end();
  }
}

}  // namespace quarling
