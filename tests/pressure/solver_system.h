#pragma once
// A diagonally dominant seven-point system with a known solution, written
// into the pressure-equation arrays of a state, for the solver tests.
#include <cstdint>

#include "state/state.h"

namespace quarling::testing {

inline float KnownSolution(int32_t i, int32_t j, int32_t k) {
  return 1000.0f + 10.0f * static_cast<float>(i) + 20.0f * static_cast<float>(j) +
         30.0f * static_cast<float>(k);
}

// Coefficients vary from block to block and vanish on the outer faces;
// E = -(sum of A) - 5, and B makes KnownSolution the exact solution.
inline void BuildKnownSystem(ReservoirState& s, int32_t nx, int32_t ny, int32_t nz) {
  s.NX = nx;
  s.NY = ny;
  s.NZ = nz;
  for (int32_t k = 1; k <= nz; ++k) {
    for (int32_t j = 1; j <= ny; ++j) {
      for (int32_t i = 1; i <= nx; ++i) {
        const float f = 0.1f * static_cast<float>(i + 2 * j + 3 * k);
        s.AW(i, j, k) = i > 1 ? 5.0f + f : 0.0f;
        s.AE(i, j, k) = i < nx ? 4.0f + f : 0.0f;
        s.AS(i, j, k) = j > 1 ? 3.0f - 0.5f * f : 0.0f;
        s.AN(i, j, k) = j < ny ? 2.5f + f : 0.0f;
        s.AT(i, j, k) = k > 1 ? 1.0f + f : 0.0f;
        s.AB(i, j, k) = k < nz ? 1.5f : 0.0f;
        const float sum = s.AW(i, j, k) + s.AE(i, j, k) + s.AS(i, j, k) + s.AN(i, j, k) +
                          s.AT(i, j, k) + s.AB(i, j, k);
        s.E(i, j, k) = -sum - 5.0f;
      }
    }
  }
  for (int32_t k = 1; k <= nz; ++k) {
    for (int32_t j = 1; j <= ny; ++j) {
      for (int32_t i = 1; i <= nx; ++i) {
        double b = static_cast<double>(s.E(i, j, k)) * KnownSolution(i, j, k);
        if (i > 1) b += static_cast<double>(s.AW(i, j, k)) * KnownSolution(i - 1, j, k);
        if (i < nx) b += static_cast<double>(s.AE(i, j, k)) * KnownSolution(i + 1, j, k);
        if (j > 1) b += static_cast<double>(s.AS(i, j, k)) * KnownSolution(i, j - 1, k);
        if (j < ny) b += static_cast<double>(s.AN(i, j, k)) * KnownSolution(i, j + 1, k);
        if (k > 1) b += static_cast<double>(s.AT(i, j, k)) * KnownSolution(i, j, k - 1);
        if (k < nz) b += static_cast<double>(s.AB(i, j, k)) * KnownSolution(i, j, k + 1);
        s.B(i, j, k) = static_cast<float>(b);
        s.P(i, j, k) = 900.0f;
        s.POLD(i, j, k) = 900.0f;
      }
    }
  }
}

// Makes block (i, j, k) inactive: E = -1, B = -POLD, no coupling either way.
inline void MakeInactiveRow(ReservoirState& s, int32_t i, int32_t j, int32_t k, float pold) {
  s.POLD(i, j, k) = pold;
  s.P(i, j, k) = pold;
  s.E(i, j, k) = -1.0f;
  s.B(i, j, k) = -pold;
  s.AW(i, j, k) = s.AE(i, j, k) = s.AS(i, j, k) = s.AN(i, j, k) = s.AT(i, j, k) = s.AB(i, j, k) = 0.0f;
  if (i > 1) s.AE(i - 1, j, k) = 0.0f;
  if (i < s.NX) s.AW(i + 1, j, k) = 0.0f;
  if (j > 1) s.AN(i, j - 1, k) = 0.0f;
  if (j < s.NY) s.AS(i, j + 1, k) = 0.0f;
  if (k > 1) s.AB(i, j, k - 1) = 0.0f;
  if (k < s.NZ) s.AT(i, j, k + 1) = 0.0f;
}

}  // namespace quarling::testing
