#include "report/array_map.h"

#include <cmath>

#include "report/report_grid.h"

namespace quarling {

namespace {

// Upper limits of the bands "-", "1", ..., "9"; a value from the last limit
// up prints "T". Single-precision limits, so that a scaled value of exactly
// 0.05 or 0.95 lands in the band it starts.
constexpr float kBandLimits[] = {0.05f, 0.15f, 0.25f, 0.35f, 0.45f,
                                 0.55f, 0.65f, 0.75f, 0.85f, 0.95f};
constexpr char kBandSymbols[] = {'-', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'T'};
constexpr int kBandCount = sizeof(kBandLimits) / sizeof(kBandLimits[0]);

char BandSymbol(float scaled) {
  for (int n = 0; n < kBandCount; ++n) {
    if (scaled < kBandLimits[n]) return kBandSymbols[n];
  }
  return kBandSymbols[kBandCount];
}

const char* KindName(int32_t kind) {
  switch (kind) {
    case MapPressure:
      return "P ";
    case MapOilSat:
      return "SO";
    case MapWaterSat:
      return "SW";
    case MapGasSat:
      return "SG";
    case MapBubblePoint:
      return "PB";
    case MapAquiferCum:
      return "AQ";
    default:
      return "  ";
  }
}

}  // namespace

void PrintArrayMap(Listing& L, const ReservoirState& s, const BlockArray& A, int32_t kind) {
  const int32_t nx = ReportNX(s), ny = ReportNY(s), nz = ReportNZ(s);

  float amin = A(1, 1, 1);
  float amax = A(1, 1, 1);
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) {
        const float a = A(i, j, k);
        if (a < amin) amin = a;
        if (a > amax) amax = a;
      }
  const float diff = amax - amin;
  // A range this small carries no picture; it also keeps the scaling away
  // from a division by zero.
  const bool flat = !(std::fabs(diff) > 0.001f);

  L.nl().nl().sp(5).chars(KindName(kind), 2).text(" ARRAY PLOT:").nl();
  L.sp(10).text("MINIMUM ARRAY VALUE =").at(50).fix(amin, 10, 4).nl();
  L.sp(10).text("MAXIMUM ARRAY VALUE =").at(50).fix(amax, 10, 4).nl();
  L.sp(10).text("DIFFERENCE (MAX-MIN)=").at(50).fix(diff, 10, 4).end();

  for (int32_t k = 1; k <= nz; ++k) {
    L.nl().nl().sp(10).text("LAYER K =").integer(k, 5).nl().nl().sp(7).text("I ");
    for (int32_t i = 1; i <= nx; ++i) L.integer(i, 2).sp(1);
    L.nl().sp(5).text("J").nl().end();
    for (int32_t j = 1; j <= ny; ++j) {
      L.sp(4).integer(j, 2).sp(4);
      for (int32_t i = 1; i <= nx; ++i) {
        char symbol = '-';
        if (!flat) {
          float f = A(i, j, k) - amin;
          f = f / diff;
          symbol = BandSymbol(f);
        }
        const char cell[4] = {symbol, ' ', ' ', '\0'};
        L.text(cell);
      }
      L.end();
    }
  }
}

}  // namespace quarling
