#include "pressure/direct_solver.h"

#include "deck/messages.h"
#include "pressure/line_elimination.h"

namespace quarling {

void GAUS1D(ReservoirState& s, Listing& listing, int32_t NX, int32_t NY, int32_t NZ) {
  if (NX <= 1 && NY <= 1 && NZ <= 1) {
    if (s.E(1, 1, 1) == 0.0f) {
      ReportFatal(s, listing, "COEF E(1,1,1) = 0 FOR")
          .text(" NX=NY=NZ=1 CASE; PLEASE CHECK INPUT DATA.")
          .nl()
          .end();
      return;
    }
    s.P(1, 1, 1) = s.B(1, 1, 1) / s.E(1, 1, 1);
    return;
  }
  if ((NX > 1 && NY > 1) || (NX > 1 && NZ > 1) || (NY > 1 && NZ > 1)) {
    ReportFatal(s, listing, "GAUS1D INCORRECTLY CALLED")
        .text(" WHEN NX,NY,NZ = ")
        .integer(NX, 5)
        .integer(NY, 5)
        .integer(NZ, 5)
        .nl()
        .end();
    return;
  }

  // The line's blocks are (di*n + i0, dj*n + j0, dk*n + k0) for n = 1..m.
  int32_t m = 0, di = 0, dj = 0, dk = 0;
  const BlockArray* lower = nullptr;
  const BlockArray* upper = nullptr;
  if (NX > 1) {
    m = NX, di = 1, lower = &s.AW, upper = &s.AE;
  } else if (NZ > 1) {
    m = NZ, dk = 1, lower = &s.AT, upper = &s.AB;
  } else {
    m = NY, dj = 1, lower = &s.AS, upper = &s.AN;
  }
  auto block_i = [&](int32_t n) { return di != 0 ? n : 1; };
  auto block_j = [&](int32_t n) { return dj != 0 ? n : 1; };
  auto block_k = [&](int32_t n) { return dk != 0 ? n : 1; };

  LineArrays& line = s.Line;
  for (int32_t n = 1; n <= m; ++n) {
    const int32_t i = block_i(n), j = block_j(n), k = block_k(n);
    line.a[n] = (*lower)(i, j, k);
    line.d[n] = s.E(i, j, k);
    line.c[n] = (*upper)(i, j, k);
    line.r[n] = s.B(i, j, k);
  }
  const int32_t pivot = FactorLine(m, line.a, line.d, line.c, line.w, line.u);
  if (pivot != 0) {
    ReportFatal(s, listing, "ZERO PIVOT IN GAUS1D ELIMINATION AT IJK =")
        .integer(block_i(pivot), 5)
        .integer(block_j(pivot), 5)
        .integer(block_k(pivot), 5)
        .nl()
        .end();
    return;
  }
  SolveFactoredLine(m, line.a, line.r, line.w, line.u, line.g, line.x);
  for (int32_t n = 1; n <= m; ++n) s.P(block_i(n), block_j(n), block_k(n)) = line.x[n];
}

}  // namespace quarling
