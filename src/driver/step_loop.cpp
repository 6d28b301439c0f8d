/*
 * Carries the run from its first step to the ending RunSteps returns. Each pass settles restart
 * records, schedule and step size, then attempts the step: RunStages solves pressure once and
 * updates saturations in one or more stages, UpdateProperties moves the block properties to the
 * new pressure, and the largest changes decide between acceptance and another attempt with a
 * smaller DELT. An accepted step goes on to bubble points, balances and reports. Everything passes
 * through the one ReservoirState, where the arrays ending in OLD hold the start of the step until
 * RollOver overwrites them, so whatever compares new with old must run before it.
 */
#include "driver/step_loop.h"

#include <cmath>

#include "aquifer/aquifer_influx.h"
#include "deck/messages.h"
#include "driver/balances.h"
#include "driver/restart.h"
#include "driver/run_head.h"
#include "driver/step_control.h"
#include "driver/step_reports.h"
#include "driver/solver_messages.h"
#include "pressure/pressure_equation.h"
#include "pressure/pressure_solver.h"
#include "report/eclipse_output.h"
#include "report/results.h"
#include "report/summary_report.h"
#include "state/lookup.h"
#include "wells/implicit_wells.h"
#include "wells/well_rates.h"

namespace quarling {

namespace {

// W(k, n) by rows n = 1..7.
constexpr float kStageWeights[7][7] = {
    {1.0f},
    {0.1315789f, 1.0f},
    {0.03937504f, 0.1562574f, 1.0f},
    {0.01666967f, 0.05319914f, 0.1649183f, 1.0f},
    {0.008548779f, 0.02439484f, 0.05960527f, 0.1689312f, 1.0f},
    {0.004951595f, 0.0131954f, 0.02859375f, 0.06308716f, 0.1711121f, 1.0f},
    {0.003119874f, 0.007938293f, 0.01599814f, 0.03112642f, 0.06518731f, 0.1724276f, 1.0f},
};

// A zero divisor gives 0, so a zero volume factor contributes no volume instead of putting an
// infinity into the balance.
float SafeDiv(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// The rock table is searched with the gas table's entry count NGAS(r), so PRT and CR must be
// filled to that length for region r.
float RockCompressibility(const ReservoirState& s, int32_t r, float p) {
  return LinearLookup(r, s.PRT, s.CR, s.NGAS(r), p);
}

template <typename Fn>
void ForBlocksKJI(const ReservoirState& s, Fn fn) {
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i) fn(i, j, k);
}

// The same blocks with K running fastest; changing one order for the other reorders debug lines
// and the rounding of sums.
template <typename Fn>
void ForBlocksIJK(const ReservoirState& s, Fn fn) {
  for (int32_t i = 1; i <= s.NX; ++i)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t k = 1; k <= s.NZ; ++k) fn(i, j, k);
}

void PrintValues(Listing& L, int32_t i, int32_t j, int32_t k, std::initializer_list<float> v) {
  PrintDebugValues(L, i, j, k, v.begin(), static_cast<int>(v.size()));
}

}  // namespace

// The fraction of the computed saturation change that stage k of n keeps. The last stage has
// weight 1.
float StageWeight(int32_t k, int32_t n) {
  // A stage outside the table gets 0, which would leave the saturations at their old level.
  if (n < 1 || n > 7 || k < 1 || k > n) return 0.0f;
  // Both arguments count from 1: StageWeight(2, 3) reads row 2, column 1 of the array, 0.1562574.
  return kStageWeights[n - 1][k - 1];
}

// Explicit material balance for each block at the pressure already solved: old volume in place
// plus net inflow over DELT, turned back into a saturation at the new pore volume. Water comes
// first, then oil, and gas takes what is left. PV and the BOBLOCK, BWBLOCK and BGBLOCK factors
// must still be those of the old level, so this runs before UpdateProperties.
void UpdateSaturations(Listing& L, ReservoirState& s) {
  // Zeroed in every stage, so the pore volume added up below is that of one pass and not a sum
  // over the stages.
  s.OilVolumeSum = 0.0f;
  s.WaterVolumeSum = 0.0f;
  s.FreeGasVolumeSum = 0.0f;
  s.SolutionGasVolumeSum = 0.0f;
  s.TotalPoreVolume = 0.0f;
  const float delt = s.DELT;
  ForBlocksKJI(s, [&](int32_t i, int32_t j, int32_t k) {
    const int32_t r = s.IPVT(i, j, k);
    const float p = s.P(i, j, k);
    const float pold = s.POLD(i, j, k);
    const float cr = RockCompressibility(s, r, pold);
    const float bo = UndersaturatedLookup(r, s.PBOT(i, j, k), s.BSLOPE(r), s.POT, s.BO, s.NOIL(r), p);
    const float bw = LinearLookup(r, s.PWT, s.BW, s.NWAT(r), p);
    const float bg = LinearLookup(r, s.PGT, s.BG, s.NGAS(r), p);
    const float pv = s.PV(i, j, k);
    // The pore volume at the new pressure is kept local; PV itself must stay unchanged for the
    // later stages of the step.
    const float vp = pv * (1.0f + cr * (p - pold));
    s.TotalPoreVolume += vp;
    // Neighbour minus own pressure, so a positive value drives flow into the block. At a grid edge
    // it is 0, which closes the boundary and avoids an index outside the grid.
    const float dpw = i > 1 ? s.P(i - 1, j, k) - p : 0.0f;
    const float dpe = i < s.NX ? s.P(i + 1, j, k) - p : 0.0f;
    const float dps = j > 1 ? s.P(i, j - 1, k) - p : 0.0f;
    const float dpn = j < s.NY ? s.P(i, j + 1, k) - p : 0.0f;
    const float dpt = k > 1 ? s.P(i, j, k - 1) - p : 0.0f;
    const float dpb = k < s.NZ ? s.P(i, j, k + 1) - p : 0.0f;
    const float fo = s.TMOW(i, j, k) * dpw + s.TMOE(i, j, k) * dpe + s.TMOS(i, j, k) * dps +
                     s.TMON(i, j, k) * dpn + s.TMOT(i, j, k) * dpt + s.TMOB(i, j, k) * dpb;
    const float fw = s.TMWW(i, j, k) * dpw + s.TMWE(i, j, k) * dpe + s.TMWS(i, j, k) * dps +
                     s.TMWN(i, j, k) * dpn + s.TMWT(i, j, k) * dpt + s.TMWB(i, j, k) * dpb;
    // Printed before the update, so SO, SW and SG here are the values the stage started with.
    if (s.DEBUGDENSAT != 0) {
      L.nl().nl().end();
      PrintValues(L, i, j, k, {p, s.SO(i, j, k), s.SOOLD(i, j, k), s.SW(i, j, k), s.SWOLD(i, j, k),
                               s.SG(i, j, k), s.SGOLD(i, j, k), vp});
      PrintValues(L, i, j, k, {s.GRAVO(i, j, k), s.QOBLOCK(i, j, k), s.GRAVW(i, j, k),
                               s.QWBLOCK(i, j, k)});
      PrintValues(L, i, j, k, {fo, fw, delt});
      const float oil_now = SafeDiv(pv * s.SO(i, j, k), bo);
      const float oil_old = SafeDiv(pv * s.SOOLD(i, j, k), s.BOBLOCK(i, j, k));
      PrintValues(L, i, j, k, {oil_now, oil_old, oil_now - oil_old});
      const float water_now = SafeDiv(pv * s.SW(i, j, k), bw);
      const float water_old = SafeDiv(pv * s.SWOLD(i, j, k), s.BWBLOCK(i, j, k));
      PrintValues(L, i, j, k, {water_now, water_old, water_now - water_old});
      const float gas_now = SafeDiv(pv * s.SG(i, j, k), bg);
      const float gas_old = SafeDiv(pv * s.SGOLD(i, j, k), s.BGBLOCK(i, j, k));
      PrintValues(L, i, j, k, {gas_now, gas_old, gas_now - gas_old, s.GRAVG(i, j, k),
                               s.QGBLOCK(i, j, k)});
    }
    if (vp == 0.0f) return;  // a block without pore volume keeps its saturations
    // Starts from SWOLD, not from the previous stage's SW. Well and aquifer rates are subtracted,
    // so a positive rate takes water out of the block.
    const float water_in = SafeDiv(pv * s.SWOLD(i, j, k), s.BWBLOCK(i, j, k)) +
                           (s.GRAVW(i, j, k) - (s.QWBLOCK(i, j, k) + s.AQRATE(i, j, k)) + fw) * delt;
    float sw = water_in * bw / vp;
    // Water alone overfills the pores: it is cut to 1 and the oil balance is skipped, leaving the
    // block without oil or gas.
    if (sw > 1.0f) {
      s.SW(i, j, k) = 1.0f;
      s.SG(i, j, k) = 0.0f;
      s.SO(i, j, k) = 0.0f;
      return;
    }
    const float oil_in = SafeDiv(pv * s.SOOLD(i, j, k), s.BOBLOCK(i, j, k)) +
                         (s.GRAVO(i, j, k) - s.QOBLOCK(i, j, k) + fo) * delt;
    float so = oil_in * bo / vp;
    float sg = 1.0f - (so + sw);
    // No room is left for gas, so oil gives way to keep the sum at 1: with sw = 0.30 and so =
    // 0.75, sg would be -0.05, and the block ends with so = 0.70 and sg = 0.
    if (sg <= 0.0f) {
      sg = 0.0f;
      so = 1.0f - sw;
    }
    s.SW(i, j, k) = sw;
    s.SO(i, j, k) = so;
    s.SG(i, j, k) = sg;
  });
}

// Finds the pressure at which the block's oil would hold all its gas. It takes the solution gas
// ratio at the lower of P and PBOT, adds the free gas per unit of stock-tank oil, and reads the
// RSO table backwards, so RSO must rise with pressure. SO, SG and P must already be the new ones.
void UpdateBubblePoint(ReservoirState& s, int32_t i, int32_t j, int32_t k) {
  const int32_t r = s.IPVT(i, j, k);
  const float p = s.P(i, j, k);
  const float pb = s.PBOT(i, j, k);
  const float pt = p < pb ? p : pb;
  const float bot = LinearLookup(r, s.POT, s.BO, s.NOIL(r), pt);
  const float rst = LinearLookup(r, s.POT, s.RSO, s.NOIL(r), pt);
  const float bgt = LinearLookup(r, s.PGT, s.BG, s.NGAS(r), pt);
  float drs = 0.0f;
  const float so = s.SO(i, j, k);
  // With SG = 0.1, SO = 0.5, bot = 1.2 and bgt = 0.01 this gives 0.12 / 0.005 = 24. Without oil
  // nothing can dissolve and drs stays 0.
  if (so > 0.0f) drs = SafeDiv(s.SG(i, j, k) * bot, bgt * so);
  s.PBOT(i, j, k) = LinearLookup(r, s.RSO, s.POT, s.NOIL(r), rst + drs);
}

void WeightStage(ReservoirState& s) {
  const float w = StageWeight(s.StageIndex, s.StageCount);
  ForBlocksIJK(s, [&](int32_t i, int32_t j, int32_t k) {
    s.SO(i, j, k) = s.SOOLD(i, j, k) + w * (s.SO(i, j, k) - s.SOOLD(i, j, k));
    s.SW(i, j, k) = s.SWOLD(i, j, k) + w * (s.SW(i, j, k) - s.SWOLD(i, j, k));
    s.SG(i, j, k) = s.SGOLD(i, j, k) + w * (s.SG(i, j, k) - s.SGOLD(i, j, k));
    if (s.REPRS == 0) UpdateBubblePoint(s, i, j, k);
  });
}

// Moves pore volume and volume factors to the new pressure. It writes over values that
// UpdateSaturations reads as the old level, so it runs once per attempt, after the last stage.
void UpdateProperties(Listing& L, ReservoirState& s) {
  const bool debug = s.NSTEP == s.NextCompDebugStep;
  ForBlocksIJK(s, [&](int32_t i, int32_t j, int32_t k) {
    const int32_t r = s.IPVT(i, j, k);
    const float cr_old = RockCompressibility(s, r, s.POLD(i, j, k));
    const BlockFluid f = EvaluateBlockFluid(s, i, j, k);
    // PV is scaled in place, so a second call would apply the pressure change twice. With PV =
    // 1000, CR = 4e-6 and a drop of 250 the result is 999.
    s.PV(i, j, k) = s.PV(i, j, k) * (1.0f + cr_old * (s.P(i, j, k) - s.POLD(i, j, k)));
    s.BOBLOCK(i, j, k) = f.bo;
    s.BWBLOCK(i, j, k) = f.bw;
    s.BGBLOCK(i, j, k) = f.bg;
    // The new PV and factors are stored before the state is handed to these two calls.
    AccumulateVolumes(s, i, j, k, f);
    s.CT(i, j, k) = TotalCompressibility(s, i, j, k, f);
    if (debug) PrintValues(L, i, j, k, {f.cr, f.co, f.rso, f.cw, f.rsw, f.cg});
  });
}

// Supplies the maxima that TestRepeat compares with DPMAX and DSMAX. On failure it returns before
// writing them, so the previous values stay.
bool FindLargestChanges(Listing& L, ReservoirState& s) {
  struct Largest {
    float value = 0.0f;
    int32_t block[3] = {1, 1, 1};
    bool seen = false;
    void Offer(float change, int32_t i, int32_t j, int32_t k) {
      if (!seen || std::fabs(change) > std::fabs(value)) {
        value = change;
        block[0] = i;
        block[1] = j;
        block[2] = k;
        seen = true;
      }
    }
  } dp, dso, dsw, dsg;
  bool finite = true;
  ForBlocksKJI(s, [&](int32_t i, int32_t j, int32_t k) {
    // The block loop cannot be left early, so after the first bad block the others are passed over
    // and only one message is written.
    if (!finite) return;
    const float p = s.P(i, j, k), so = s.SO(i, j, k), sw = s.SW(i, j, k), sg = s.SG(i, j, k);
    // Tested before the comparison because a NaN is never greater than anything and would
    // otherwise slip past Offer.
    if (!std::isfinite(p) || !std::isfinite(so) || !std::isfinite(sw) || !std::isfinite(sg)) {
      // The block's state at the start of the step and the step size point
      // to the input that broke the solution (an extreme block property,
      // rate or step size).
      ReportFatal(s, L, "PRESSURE OR SATURATION IS NOT A NUMBER IN TIME STEP")
          .integer(s.NSTEP, 5)
          .text(" AT IJK =")
          .integer(i, 5)
          .integer(j, 5)
          .integer(k, 5)
          .nl()
          .sp(10)
          .text("AT THE START OF THE STEP P =")
          .exp(s.POLD(i, j, k), 11, 4)
          .text(" SO =")
          .exp(s.SOOLD(i, j, k), 11, 4)
          .text(" SW =")
          .exp(s.SWOLD(i, j, k), 11, 4)
          .text(" SG =")
          .exp(s.SGOLD(i, j, k), 11, 4)
          .text("; STEP SIZE DELT =")
          .exp(s.DELT, 11, 4)
          .text(" DAYS")
          .end();
      finite = false;
      return;
    }
    dp.Offer(p - s.POLD(i, j, k), i, j, k);
    dso.Offer(so - s.SOOLD(i, j, k), i, j, k);
    dsw.Offer(sw - s.SWOLD(i, j, k), i, j, k);
    dsg.Offer(sg - s.SGOLD(i, j, k), i, j, k);
  });
  if (!finite) return false;
  auto take = [](int32_t* dst, const int32_t* src) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
  };
  s.MaxPresChange = std::fabs(dp.value);
  take(s.MaxPresBlock, dp.block);
  s.MaxSatChange = std::fabs(dso.value);
  take(s.MaxSatBlock, dso.block);
  // The negated test lets a tie pass: with oil 0.02, gas 0.02 and water 0.01, the gas block is
  // reported.
  if (!(std::fabs(dsg.value) < s.MaxSatChange)) {
    s.MaxSatChange = std::fabs(dsg.value);
    take(s.MaxSatBlock, dsg.block);
  }
  if (!(std::fabs(dsw.value) < s.MaxSatChange)) {
    s.MaxSatChange = std::fabs(dsw.value);
    take(s.MaxSatBlock, dsw.block);
  }
  return true;
}

// Removes free gas from a block that should hold none: oil is present, pressure has not risen
// during the step and is not below PBOT, and no neighbour held more than a trace of gas at the
// start. It reads SGOLD and POLD, so it must run before RollOver.
void ApplyGasDisappearance(ReservoirState& s) {
  const float trace = 0.0001f;
  ForBlocksIJK(s, [&](int32_t i, int32_t j, int32_t k) {
    if (!(s.SO(i, j, k) > 0.0f)) return;
    const float p = s.P(i, j, k);
    // With POLD = 3000 and P = 2990, a PBOT of 2900 lets the gas be removed, while a PBOT of 2995
    // keeps it.
    if (p > s.POLD(i, j, k) || p < s.PBOT(i, j, k)) return;
    // The edge test comes first so that no neighbour outside the grid is read. Using SGOLD makes
    // the outcome independent of the order of the blocks.
    if (i < s.NX && s.SGOLD(i + 1, j, k) > trace) return;
    if (i > 1 && s.SGOLD(i - 1, j, k) > trace) return;
    if (j < s.NY && s.SGOLD(i, j + 1, k) > trace) return;
    if (j > 1 && s.SGOLD(i, j - 1, k) > trace) return;
    if (k < s.NZ && s.SGOLD(i, j, k + 1) > trace) return;
    if (k > 1 && s.SGOLD(i, j, k - 1) > trace) return;
    s.SG(i, j, k) = 0.0f;
    // Oil takes over the gas space: SW = 0.25, SO = 0.748 and SG = 0.002 become SO = 0.75 and SG =
    // 0.
    s.SO(i, j, k) = 1.0f - s.SW(i, j, k);
  });
}

// Makes the new level the old one for the next step and clears the block rates. PV, the volume
// factors and CT are not handled here; SaveOldLevelProperties takes those at the start of each
// attempt.
void RollOver(ReservoirState& s) {
  ForBlocksKJI(s, [&](int32_t i, int32_t j, int32_t k) {
    s.QOBLOCK(i, j, k) = 0.0f;
    s.QWBLOCK(i, j, k) = 0.0f;
    s.QGBLOCK(i, j, k) = 0.0f;
    s.POLD(i, j, k) = s.P(i, j, k);
    s.SOOLD(i, j, k) = s.SO(i, j, k);
    s.SWOLD(i, j, k) = s.SW(i, j, k);
    s.SGOLD(i, j, k) = s.SG(i, j, k);
    s.PBOTOLD(i, j, k) = s.PBOT(i, j, k);
  });
}

namespace {

// Stage 1 only: the pressure solve by the method KSOL selects, its listing
// lines and fatal errors; OMEGA keeps the solver's estimate for later steps.
void SolvePressure(Listing& L, ReservoirState& s) {
  const PressureSolver solve = SolverOfMethod(s.KSOL);
  if (solve == nullptr) return;  // no solver: P keeps its values
  const SolverSettings settings{s.OMEGA, s.TOL, s.TOL1, s.MITER};
  const SolverReport report = solve(PressureSystem(s, s), s.P, settings, s);
  // Stored even when the solve failed; the next solve starts from this value.
  s.OMEGA = report.omega;
  s.SolverIterations = report.iterations;
  PrintSolverReport(L, s, report);
}

// The pressure equation by the weighting UPSTREAMOPTION selects (any other
// value assembles nothing).
void AssemblePressure(Listing& L, ReservoirState& s) {
  PressureSystem system(s, s);
  const AssemblyState state{s, s, s, s, s, s};
  // RDELT is renewed at the top of every attempt, so a shortened DELT reaches the assembly.
  const AssemblyStep step{.RDELT = s.RDELT,
                          .GRAVCONV = GravityConversion,
                          .NSTEP = s.NSTEP,
                          .NN = s.NN,
                          .DEBUGSOLN = s.DEBUGSOLN,
                          .NextSolnDebugStep = s.NextSolnDebugStep,
                          .DEBUGDENSAT = s.DEBUGDENSAT};
  if (s.UPSTREAMOPTION == 0) {
    AssemblePressureEquation(state, system, L, step);
  } else if (s.UPSTREAMOPTION == 1) {
    AssemblePressureEquationTwoPoint(state, system, L, step);
  }
}

// The saturation stages of a step (one in IMPES): well rates, the pressure
// equation with its implicit well and aquifer terms, the solve in stage 1
// only, implicit well rates and influx, the explicit update and its weighting.
// False when the solve counted a fatal error.
bool RunStages(Listing& L, ReservoirState& s) {
  s.StageIndex = 0;
  // The loop ends on equality, so StageCount must be at least 1. ApplyThroughputRule keeps it
  // between 1 and 7.
  do {
    ++s.StageIndex;
    if (s.NWELLMAX != 0) ComputeWellRates(L, s);
    AssemblePressure(L, s);
    if (s.NWELLMAX != 0) AddImplicitWellTerms(s, s.NWELLMAX);
    if (s.AQMODEL != 0) AddAquiferTerms(s, s.NX, s.NY, s.NZ, s.DELT, s.ETI);
    // Later stages keep the pressure of stage 1 and repeat the rates, the assembly and the update
    // with the reweighted saturations.
    if (s.StageIndex == 1) {
      SolvePressure(L, s);
      // Reaching the iteration limit adds no fatal error, so the stage then goes on with the last
      // iterate.
      if (s.FatalErrorCount >= 1) return false;
    }
    if (s.NWELLMAX != 0) ComputeImplicitWellRates(s, s.NWELLMAX);
    if (s.AQMODEL != 0) ComputeAquiferInflux(s, s.NX, s.NY, s.NZ, s.DELT);
    UpdateSaturations(L, s);
    WeightStage(s);
  } while (s.StageIndex != s.StageCount);
  return true;
}

// After acceptance, every block in the order I outermost, then J, then K.
void UpdateAllBubblePoints(ReservoirState& s) {
  ForBlocksIJK(s, [&](int32_t i, int32_t j, int32_t k) { UpdateBubblePoint(s, i, j, k); });
}

void PrintDensityDump(Listing& L, ReservoirState& s) {
  ForBlocksKJI(s, [&](int32_t i, int32_t j, int32_t k) {
    PrintValues(L, i, j, k, {s.POLD(i, j, k), s.SOOLD(i, j, k), s.SWOLD(i, j, k), s.SGOLD(i, j, k)});
    PrintValues(L, i, j, k, {s.P(i, j, k), s.SO(i, j, k), s.SW(i, j, k), s.SG(i, j, k)});
  });
}

void PrintCompressibilityDump(Listing& L, ReservoirState& s) {
  ForBlocksKJI(s, [&](int32_t i, int32_t j, int32_t k) {
    PrintValues(L, i, j, k, {s.PV(i, j, k), s.CT(i, j, k), s.BOBLOCK(i, j, k), s.SO(i, j, k),
                             s.BWBLOCK(i, j, k), s.SW(i, j, k), s.BGBLOCK(i, j, k), s.SG(i, j, k)});
  });
}

// Each dump's next step moves on by its own interval: with DEBUGLSOR = 5, step 10 sets 15. An
// interval of 0 leaves it at a step already done, so that dump does not come again.
void AdvanceDebugCounters(ReservoirState& s) {
  if (s.NextLsorDebugStep == s.NSTEP) s.NextLsorDebugStep += s.DEBUGLSOR;
  if (s.NextSolnDebugStep == s.NSTEP) s.NextSolnDebugStep += s.DEBUGSOLN;
  if (s.NextCompDebugStep == s.NSTEP) s.NextCompDebugStep += s.DEBUGCOMP;
}

}  // namespace

RunEnding RunSteps(DeckReader& deck, Listing& L, ReservoirState& s, RunFiles& files) {
  // Only IREOPT = 1 starts at IRSTRT. Other values count from 1, and ReadRestartAtStepStart may
  // then answer SkipStep for a step.
  s.FirstStep = s.IREOPT == 1 ? s.IRSTRT : 1;
  if (IsRestartRun(s) && !CheckRestartRunLimits(L, s)) return RunEnding::InputErrors;
  // The extra pass NN + 1 solves nothing: it handles restart records, recurrent data and step
  // size, then leaves before the first stage. With NN = 0 the run still reports its initial
  // volumes.
  for (s.NSTEP = s.FirstStep; s.NSTEP <= s.NN + 1; ++s.NSTEP) {
    // Restart read at the restart step of a restart run, then the restart
    // write when the schedule says so: both before the step's recurrent data.
    const RestartStepStart restart = ReadRestartAtStepStart(files, L, s);
    if (restart == RestartStepStart::Failed) return RunEnding::RestartFailure;
    if (restart == RestartStepStart::SkipStep) continue;
    if (!WriteRestartAtStepStart(files, L, s)) return RunEnding::RestartWriteFailure;

    // Recurrent data and the step size.
    switch (ReadRecurrentData(deck, L, s)) {
      case ScheduleResult::EndOfDeck:
        return RunEnding::Normal;
      case ScheduleResult::FatalError:
        return RunEnding::InputErrors;
      case ScheduleResult::Continue:
        break;
    }
    // ReadRecurrentData can return Continue although fatal errors were counted, for example while
    // it read a well update group.
    if (s.FatalErrorCount > 0) return RunEnding::InputErrors;
    // Step 1 is not clamped to the change time: with ETI = 0, DELT = 10 and TMAX = 4, the midpoint
    // 5 is past TMAX and the run ends before any initial report.
    if (!ChooseStepSize(s)) return RunEnding::Normal;

    s.RepeatCount = 0;
    for (;;) {  // a repeated step resumes here with its reduced DELT
      s.RDELT = 1.0f / s.DELT;
      // The RepeatCount test keeps the initial report from being written again when step 1 is
      // repeated.
      if (s.NSTEP == 1 && s.RepeatCount == 0) {
        ComputeInitialVolumes(L, s);
        PrintSummaryReport(L, s, 1);
        if (files.results != nullptr) files.results->InitialState(s);
        if (files.eclipse != nullptr) files.eclipse->InitialState(s);
      }
      if (s.NSTEP == s.NN + 1) return RunEnding::Normal;
      // Must come before UpdateProperties, which overwrites these arrays.
      SaveOldLevelProperties(s);

      if (!RunStages(L, s)) return RunEnding::SolutionFailure;

      UpdateProperties(L, s);
      if (!FindLargestChanges(L, s)) return RunEnding::SolutionFailure;
      // A change equal to its limit is not small enough. With DELT = 10, FACT2 = 0.5 and DeltMin =
      // 1 the next attempt uses 5; once DELT is down to DeltMin the step is accepted as it is.
      if (!TestRepeat(s)) break;
    }

    // The step is accepted.
    ApplyGasDisappearance(s);
    // Follows the gas removal because the bubble point depends on SO and SG.
    if (s.REPRS == 0) UpdateAllBubblePoints(s);
    UpdateInPlace(s);
    if (s.DEBUGDENSAT != 0) PrintDensityDump(L, s);
    if (s.AQMODEL != 0) AccumulateAquiferInflux(s, s.NSTEP);
    WellBookkeeping(L, s);
    if (files.results != nullptr) files.results->WellStep(s);
    if (files.eclipse != nullptr) files.eclipse->WellStep(s);
    s.PrevDelt = s.DELT;
    // The well bookkeeping above still sees the time at the start of the step; the balances and
    // reports below see its end.
    s.ETI = s.ETI + s.DELT;
    ComputeFieldBalances(s);
    // Leaving here skips the summary report, RollOver and the CompletedStep output for this step.
    if (!TestTermination(L, s)) return RunEnding::Normal;
    if (SummaryReportDue(L, s)) {
      if (files.results != nullptr) files.results->SummaryReport(s);
      if (files.eclipse != nullptr) files.eclipse->SummaryReport(s);
    }
    if (s.NSTEP == s.NextCompDebugStep) PrintCompressibilityDump(L, s);
    // Comes after the last debug output of the step, since the dumps compare NSTEP with these
    // counters.
    AdvanceDebugCounters(s);
    RollOver(s);
    // By now the block rates are zero and the old arrays equal the new ones, so this line and
    // CompletedStep cannot take changes over the step from them.
    StepSummaryLine(L, s);
    if (files.results != nullptr) files.results->CompletedStep(s);
    if (files.eclipse != nullptr) files.eclipse->CompletedStep(s);
    if (!(s.StepEndTime < s.TMAX)) return RunEnding::Normal;
  }
  return RunEnding::Normal;
}

}  // namespace quarling
