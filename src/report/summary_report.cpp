#include "report/summary_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "aquifer/aquifer_influx.h"
#include "report/array_map.h"
#include "report/report_grid.h"

namespace quarling {

namespace {

// Positions of the map codes in MapCodes.
enum MapCodeIndex : int32_t {
  CodePressure = 0,
  CodeOilSat,
  CodeWaterSat,
  CodeGasSat,
  CodeBubblePoint,
  CodeAquiferCum,
};

// Columns per printed group: fix(8,d) cells fit 15 to a line, the wider
// exp(10,4) cells of the aquifer influx 10.
constexpr int32_t kFixedGroupColumns = 15;
constexpr int32_t kAquiferGroupColumns = 10;

enum class Cells { Whole, Fraction, Exponent };

void PrintCellValue(Listing& L, float value, Cells cells) {
  switch (cells) {
    case Cells::Whole:
      L.fix(value, 8, 0);
      break;
    case Cells::Fraction:
      L.fix(value, 8, 3);
      break;
    case Cells::Exponent:
      L.exp(value, 10, 4);
      break;
  }
}

// Three empty lines, the title at position 15, one empty line.
void PrintHeading(Listing& L, std::string_view title) {
  L.nl().nl().nl().at(15).text(title).nl().end();
}

// The numeric distribution: the columns in groups, and for each group every
// layer with its layer line, column numbers and one line per row.
void PrintDistribution(Listing& L, const ReservoirState& s, const BlockArray& A, Cells cells) {
  const int32_t nx = ReportNX(s), ny = ReportNY(s), nz = ReportNZ(s);
  const bool wide = cells == Cells::Exponent;
  const int32_t group = wide ? kAquiferGroupColumns : kFixedGroupColumns;
  for (int32_t first = 1; first <= nx; first += group) {
    const int32_t last = std::min(nx, first + group - 1);
    for (int32_t k = 1; k <= nz; ++k) {
      L.nl().sp(1).text("K =").integer(k, 2).nl().sp(5);
      for (int32_t i = first; i <= last; ++i) L.sp(wide ? 4 : 2).integer(i, 4).sp(2);
      L.nl().nl().end();
      for (int32_t j = 1; j <= ny; ++j) {
        L.sp(1).integer(j, 3).sp(1);
        for (int32_t i = first; i <= last; ++i) PrintCellValue(L, A(i, j, k), cells);
        L.end();
      }
    }
  }
}

// The block of the largest absolute change of the step for one quantity. The
// first block in scan order wins a tie; when nothing changed the block of the
// previous report stays.
struct LargestChange {
  float value = 0.0f;
  int32_t* block;
  void Offer(float change, int32_t i, int32_t j, int32_t k) {
    if (std::fabs(change) > std::fabs(value)) {
      value = change;
      block[0] = i;
      block[1] = j;
      block[2] = k;
    }
  }
};

void PrintBlockIndices(Listing& L, const int32_t* block) {
  L.integer(block[0], 3).text(",").integer(block[1], 3).text(",").integer(block[2], 3);
}

void PrintBanner(Listing& L) {
  L.nl().nl().at(30).rep('*', 69).nl();
  L.at(30).text("*").at(98).text("*").nl();
  L.at(30).text("*").at(98).text("*").nl();
  L.at(30).text("*").at(45).text("SUMMARY REPORT: QUARLING (RELEASE 1.1)  ").at(98).text("*").nl();
  L.at(30).text("*").at(98).text("*").nl();
  L.at(30).text("*").at(98).text("*").nl();
  L.at(30).rep('*', 69).nl().nl().nl().end();
}

void PrintFigures(Listing& L, const ReservoirState& s, int32_t stepArgument,
                  const LargestChange& dp, const LargestChange& dso, const LargestChange& dsg,
                  const LargestChange& dsw) {
  // The step number is printed from a 64-bit value so that no argument can
  // overflow it; a number too wide prints as asterisks.
  const int64_t step = static_cast<int64_t>(stepArgument) - 1;

  L.nl();
  L.sp(1).text("ELAPSED TIME (DAYS)         =").fix(s.ETI, 9, 2).sp(3);
  L.text("TIME STEP NUMBER             =").integer(step, 5).sp(6);
  L.text("TIME STEP SIZE (DAYS)         =").fix(s.DELT, 9, 2).nl();
  L.nl();
  L.sp(1).text("CURRENT AVG RES PRESSURE    =").fix(s.AveragePressure, 9, 1).sp(3);
  L.text("PREVIOUS AVG RES PRESSURE    =").fix(s.PrevAveragePressure, 9, 1).sp(2);
  L.text("PRESSURE DPMAX(");
  PrintBlockIndices(L, dp.block);
  L.text(")   =").fix(dp.value, 9, 1).nl();
  L.sp(1).text("OIL DSMAX(");
  PrintBlockIndices(L, dso.block);
  L.text(")      =").fix(dso.value, 9, 5).sp(3).text("GAS DSMAX(");
  PrintBlockIndices(L, dsg.block);
  L.text(")       =").fix(dsg.value, 9, 5).sp(2).text("WATER DSMAX(");
  PrintBlockIndices(L, dsw.block);
  L.text(")      =").fix(dsw.value, 9, 5).nl();
  L.sp(1).text("OIL MATERIAL BALANCE (%)    =").fix(s.OilBalance, 9, 6).sp(3);
  L.text("GAS MATERIAL BALANCE (%)     =").fix(s.GasBalance, 9, 6).sp(2);
  L.text("WATER MATERIAL BALANCE (%)    =").fix(s.WaterBalance, 9, 6).nl();
  L.sp(1).text("CUM. OIL MATERIAL BALANCE(%)=").fix(s.CumOilBalance, 9, 6).sp(3);
  L.text("CUM. GAS MATERIAL BALANCE(%) =").fix(s.CumGasBalance, 9, 6).sp(2);
  L.text("CUM. WATER MATERIAL BALANCE(%)=").fix(s.CumWaterBalance, 9, 6).nl();
  L.nl();
  L.sp(1).text("OIL PRODUCTION RATE (STB/D) =").fix(s.OilRate, 9, 1).sp(3);
  L.text("CUM. OIL PRODUCTION (STB)    =").exp(s.CumOil, 10, 4).nl();
  L.sp(1).text("GAS PRODUCTION RATE (MSCF/D)=").fix(s.GasRate, 9, 1).sp(3);
  L.text("CUM. GAS PRODUCTION (MSCF)   =").exp(s.CumGas, 10, 4).nl();
  L.sp(1).text("WATER PRODUCTION RATE(STB/D)=").fix(s.WaterRate, 9, 1).end();

  L.sp(1).at(42).text("CUM. WATER PRODUCTION (STB)  =").exp(s.CumWater, 10, 4).nl();
  L.nl();
  L.sp(1).text("GAS INJECTION RATE (MSCF/D) =").fix(s.GasInjectionRate, 9, 1).sp(3);
  L.text("CUM. GAS INJECTION (MSCF)    =").exp(s.CumGasInjected, 10, 4).nl();
  L.sp(1).text("WATER INJECTION RATE (STB/D)=").fix(s.WaterInjectionRate, 9, 1).sp(3);
  L.text("CUM. WATER INJECTION (STB)   =").exp(s.CumWaterInjected, 10, 4).nl();
  L.nl();
  L.sp(1).text("PRODUCING WOR (STB/STB)     =").fix(s.ProducingWOR, 9, 3).sp(3);
  L.text("CUM. WOR (STB/STB)           =").fix(s.CumWOR, 9, 3).nl();
  // The producing GOR is held in MCF/STB.
  const float producingGor = s.ProducingGOR * 1000.0f;
  L.sp(1).text("PRODUCING GOR (SCF/STB)     =").fix(producingGor, 9, 1).sp(3);
  L.text("CUM. GOR (SCF/STB)           =").fix(s.CumGOR, 9, 1).nl().nl().end();
}

// The largest changes of the step against the old time level (their blocks
// kept in the report's memory), the banner, the field figures and the
// aquifer lines.
void PrintStepFigures(Listing& L, const ReservoirState& s, int32_t stepArgument,
                      SummaryReportMemory& memory) {
  const int32_t nx = ReportNX(s), ny = ReportNY(s), nz = ReportNZ(s);
  LargestChange dp{0.0f, memory.DpBlock};
  LargestChange dso{0.0f, memory.DsoBlock};
  LargestChange dsw{0.0f, memory.DswBlock};
  LargestChange dsg{0.0f, memory.DsgBlock};
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) {
        dp.Offer(s.P(i, j, k) - s.POLD(i, j, k), i, j, k);
        dso.Offer(s.SO(i, j, k) - s.SOOLD(i, j, k), i, j, k);
        dsw.Offer(s.SW(i, j, k) - s.SWOLD(i, j, k), i, j, k);
        dsg.Offer(s.SG(i, j, k) - s.SGOLD(i, j, k), i, j, k);
      }
  PrintBanner(L);
  PrintFigures(L, s, stepArgument, dp, dso, dsg, dsw);
  PrintAquiferSummary(L, s);
}

// The pressure distribution and, when DATUMGRAD > 0, the pressure carried
// along the gradient from the block centre to the datum depth; blocks without
// pore volume keep their former value in the report's memory.
void PrintPressureDistributions(Listing& L, const ReservoirState& s,
                                SummaryReportMemory& memory) {
  PrintHeading(L, "***** RESERVOIR PRESSURE DISTRIBUTION *****");
  PrintDistribution(L, s, s.P, Cells::Whole);
  if (!(s.DATUMGRAD > 0.0f)) return;
  const int32_t nx = ReportNX(s), ny = ReportNY(s), nz = ReportNZ(s);
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) {
        if (!(s.PV(i, j, k) > 0.0f)) continue;
        float head = s.DATUMDEPTH - s.DEPTH(i, j, k);
        head = head * s.DATUMGRAD;
        memory.PDATUMMAP(i, j, k) = s.P(i, j, k) + head;
      }
  L.nl().nl().nl().at(15).text("****** RESERVOIR PRESSURE DISTRIBUTION ******").nl();
  L.at(15).text("(CORRECTED TO REFERENCE DEPTH OF ").fix(s.DATUMDEPTH, 6, 0);
  L.text(" FEET)").nl().end();
  PrintDistribution(L, s, memory.PDATUMMAP, Cells::Whole);
}

// A distribution after the pressure: its map code, heading, array, cells and
// character map.
struct Distribution {
  int32_t code;
  std::string_view title;
  const BlockArray& values;
  Cells cells;
  ArrayMapKind map;
};

}  // namespace


void PrintSummaryReport(Listing& L, ReservoirState& s, int32_t stepArgument) {
  PrintSummaryReport(L, s, stepArgument, s.SummaryMemory);
}

void PrintSummaryReport(Listing& L, ReservoirState& s, int32_t stepArgument,
                        SummaryReportMemory& memory) {
  const bool initial = stepArgument == 1;
  if (!initial) PrintStepFigures(L, s, stepArgument, memory);

  L.text("1").end();
  if (initial) L.nl().at(15).rep('*', 7).text(" INITIAL ARRAYS ").rep('*', 7).nl().nl().end();

  // The initial-arrays report prints every distribution and no map; a
  // periodic report follows the map codes.
  const auto printed = [&](int32_t code) { return initial || s.MapCodes[code] != 0; };
  const auto mapped = [&](int32_t code) {
    return !initial && s.MapCodes[code] != 0 && s.MapCodes[code] != 1;
  };

  if (printed(CodePressure)) {
    PrintPressureDistributions(L, s, memory);
    if (mapped(CodePressure)) PrintArrayMap(L, s, s.P, MapPressure);
  }
  const Distribution others[] = {
      {CodeOilSat, "*********  OIL SATURATION  *********", s.SO, Cells::Fraction, MapOilSat},
      {CodeWaterSat, "******** WATER SATURATION *********", s.SW, Cells::Fraction, MapWaterSat},
      {CodeGasSat, "*********  GAS SATURATION  *********", s.SG, Cells::Fraction, MapGasSat},
      {CodeBubblePoint, "***** BUBBLE POINT PRESSURE DISTRIBUTION *****", s.PBOT, Cells::Whole,
       MapBubblePoint},
      {CodeAquiferCum, "***** CUM. AQ INFLUX (STB) DISTRIBUTION *****", s.AQCUMSTB,
       Cells::Exponent, MapAquiferCum},
  };
  for (const Distribution& d : others) {
    // The aquifer influx only in a run with an aquifer model.
    if (d.code == CodeAquiferCum && !(s.AQMODEL > 0)) continue;
    if (!printed(d.code)) continue;
    PrintHeading(L, d.title);
    PrintDistribution(L, s, d.values, d.cells);
    if (mapped(d.code)) PrintArrayMap(L, s, d.values, d.map);
  }

  L.nl().nl().nl().at(4).rep('*', 49);
  L.text(initial ? "  END OF INITIALIZATION  " : "  END OF SUMMARY REPORT  ").rep('*', 49);
  L.nl().nl().nl().nl().nl().nl().end();
}

}  // namespace quarling
