// Pressure-equation assembly and line SOR sweeps on a full 13 x 10 x 4
// three-phase state with wells.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "deck/listing.h"
#include "pressure/pressure_equation.h"
#include "pressure/pressure_fixture.h"
#include "pressure/pressure_solver.h"
#include "state/parallel.h"

namespace quarling {
namespace {

// Tables of the full 25 entries (the capacity), the slowest lookups.
void FillFullTables(ReservoirState& s) {
  const int32_t n = MaxTableEntries;
  for (int32_t e = 1; e <= n; ++e) {
    const float f = static_cast<float>(e - 1) / static_cast<float>(n - 1);
    s.SAT(1, e) = -0.1f + 1.2f * f;
    s.KROW(1, e) = f * f;
    s.KRW(1, e) = 0.7f * f * f * f;
    s.KRG(1, e) = 0.8f * f * f;
    s.KROG(1, e) = 0.9f * f * f;
    s.PCOW(1, e) = 8.0f * (1.0f - f);
    s.PCGO(1, e) = 3.0f * f;
    const float p = 14.7f + 4985.3f * f;
    s.POT(1, e) = s.PWT(1, e) = s.PGT(1, e) = p;
    s.MUO(1, e) = 1.3f - 0.6f * f;
    s.BO(1, e) = 1.05f + 0.4f * f;
    s.RSO(1, e) = 1.0f + 170.0f * f;
    s.MUW(1, e) = 0.52f - 0.05f * f;
    s.BW(1, e) = 1.04f - 0.025f * f;
    s.RSW(1, e) = 2.5f * f;
    s.MUG(1, e) = 0.012f + 0.018f * f;
    s.BG(1, e) = 0.2f / (1.0f + 100.0f * f);
  }
  s.NSAT(1) = s.NOIL(1) = s.NWAT(1) = s.NGAS(1) = n;
}

std::unique_ptr<ReservoirState> MakeBenchState(bool full_tables) {
  auto s = testing::MakeState(MaxNX, MaxNY, MaxNZ);
  if (full_tables) FillFullTables(*s);
  testing::FillVariedBlocks(*s);
  for (int32_t k = 1; k <= MaxNZ; ++k) {
    s->QOBLOCK(1, 1, k) = 400.0f;
    s->QGBLOCK(1, 1, k) = 50000.0f;
    s->QWBLOCK(MaxNX, MaxNY, k) = -900.0f;
    s->QOBLOCK(7, 5, k) = 250.0f;
  }
  return s;
}

constexpr AssemblyStep kStep{.RDELT = 0.5f,
                             .GRAVCONV = 0.00347222225f,
                             .NSTEP = 2,
                             .NN = 100,
                             .DEBUGSOLN = 0,
                             .NextSolnDebugStep = 10,
                             .DEBUGDENSAT = 0};

void AssembleOnce(ReservoirState& s, Listing& listing) { testing::AssembleState(s, listing, kStep); }

// An LSORX call (x lines) with the given tolerance and iteration limit.
int32_t SolveXLines(ReservoirState& s, float tol, int32_t miter) {
  return SolveLineOverRelaxationX(PressureSystem(s, s), s.P, SolverSettings{1.5f, tol, 0.0f, miter}, s)
      .iterations;
}

void BM_AssemblePressureEquation(benchmark::State& st) {
  SetWorkerThreads(static_cast<int32_t>(st.range(1)));
  auto s = MakeBenchState(st.range(0) != 0);
  std::ostringstream out;
  Listing listing(out);
  for (auto _ : st) {
    AssembleOnce(*s, listing);
    benchmark::DoNotOptimize(s->E.data[0]);
  }
  SetWorkerThreads(1);
  st.SetLabel(std::string(st.range(0) != 0 ? "25-entry tables" : "6- and 8-entry tables") + ", " +
              std::to_string(st.range(1)) + " thread(s)");
}
BENCHMARK(BM_AssemblePressureEquation)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({1, 8})
    ->Unit(benchmark::kMicrosecond);

// The same state with two-point upstream weighting: up to four more reads and
// a few comparisons per phase and face.
void BM_AssemblePressureEquationTwoPoint(benchmark::State& st) {
  auto s = MakeBenchState(st.range(0) != 0);
  std::ostringstream out;
  Listing listing(out);
  for (auto _ : st) {
    testing::AssembleState(*s, listing, kStep, testing::Weighting::TwoPoint);
    benchmark::DoNotOptimize(s->E.data[0]);
  }
  st.SetLabel(st.range(0) != 0 ? "25-entry tables" : "6- and 8-entry tables");
}
BENCHMARK(BM_AssemblePressureEquationTwoPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One LSORX call that stops after its first iteration: the first sweep over
// all 40 x lines, which also forms the line factors.
void BM_LSORXFirstSweep(benchmark::State& st) {
  auto s = MakeBenchState(false);
  std::ostringstream out;
  Listing listing(out);
  AssembleOnce(*s, listing);
  for (auto _ : st) {
    const int32_t n = SolveXLines(*s, 1.0e30f, 10);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_LSORXFirstSweep)->Unit(benchmark::kMicrosecond);

// A later sweep, with the factors in hand: the time of a 21-iteration call
// less that of a 1-iteration call, divided by 20.
void BM_LSORXSweep(benchmark::State& st) {
  SetWorkerThreads(static_cast<int32_t>(st.range(0)));
  auto s = MakeBenchState(false);
  std::ostringstream out;
  Listing listing(out);
  AssembleOnce(*s, listing);
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    SolveXLines(*s, -1.0f, 21);
    const auto t1 = std::chrono::steady_clock::now();
    SolveXLines(*s, -1.0f, 1);
    const auto t2 = std::chrono::steady_clock::now();
    const double extra = std::chrono::duration<double>((t1 - t0) - (t2 - t1)).count();
    st.SetIterationTime(extra > 0.0 ? extra / 20.0 : 0.0);
  }
  SetWorkerThreads(1);
  st.SetLabel(std::to_string(st.range(0)) + " thread(s)");
}
BENCHMARK(BM_LSORXSweep)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8);

}  // namespace
}  // namespace quarling

BENCHMARK_MAIN();
