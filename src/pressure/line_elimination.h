#pragma once
// Tridiagonal elimination without pivoting (Thomas algorithm) of one line of
// blocks, shared by the direct solver and the line SOR solvers. Arrays are
// 1-based with room for the longest grid line (LineArrays, kept in the
// state's workspace); on a line of m blocks, a(i) is the coefficient of block
// i-1 in row i, d(i) the diagonal, c(i) the coefficient of block i+1, r(i)
// the right-hand side.
#include <cstdint>

#include "state/workspace_state.h"

namespace quarling {

// Forward elimination of the coefficients: w(1) = d(1); for i = 1..m-1,
// u(i) = c(i)/w(i), w(i+1) = d(i+1) - u(i)*a(i+1). These depend on the
// coefficients only, not on r. Returns 0, or the position of the first zero
// pivot w(i) (then nothing beyond it is computed and no division by zero
// takes place).
inline int32_t FactorLine(int32_t m, const float* a, const float* d, const float* c, float* w,
                          float* u) {
  w[1] = d[1];
  if (w[1] == 0.0f) return 1;
  for (int32_t i = 1; i <= m - 1; ++i) {
    u[i] = c[i] / w[i];
    w[i + 1] = d[i + 1] - u[i] * a[i + 1];
    if (w[i + 1] == 0.0f) return i + 1;
  }
  return 0;
}

// Elimination of the right-hand side and back substitution with the factors
// of FactorLine: g(1) = r(1)/d(1); g(i) = (r(i) - a(i)*g(i-1))/w(i);
// x(m) = g(m); x(i) = g(i) - u(i)*x(i+1) for i = m-1 down to 1.
inline void SolveFactoredLine(int32_t m, const float* a, const float* r, const float* w,
                              const float* u, float* g, float* x) {
  g[1] = r[1] / w[1];
  for (int32_t i = 2; i <= m; ++i) g[i] = (r[i] - a[i] * g[i - 1]) / w[i];
  x[m] = g[m];
  for (int32_t i = m - 1; i >= 1; --i) x[i] = g[i] - u[i] * x[i + 1];
}

}  // namespace quarling
