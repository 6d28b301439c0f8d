/*
 * Writes the run summary to the listing: a boxed run title, a table with one row per entry of the
 * step history, and a line-printer plot of each quantity asked for. PrintRunSummary drives the
 * helpers and reads the state without changing it. Table and plots draw on the same history, whose
 * entries are numbered from 1. A table of quantity, title and range rule, indexed by plot code,
 * decides what each plot shows and when it is left out.
 */
#include "report/run_summary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "report/line_plot.h"

namespace quarling {

namespace {

// Plot length by history length when no lines per step are asked for.
struct PlotLength {
  int32_t entriesUpTo;
  int32_t intervals;
};
// The first row whose limit is not exceeded wins, so the limits must ascend. A history of 120
// entries gets 150 intervals; one of 401 is past the last row and gets kLongestPlot.
constexpr PlotLength kPlotLengths[] = {{50, 50}, {100, 100}, {250, 150}, {400, 200}};
constexpr int32_t kLongestPlot = 250;

// How a plot finds its value range and when it is left out.
enum class Range {
  ZeroToLargest,      // production: skipped when the largest value is 0
  SmallestToZero,     // injection (negative): skipped when the smallest value is 0
  SmallestToAtLeast0  // aquifer influx: skipped when the two bounds are equal
};

struct PlotSpec {
  HistoryIndex quantity;
  const char* title;  // 25 characters
  Range range;
};

// In the order of the plot codes.
constexpr PlotSpec kPlots[PlotCodeCount] = {
    {HistOilRate, " OIL PROD RATE (STB/D)   ", Range::ZeroToLargest},
    {HistGasRate, " GAS PROD RATE (MSCF/D)  ", Range::ZeroToLargest},
    {HistWaterRate, "WATER PROD RATE (STB/D)  ", Range::ZeroToLargest},
    {HistGOR, "PROD G/O RATIO (SCF/STB) ", Range::ZeroToLargest},
    {HistWOR, "PROD W/O RATIO (STB/STB) ", Range::ZeroToLargest},
    {HistGasInjRate, " GAS INJ RATE (MSCF/D)   ", Range::SmallestToZero},
    {HistWaterInjRate, "WATER INJ RATE (STB/D)   ", Range::SmallestToZero},
    {HistPressure, "PV WT AVG RES P (PSIA)   ", Range::ZeroToLargest},
    {HistAquiferRate, "AQ INFLUX RATE (MSTB/D)  ", Range::SmallestToAtLeast0},
    {HistAquiferCum, "AQ INFLUX CUM  (MMSTB)   ", Range::SmallestToAtLeast0},
    {HistCumOil, " CUM OIL PROD  (MSTB)    ", Range::ZeroToLargest},
    {HistCumGas, " CUM GAS PROD  (MMSCF)   ", Range::ZeroToLargest},
    {HistCumWater, " CUM WATER PROD (MSTB)   ", Range::ZeroToLargest},
    {HistCumGasInj, "  CUM GAS INJ  (MMSCF)   ", Range::SmallestToZero},
    {HistCumWaterInj, " CUM WATER INJ (MSTB)    ", Range::SmallestToZero},
};

// The step number is held as a real; one that no int(4) can show (or not a
// number at all) prints as asterisks.
int64_t StepNumber(float value) {
  // This test must come before the cast, because converting a NaN or a value outside the int64
  // range is undefined. The value returned instead has 19 digits, far too wide for the
  // four-character field.
  if (!std::isfinite(value) || std::fabs(value) > 1.0e9f) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(value);
}

void PrintTitlePage(Listing& L, const ReservoirState& s) {
  // strnlen stops at RunTitleLength, so a title that fills its field without a terminator is not
  // read past the end.
  const size_t titleLength = strnlen(s.RunTitle, RunTitleLength);
  L.text("1").nl();
  L.at(24).rep('*', 82).nl();
  // The 82 asterisks of the border start in column 24 and so end in column 105, where the
  // right-hand side is placed.
  L.at(24).text("*").at(105).text("*").nl();
  L.at(24).text("*").chars(std::string_view(s.RunTitle, titleLength), RunTitleLength);
  L.at(105).text("*").nl();
  L.at(24).text("*").at(105).text("*").nl();
  L.at(24).rep('*', 82).nl().nl().end();
}

void PrintTableHeading(Listing& L) {
  L.nl().nl().nl().at(51).rep('*', 29).nl();
  L.at(51).text("*  TOTAL    RUN    SUMMARY  *").nl();
  L.at(51).rep('*', 29).nl().nl();
  L.at(5).text(" TIME STEP").sp(14).text("PRODUCTION").sp(19).text("INJECTION").sp(5);
  L.text("PV WT AQUIFER INFLUX      CUM PRODUCTION").sp(7).text("CUM INJECTION").nl();
  L.at(5).rep('-', 10).sp(1).rep('-', 37).sp(1).rep('-', 16).sp(3).text("AVG").sp(2);
  L.rep('-', 14).sp(1).rep('-', 24).sp(1).rep('-', 15).end();

  L.at(5).sp(14).text("OIL     GAS     WATER    GOR   WATER").sp(3);
  L.text("GAS   WATER    RES   RATE    CUM     OIL").sp(5).text("GAS    WATER    GAS    WATER").nl();
  L.at(5).sp(37).text("SCF/  /OIL").sp(20).text("PRES").nl();
  L.at(6).text("NO.  DAYS   STB/D  MSCF/D   STB/D").sp(3);
  L.text("STB   RATIO  MSCF/D   STB/D   PSIA").sp(2);
  L.text("MSTB/D  MMSTB    MSTB   MMSCF   MSTB").sp(4).text("MMSCF   MSTB").nl();
  // These dash groups mark the columns that PrintTableLine fills; a width changed in one place has
  // to change in the other. The eight dashes of the oil rate, for example, take columns 16 to 23,
  // as does its value.
  L.at(5).rep('-', 4).sp(1).rep('-', 5).sp(1).rep('-', 8);
  for (int32_t n = 0; n < 2; ++n) L.sp(1).rep('-', 7);
  L.sp(1).rep('-', 6).sp(1).rep('-', 5).sp(1).rep('-', 8).sp(1).rep('-', 7).sp(1);
  for (int32_t n = 0; n < 2; ++n) L.rep('-', 6).sp(1);
  for (int32_t n = 0; n < 6; ++n) L.rep('-', 7).sp(1);
  L.end();
}

void PrintTableLine(Listing& L, const ReservoirState& s, int32_t e) {
  const auto h = [&](HistoryIndex q) { return s.StepHistory[q](e); };
  L.at(4).integer(StepNumber(h(HistStep)), 4).sp(1).fix(h(HistTime), 6, 0).sp(1);
  // The water rate has no space before it: its width of 8 covers the gap and the seven dashes of
  // the heading. The aquifer and cumulative fields further down include their gap in the same way.
  L.fix(h(HistOilRate), 8, 0).sp(1).fix(h(HistGasRate), 7, 0).fix(h(HistWaterRate), 8, 1).sp(1);
  L.fix(h(HistGOR), 6, 0).sp(1).fix(h(HistWOR), 5, 1).sp(1).fix(h(HistGasInjRate), 8, 0).sp(1);
  L.fix(h(HistWaterInjRate), 7, 0).sp(1).fix(h(HistPressure), 6, 0);
  L.fix(h(HistAquiferRate), 7, 1).fix(h(HistAquiferCum), 8, 0);
  L.fix(h(HistCumOil), 8, 0).fix(h(HistCumGas), 8, 0).fix(h(HistCumWater), 8, 0);
  L.fix(h(HistCumGasInj), 8, 0).fix(h(HistCumWaterInj), 8, 0).end();
}

}  // namespace

int32_t RunSummaryPlotIntervals(int32_t entries, int32_t plotLinesPerStep) {
  if (plotLinesPerStep > 0) {
    // The product is formed in 64 bits and capped, so a large request cannot overflow the 32-bit
    // result. With 120 entries and 3 lines per step it gives 360; a setting of 0 or less falls
    // through to the table.
    const int64_t lines = static_cast<int64_t>(entries) * plotLinesPerStep;
    return static_cast<int32_t>(std::min<int64_t>(lines, std::numeric_limits<int32_t>::max()));
  }
  for (const PlotLength& length : kPlotLengths) {
    if (entries <= length.entriesUpTo) return length.intervals;
  }
  return kLongestPlot;
}

void PrintRunSummary(Listing& L, const ReservoirState& s) {
  // Clamping keeps the loops below within 0 to MaxTimeSteps entries, whatever HistoryLength holds.
  const int32_t entries = std::clamp<int32_t>(s.HistoryLength, 0, MaxTimeSteps);

  PrintTitlePage(L, s);
  PrintTableHeading(L);
  for (int32_t e = 1; e <= entries; ++e) PrintTableLine(L, s, e);

  // A history without entries has no time axis and no point to plot.
  if (entries < 1) return;
  const int32_t intervals = RunSummaryPlotIntervals(entries, s.PlotLinesPerStep);
  const HistoryArray& times = s.StepHistory[HistTime];
  // The last entry's time ends the time axis of each plot, which counts on the history being in
  // time order.
  const float lastTime = times(entries);

  for (int32_t plot = 0; plot < PlotCodeCount; ++plot) {
    if (s.PlotCodes[plot] < 1) continue;
    const PlotSpec& spec = kPlots[plot];
    const HistoryArray& values = s.StepHistory[spec.quantity];
    // Seeding from entry 1 needs a history that is not empty, which the return above ensures.
    float largest = values(1);
    float smallest = values(1);
    for (int32_t e = 2; e <= entries; ++e) {
      if (values(e) > largest) largest = values(e);
      if (values(e) < smallest) smallest = values(e);
    }
    float ymin = 0.0f, ymax = 0.0f;
    // Inside this switch `continue` skips to the next plot code, while `break` only leaves the
    // switch and goes on to print. A bound that a case does not set stays 0.
    switch (spec.range) {
      case Range::ZeroToLargest:
        if (largest == 0.0f) continue;
        ymax = largest;
        break;
      case Range::SmallestToZero:
        if (smallest == 0.0f) continue;
        ymin = smallest;
        break;
      case Range::SmallestToAtLeast0:
        ymin = smallest;
        // The upper bound never falls below 0. Influx from 2 to 9 is plotted over 2 to 9, and from
        // -4 to -1 over -4 to 0. A constant 3 makes both bounds equal and is skipped, but a
        // constant -3 is plotted over -3 to 0.
        ymax = largest > 0.0f ? largest : 0.0f;
        if (ymin == ymax) continue;
        break;
    }
    // The time axis starts at 0 rather than at the first entry's time, so plots of one run share
    // the same time scale.
    PrintLinePrinterPlot(L, {.n = entries,
                             .X = times,
                             .Y = values,
                             .timeTitle = "TIME: DAYS",
                             .valueTitle = spec.title,
                             .XMIN = 0.0f,
                             .XMAX = lastTime,
                             .YMIN = ymin,
                             .YMAX = ymax,
                             .requestedInterval = 0.0f,
                             .NL = intervals});
  }
}

}  // namespace quarling
