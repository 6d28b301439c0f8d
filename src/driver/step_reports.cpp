/*
 * Turns the rates of an accepted step into per-layer cumulatives, report pages and history
 * entries. The time-step loop calls WellBookkeeping before it advances ETI and, once the
 * termination test has passed, SummaryReportDue and then StepSummaryLine. ReportDue decides for
 * both periodic reports, each with its own step counter. The three entry points share
 * SummaryHeaderShown: a report that clears it makes the next summary line print its heading again,
 * so StepSummaryLine has to come last.
 */
#include "driver/step_reports.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "driver/run_head.h"
#include "report/summary_report.h"
#include "state/units.h"
#include "wells/well_layers.h"

namespace quarling {

using units::BarrelsPerCubicFoot;

bool ReportDue(const StepState& s, int32_t every, int32_t& counter) {
  if (s.ChangeTimeCount <= 0) {
    // With every = 3 the counter reaches 1, 2, 3 and the third step reports. A change time reached
    // earlier also reports and restarts the count.
    const bool due = every <= counter || s.StepEndTime >= s.NextChangeTime;
    if (due) counter = 0;
    return due;
  }
  // With a time list, the interval is ignored and the counter keeps its value.
  return s.StepEndTime >= s.NextChangeTime;
}

namespace {

// Prints StepEndTime as the elapsed time because ETI still holds the start of the step here.
void PrintWellReportHeading(Listing& L, const ReservoirState& s) {
  PrintTitleBox(L, s, true);
  // A row of 41 stars from column 45 ends in column 85, which is where the right border goes.
  L.nl()
      .at(45).rep('*', 41).nl()
      .at(45).text("*").at(85).text("*").nl()
      .at(45).text("*  WELL REPORT: QUARLING (RELEASE 1.1)  *").nl()
      .at(45).text("*").at(85).text("*").nl()
      .at(45).rep('*', 41).nl()
      .nl()
      .at(5).rep('*', 10).text(" WELL REPORT FOR TIME STEP NUMBER ").integer(s.NSTEP, 3).sp(1)
      .text("  ELAPSED TIME =").fix(s.StepEndTime, 9, 3)
      .text(" DAYS FROM BEGINNING OF SIMULATION ").rep('*', 10).nl()
      .nl()
      .end();
  L.nl()
      .at(56).text("------ RATE ------").sp(22).text("--- CUMULATIVE ---").nl()
      .sp(6).text("   WELL     LOCATION").sp(4).text("CALC    SPEC    SPEC").sp(4)
      .text("OIL     GAS    WATER    GOR     WOR").sp(5).text("OIL     GAS    WATER").nl()
      .sp(8).text("#     ID").sp(3).text("I  J  K    BHFP    BHFP     PI").sp(3)
      .text("STB/D    MCF/D   STB/D").sp(20).text("MSTB    MMCF    MSTB").nl()
      .end();
}

std::string_view WellName(const ReservoirState& s, int32_t w) {
  const auto& name = s.WELLNAME[w - 1];
  // The length is bounded because a name may fill its array with no terminator. The view points
  // into the state and copies nothing.
  return std::string_view(name.text, strnlen(name.text, WellNameLength));
}

}  // namespace

void WellBookkeeping(Listing& L, ReservoirState& s) {
  s.StepsSinceWellReport += 1;
  float total_qo = 0.0f, total_qg = 0.0f, total_qw = 0.0f;
  float total_co = 0.0f, total_cg = 0.0f, total_cw = 0.0f;
  int32_t active = 0;
  // ReportDue works on a copy, which is stored back only when the report is printed.
  int32_t counter = s.StepsSinceWellReport;
  const bool due = ReportDue(s, s.WellReportEvery, counter);
  bool heading_printed = false;
  WellLayers layers;
  for (int32_t w = 1; w <= s.NWELLMAX; ++w) {
    const int32_t n = s.WELLNUM(w);
    if (n == 0) continue;
    ++active;
    // The key is checked before it indexes the layer rates, and layers is read only after
    // CompletedLayers has succeeded.
    if (!ValidWellKey(n) || !CompletedLayers(s, w, layers)) continue;
    for (int32_t k = layers.top; k <= layers.bottom; ++k) {
      // Rates are indexed by the well number n, cumulatives by the table position w; the two need
      // not be equal.
      const float qo = s.QOLAYER(n, k) * BarrelsPerCubicFoot;
      const float qw = s.QWLAYER(n, k) * BarrelsPerCubicFoot;
      const float qg = s.QGLAYER(n, k) * 0.001f;
      // Rate times days over 1000: 500 STB/D for 2 days adds 1 MSTB. Gas is already in MCF/D, so
      // the same factor gives MMCF.
      s.LayerCumOil(w, k) += qo * s.DELT * 0.001f;
      s.LayerCumWater(w, k) += qw * s.DELT * 0.001f;
      s.LayerCumGas(w, k) += qg * s.DELT * 0.001f;
      // Accumulation stands above this test so that steps without a report still count.
      if (!due) continue;
      if (!heading_printed) {
        PrintWellReportHeading(L, s);
        heading_printed = true;
      }
      float gor = 0.0f, wor = 0.0f;
      if (qo != 0.0f) {
        // The factor 1000 takes MCF back to SCF: 250 MCF/D with 500 STB/D gives 500 SCF/STB.
        gor = qg * 1000.0f / qo;
        wor = qw / qo;
      }
      const float co = s.LayerCumOil(w, k), cg = s.LayerCumGas(w, k), cw = s.LayerCumWater(w, k);
      // Absolute values keep cumulatives of opposite sign from cancelling and hiding a row.
      if (std::fabs(co) + std::fabs(cg) + std::fabs(cw) > 0.0f) {
        L.sp(4).integer(n, 5).sp(2).chars(WellName(s, w), 5).sp(1)
            .integer(layers.i, 3).integer(layers.j, 3).integer(k, 3)
            .fix(s.BHFPCALC(w, k), 8, 0).fix(s.BHFP(w, k), 8, 0).fix(s.PID(w, k), 7, 3)
            .fix(qo, 9, 1).fix(qg, 9, 0).fix(qw, 9, 1).fix(gor, 7, 1).fix(wor, 7, 3)
            .fix(co, 8, 1).fix(cg, 8, 0).fix(cw, 8, 1)
            .end();
      }
      s.SummaryHeaderShown = 0;
      total_qo += qo;
      total_qg += qg;
      total_qw += qw;
      total_co += co;
      total_cg += cg;
      total_cw += cw;
    }
  }
  (void)active;
  if (!due) return;
  // Zero without a time list, otherwise the count already increased for this step.
  s.StepsSinceWellReport = counter;
  L.sp(6).rep('-', 108).nl()
      .sp(12).text("TOTALS").sp(31).fix(total_qo, 9, 1).fix(total_qg, 9, 1).fix(total_qw, 9, 1)
      .sp(14).fix(total_co, 8, 1).fix(total_cg, 8, 1).fix(total_cw, 8, 1).nl()
      .end();
  L.nl().nl().nl().at(5).rep('*', 49).text("  END OF WELL REPORT  ").rep('*', 49);
  for (int n = 0; n < 6; ++n) L.nl();
  L.end();
  // SummaryHeaderShown was cleared for each layer printed above; a report
  // without a layer leaves the time-step summary under its heading.
}

bool SummaryReportDue(Listing& L, ReservoirState& s) {
  s.StepsSinceSummary += 1;
  // The counter is passed directly, so a reset reaches the state at once.
  if (!ReportDue(s, s.SummaryEvery, s.StepsSinceSummary)) return false;
  s.SummaryHeaderShown = 0;
  PrintTitleBox(L, s, true);
  // The initial report passes 1, so the report after step 1 passes 2.
  PrintSummaryReport(L, s, s.NSTEP + 1);
  return true;
}

namespace {

// The "1" in the first column is the Fortran carriage control for a new page. The columns are laid
// out for the line StepSummaryLine writes, so field widths must change in both places.
void PrintStepSummaryHeading(Listing& L) {
  L.text("1").nl()
      .at(54).rep('*', 29).nl()
      .at(54).text("*   TIME   STEP   SUMMARY   *").nl()
      .at(54).rep('*', 29).nl()
      .nl()
      .at(2).text("TIME STEP").sp(15).text("PRODUCTION").sp(21).text("INJECTION").sp(5)
      .text("PV WT   MATERIAL  BALANCES").sp(2).text("MAX SATN CHANGE MAX PRES CHANGE  ITN ").nl()
      .at(2).rep('-', 9).sp(1).rep('-', 40).sp(1).rep('-', 16).sp(2).text(" AVG").sp(3)
      .rep('-', 20).sp(1).rep('-', 15).sp(1).rep('-', 15).sp(1).rep('-', 5)
      .end();
  L.at(3).sp(13).text("OIL     GAS     WATER    GOR   WATER").sp(3)
      .text(" GAS     WATER   RES     OIL    GAS").sp(3)
      .text("WATER  I  J  K  DSMAX  I  J  K  DPMAX O   I").nl()
      .at(3).sp(38).text("SCF/   /OIL").sp(20).text("PRES").sp(5).text("%")
      .sp(6).text("%").sp(6).text("%").nl()
      .at(1).sp(2).text("NO. DAYS    STB/D  MSCF/D    STB/D").sp(3)
      .text(" STB   RATIO  MSCF/D    STB/D   PSIA").nl()
      .at(2).rep('-', 4).sp(1).rep('-', 4).sp(1).rep('-', 8);
  for (int n = 0; n < 2; ++n) L.sp(2).rep('-', 7);
  L.sp(1).rep('-', 6).sp(2).rep('-', 5).sp(1).rep('-', 8).sp(1).rep('-', 7).sp(1).rep('-', 6).sp(2);
  for (int n = 0; n < 3; ++n) L.rep('-', 6).sp(1);
  for (int n = 0; n < 3; ++n) L.rep('-', 2).sp(1);
  L.rep('-', 6).sp(1);
  for (int n = 0; n < 3; ++n) L.rep('-', 2).sp(1);
  L.rep('-', 6).sp(1).rep('-', 5).nl().end();
}

}  // namespace

void StepSummaryLine(Listing& L, StepState& s) {
  if (s.SummaryHeaderShown == 0) {
    s.SummaryHeaderShown = 1;
    PrintStepSummaryHeading(L);
  }
  float gor = 0.0f, wor = 0.0f;
  // Both ratios stay 0 when the field oil rate is zero or negative.
  if (s.OilRate > 0.0f) {
    gor = s.GasRate * 1000.0f / s.OilRate;
    wor = s.WaterRate / s.OilRate;
  }
  const int32_t n = s.NSTEP;
  // Steps beyond the history arrays still print their line but leave the history and its length
  // unchanged.
  if (n >= 1 && n <= MaxTimeSteps) {
    s.HistoryLength = n;
    auto& h = s.StepHistory;
    h[HistStep](n) = static_cast<float>(n);
    h[HistTime](n) = s.ETI;
    h[HistOilRate](n) = s.OilRate;
    h[HistGasRate](n) = s.GasRate;
    h[HistWaterRate](n) = s.WaterRate;
    h[HistGOR](n) = gor;
    h[HistWOR](n) = wor;
    h[HistGasInjRate](n) = s.GasInjectionRate;
    h[HistWaterInjRate](n) = s.WaterInjectionRate;
    h[HistPressure](n) = s.AveragePressure;
    // Step 5 adds to entry 4. Step 1 adds to its own entry, which must hold zero beforehand; a run
    // starting at a later step needs the preceding entry already filled.
    const int32_t m = n - 1 > 0 ? n - 1 : 1;
    h[HistCumOil](n) = s.OilRate * s.DELT / 1000.0f + h[HistCumOil](m);
    h[HistCumWater](n) = s.WaterRate * s.DELT / 1000.0f + h[HistCumWater](m);
    h[HistCumGas](n) = s.GasRate * s.DELT / 1000.0f + h[HistCumGas](m);
    h[HistCumGasInj](n) = s.GasInjectionRate * s.DELT / 1000.0f + h[HistCumGasInj](m);
    h[HistCumWaterInj](n) = s.WaterInjectionRate * s.DELT / 1000.0f + h[HistCumWaterInj](m);
  }
  // ETI has been advanced by now, so the time shown is the end of the step. StageIndex equals the
  // stage count once the stages have finished.
  L.integer(n, 4).fix(s.ETI, 6, 0).sp(1).fix(s.OilRate, 8, 1).sp(1).fix(s.GasRate, 8, 1).sp(1)
      .fix(s.WaterRate, 8, 1).fix(gor, 7, 1).sp(1).fix(wor, 5, 1).sp(1)
      .fix(s.GasInjectionRate, 9, 1).sp(1).fix(s.WaterInjectionRate, 7, 0).sp(1)
      .fix(s.AveragePressure, 6, 0)
      .sp(1).fix(s.OilBalance, 6, 3).sp(1).fix(s.GasBalance, 6, 3).sp(1).fix(s.WaterBalance, 6, 3)
      .sp(1).integer(s.MaxSatBlock[0], 2).sp(1).integer(s.MaxSatBlock[1], 2).sp(1)
      .integer(s.MaxSatBlock[2], 2).sp(1).fix(s.MaxSatChange, 6, 3).sp(1)
      .sp(1).integer(s.MaxPresBlock[0], 2).sp(1).integer(s.MaxPresBlock[1], 2).sp(1)
      .integer(s.MaxPresBlock[2], 2).sp(1).fix(s.MaxPresChange, 6, 2).sp(1)
      .integer(s.StageIndex, 1).sp(1).integer(s.SolverIterations, 3)
      .end();
}

}  // namespace quarling
