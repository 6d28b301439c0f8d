/*
 * Scans the blocks of a step for saturations out of range, follows the material balances, and
 * turns what was kept into console warnings. WatchPhysicalRange hands an offending block to
 * Record, which updates the first and worst occurrence in SaturationRange or ResidualWater of the
 * state. LikelyCause is asked at that moment, while the aquifer rates and iteration count of the
 * step are still in the state. PrintRangeWarnings later reads these entries and only formats them.
 */
#include "driver/range_watch.h"

#include <cmath>
#include <cstdio>

#include "flow/block_order.h"
#include "state/region.h"

namespace quarling {

namespace {

constexpr const char* kPhaseNames[3] = {"SO", "SW", "SG"};

// The likely cause at a block: water that the aquifer takes out (a positive
// rate leaves the reservoir), a pressure solve stopped at its iteration limit,
// or else an explicit step that moved more than the block held.
int32_t LikelyCause(const ReservoirState& s, int32_t i, int32_t j, int32_t k) {
  // The aquifer is tested first, so a block losing water to it gets this cause even when the
  // solver also reached MITER.
  if (s.AQMODEL != 0 && s.AQCODE(i, j, k) >= 1 && s.AQRATE(i, j, k) > 0.0f) {
    return CauseAquiferOutflow;
  }
  // The iteration count matters only for KSOL 2 to 4; with any other value the cause falls through
  // to the step length.
  if (s.KSOL >= 2 && s.KSOL <= 4 && s.SolverIterations >= s.MITER) return CauseSolverTolerance;
  return CauseStepTooLong;
}

// One out-of-range block of a kind; `seen` says whether the kind already
// counted this step.
void Record(RangeWatchKind& kind, bool& seen, const ReservoirState& s, int32_t i, int32_t j,
            int32_t k, int32_t phase, float value, float excess) {
  // Steps counts time steps, not blocks: ten bad blocks in one step add 1.
  if (!seen) {
    seen = true;
    ++kind.Steps;
  }
  // FirstStep 0 means nothing is recorded yet; once set, the first occurrence is not overwritten.
  if (kind.FirstStep == 0) {
    kind.FirstStep = s.NSTEP;
    kind.FirstBlock[0] = i, kind.FirstBlock[1] = j, kind.FirstBlock[2] = k;
    kind.FirstPhase = phase;
    kind.FirstValue = value;
  }
  // The comparison is strict, so among equal excesses the earliest one stays.
  if (excess > kind.WorstExcess) {
    kind.WorstExcess = excess;
    kind.WorstValue = value;
    kind.WorstPhase = phase;
    kind.WorstStep = s.NSTEP;
    kind.WorstBlock[0] = i, kind.WorstBlock[1] = j, kind.WorstBlock[2] = k;
    kind.WorstCause = LikelyCause(s, i, j, k);
  }
}

// How far a saturation lies outside [0, 1]; 0 inside.
float Excess(float v) { return v < 0.0f ? -v : (v > 1.0f ? v - 1.0f : 0.0f); }

const char* CauseText(int32_t cause) {
  switch (cause) {
    case CauseAquiferOutflow:
      return "aquifer outflow: the aquifer's pressure fell below the block's and it takes water "
             "out whatever the block holds; move, shrink or weaken the aquifer (docs/deck.md, "
             "section 15, Choosing the numerical controls)";
    case CauseSolverTolerance:
      return "a solver tolerance: the pressure solve stopped at MITER before reaching TOL "
             "(docs/deck.md, section 15, Choosing the numerical controls)";
    default:
      return "a step too long for the saturation limit: the explicit update moved more than the "
             "block holds; lower DSMAX or DELTMAX (docs/deck.md, section 15, Choosing "
             "the numerical controls)";
  }
}

void PrintKind(const RangeWatchKind& kind, const char* what, std::ostream& console) {
  if (kind.Steps == 0) return;
  // The buffer takes only the numbers; the long cause text is streamed separately, so the buffer
  // size cannot cut it.
  char line[512];
  std::snprintf(line, sizeof line,
                "Warning: %s in %d step(s): first at step %d in block (%d,%d,%d), %s = %.4f; "
                "worst %s = %.4f at step %d in block (%d,%d,%d); likely cause: ",
                what, kind.Steps, kind.FirstStep, kind.FirstBlock[0], kind.FirstBlock[1],
                kind.FirstBlock[2], kPhaseNames[kind.FirstPhase],
                static_cast<double>(kind.FirstValue), kPhaseNames[kind.WorstPhase],
                static_cast<double>(kind.WorstValue), kind.WorstStep, kind.WorstBlock[0],
                kind.WorstBlock[1], kind.WorstBlock[2]);
  console << line << CauseText(kind.WorstCause) << '\n';
}

}  // namespace

void WatchPhysicalRange(ReservoirState& s) {
  bool saturation_seen = false, residual_seen = false;
  int32_t count = 0;
  const bool aquifer = s.AQMODEL != 0;
  // A block whose SW is not below the largest SWR less the margin cannot be
  // below its own: the common case costs the three saturation tests only.
  float swr_max = 0.0f;
  for (int32_t r = 1; r <= StoredRegions(s.NROCK); ++r) {
    if (s.SWR(r) > swr_max) swr_max = s.SWR(r);
  }
  // With SWR values of 0.15 and 0.25 this is 0.24: a block at SW 0.30 leaves the scan early, one
  // at 0.20 goes on to the check against its own region.
  const float sw_suspect = swr_max - kResidualWaterMargin;
  ForBlocksKJI(s, [&](int32_t i, int32_t j, int32_t k) {
    const float so = s.SO(i, j, k), sw = s.SW(i, j, k), sg = s.SG(i, j, k);
    const bool outside = (so < kSaturationLow) | (so > kSaturationHigh) | (sw < kSaturationLow) |
                         (sw > kSaturationHigh) | (sg < kSaturationLow) | (sg > kSaturationHigh);
    if (!outside && !(sw < sw_suspect)) return;
    if (!(s.PV(i, j, k) > 0.0f)) return;  // a block without pore volume keeps its saturations
    const float sat[3] = {so, sw, sg};
    bool out = false;
    int32_t worst = -1;
    float worst_excess = 0.0f;
    // A block is recorded once, for its worst phase: SO -0.03, SW 1.01, SG 0.02 give excesses 0.03
    // and 0.01 for the first two, so SO is kept.
    for (int32_t p = 0; p < 3; ++p) {
      if (sat[p] < kSaturationLow || sat[p] > kSaturationHigh) {
        const float e = Excess(sat[p]);
        if (worst < 0 || e > worst_excess) worst = p, worst_excess = e;
      }
    }
    if (worst >= 0) {
      out = true;
      Record(s.SaturationRange, saturation_seen, s, i, j, k, worst, sat[worst], worst_excess);
    }
    // A water rate of either sign counts as acting on the block.
    const bool acted_on = (aquifer && s.AQCODE(i, j, k) >= 1) || s.QWBLOCK(i, j, k) != 0.0f;
    if (acted_on) {
      const float swr = RegionEntry(s.SWR, s.IROCK(i, j, k));
      // The margin decides whether the block counts, but the excess is measured from SWR itself:
      // with SWR 0.20, SW 0.18 is below 0.19 and records 0.02.
      if (sw < swr - kResidualWaterMargin) {
        out = true;
        Record(s.ResidualWater, residual_seen, s, i, j, k, 1, sw, swr - sw);
      }
    }
    // A block that fails both checks still counts once.
    if (out) ++count;
  });
  s.StepOutOfRangeBlocks = count;
  const float balances[3] = {s.CumOilBalance, s.CumGasBalance, s.CumWaterBalance};
  for (int32_t b = 0; b < 3; ++b) {
    // Only the first crossing is stored; a balance that later recovers keeps its step number.
    if (s.BalanceFirstStep[b] == 0 && std::fabs(balances[b]) > kBalanceWarningPercent) {
      s.BalanceFirstStep[b] = s.NSTEP;
    }
  }
}

void PrintRangeWarnings(const ReservoirState& s, std::ostream& console) {
  PrintKind(s.SaturationRange, "a saturation outside 0..1", console);
  PrintKind(s.ResidualWater, "water below the residual saturation SWR where an aquifer or a water well acts",
            console);
  constexpr const char* kBalanceNames[3] = {"oil", "gas", "water"};
  const float balances[3] = {s.CumOilBalance, s.CumGasBalance, s.CumWaterBalance};
  for (int32_t b = 0; b < 3; ++b) {
    // A balance that crossed the limit during the run but ends within it prints nothing.
    if (s.BalanceFirstStep[b] == 0 || !(std::fabs(balances[b]) > kBalanceWarningPercent)) continue;
    char line[320];
    std::snprintf(line, sizeof line,
                  "Warning: the cumulative %s material balance ends at %.2f %% (above 1 %% from "
                  "step %d); see docs/deck.md, section 15, Choosing the numerical controls\n",
                  kBalanceNames[b], static_cast<double>(balances[b]), s.BalanceFirstStep[b]);
    console << line;
  }
}

}  // namespace quarling
