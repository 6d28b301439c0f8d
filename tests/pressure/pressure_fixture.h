#pragma once
// Small hand-built reservoir states for the pressure-equation and solver
// tests (and the benchmarks): one rock region and one PVT region with
// realistic black-oil tables, a uniform grid and helpers to read the listing.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "deck/listing.h"
#include "pressure/pressure_equation.h"
#include "state/state.h"
#include "support/listing_capture.h"
#include "support/tables.h"

namespace quarling::testing {

enum class Weighting { SinglePoint, TwoPoint };

// Assembles the pressure system of the state's grid from the whole state.
inline void AssembleState(ReservoirState& s, Listing& listing, const AssemblyStep& step,
                          Weighting weighting = Weighting::SinglePoint,
                          FluidRecordState* records = nullptr) {
  PressureSystem system(s, s);
  const AssemblyState state{s, s, s, s, s, s, records};
  if (weighting == Weighting::SinglePoint) {
    AssemblePressureEquation(state, system, listing, step);
  } else {
    AssemblePressureEquationTwoPoint(state, system, listing, step);
  }
}

// Rock region 1: SAT -0.1 .. 1.1 in 8 entries.
inline void FillRockTables(ReservoirState& s, int32_t region = 1) {
  SetColumn(s.SAT, region, {-0.10f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.10f});
  SetColumn(s.KROW, region, {0.0f, 0.0f, 0.02f, 0.1f, 0.3f, 0.6f, 1.0f, 1.0f});
  SetColumn(s.KRW, region, {0.0f, 0.0f, 0.0f, 0.05f, 0.15f, 0.35f, 0.7f, 0.7f});
  SetColumn(s.KRG, region, {0.0f, 0.0f, 0.05f, 0.2f, 0.4f, 0.6f, 0.8f, 0.8f});
  SetColumn(s.KROG, region, {0.0f, 0.0f, 0.0f, 0.05f, 0.2f, 0.45f, 0.9f, 0.9f});
  SetColumn(s.PCOW, region, {8.0f, 8.0f, 6.0f, 3.0f, 1.5f, 0.5f, 0.0f, 0.0f});
  SetColumn(s.PCGO, region, {0.0f, 0.0f, 0.4f, 0.9f, 1.5f, 2.2f, 3.0f, 3.0f});
  s.NSAT(region) = 8;
  s.KR3P(region) = 0;
  s.SWR(region) = 0.2f;
}

// PVT region 1: pressures 14.7 .. 5000 psia in 6 entries; RSO and RSW in ft3/ft3.
inline void FillPvtTables(ReservoirState& s, int32_t region = 1) {
  SetColumn(s.POT, region, {14.7f, 1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f});
  SetColumn(s.MUO, region, {1.30f, 1.10f, 0.95f, 0.85f, 0.78f, 0.72f});
  SetColumn(s.BO, region, {1.05f, 1.15f, 1.25f, 1.33f, 1.40f, 1.46f});
  SetColumn(s.RSO, region, {1.0f, 40.0f, 80.0f, 115.0f, 145.0f, 170.0f});
  s.NOIL(region) = 6;
  SetColumn(s.PWT, region, {14.7f, 1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f});
  SetColumn(s.MUW, region, {0.52f, 0.51f, 0.50f, 0.49f, 0.48f, 0.47f});
  SetColumn(s.BW, region, {1.04f, 1.035f, 1.03f, 1.025f, 1.02f, 1.015f});
  SetColumn(s.RSW, region, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f});
  s.NWAT(region) = 6;
  SetColumn(s.PGT, region, {14.7f, 1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f});
  SetColumn(s.MUG, region, {0.012f, 0.014f, 0.018f, 0.022f, 0.026f, 0.030f});
  SetColumn(s.BG, region, {0.2f, 0.003f, 0.0015f, 0.001f, 0.0008f, 0.0007f});
  s.NGAS(region) = 6;
  s.VSLOPE(region) = 0.00005f;
  s.BSLOPE(region) = -0.00001f;
  s.RSLOPE(region) = 0.0f;
  s.RHOSCO(region) = 53.0f;
  s.RHOSCW(region) = 62.4f;
  s.RHOSCG(region) = 0.0458f;
}

// A grid of NX x NY x NZ blocks of 100 x 100 x 20 ft with the top at 5000 ft,
// pore volume 30000 ft3, transmissibilities 5 (x), 4 (y), 2 (z) on the inner
// faces, pressure 2000 psia, bubble point 2000 psia, SO 0.7 SW 0.3, and the
// formation volume factors and a total compressibility of 1E-5 per block.
inline std::unique_ptr<ReservoirState> MakeState(int32_t nx, int32_t ny, int32_t nz) {
  auto s = NewReservoirState();
  s->NX = nx;
  s->NY = ny;
  s->NZ = nz;
  s->NROCK = 1;
  s->NPVT = 1;
  FillRockTables(*s);
  FillPvtTables(*s);
  for (int32_t k = 1; k <= nz; ++k) {
    for (int32_t j = 1; j <= ny; ++j) {
      for (int32_t i = 1; i <= nx; ++i) {
        s->DEPTH(i, j, k) = 5000.0f + 20.0f * static_cast<float>(k) - 10.0f;
        s->PV(i, j, k) = 30000.0f;
        s->P(i, j, k) = 2000.0f;
        s->POLD(i, j, k) = 2000.0f;
        s->PBOT(i, j, k) = 2000.0f;
        s->SO(i, j, k) = 0.7f;
        s->SW(i, j, k) = 0.3f;
        s->SG(i, j, k) = 0.0f;
        s->BOBLOCK(i, j, k) = 1.25f;
        s->BWBLOCK(i, j, k) = 1.03f;
        s->BGBLOCK(i, j, k) = 0.0015f;
        s->CT(i, j, k) = 1.0e-5f;
        if (i > 1) s->TX(i, j, k) = 5.0f;
        if (j > 1) s->TY(i, j, k) = 4.0f;
        if (k > 1) s->TZ(i, j, k) = 2.0f;
      }
    }
  }
  return s;
}

// Three-phase blocks of varied state on the state's grid: pressures rising
// with I, J and K, some blocks undersaturated, some saturated, water
// saturations rising with I + J, free gas in the top two layers, and depths
// that tilt along I and J.
inline void FillVariedBlocks(ReservoirState& s) {
  s.KR3P(1) = 1;
  for (int32_t k = 1; k <= s.NZ; ++k) {
    for (int32_t j = 1; j <= s.NY; ++j) {
      for (int32_t i = 1; i <= s.NX; ++i) {
        const float f = static_cast<float>(i + 3 * j + 7 * k);
        s.P(i, j, k) = 1800.0f + 9.0f * f;
        s.POLD(i, j, k) = s.P(i, j, k) + 2.0f;
        s.PBOT(i, j, k) = 2100.0f;
        const float sw = 0.2f + 0.01f * static_cast<float>(i + j);
        const float sg = k <= 2 ? 0.01f * static_cast<float>(i) : 0.0f;
        s.SW(i, j, k) = sw;
        s.SG(i, j, k) = sg;
        s.SO(i, j, k) = 1.0f - sw - sg;
        s.DEPTH(i, j, k) += 2.0f * static_cast<float>(i) - static_cast<float>(j);
      }
    }
  }
}

inline int32_t CountLinesContaining(const std::vector<std::string>& lines, const std::string& text) {
  int32_t n = 0;
  for (const auto& l : lines) {
    if (l.find(text) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace quarling::testing
