#pragma once
// Worker threads for the loops whose iterations are independent: the
// per-block loops of a step and the lines of one wavefront group of the line
// solvers.
//
//   SetWorkerThreads(4);                       // once, at start-up
//   ParallelFor(0, count, [&](int32_t lo, int32_t hi) {
//     for (int32_t n = lo; n < hi; ++n) ...    // iteration n writes only its own values
//   });
//
// The range is cut into contiguous pieces, one per thread (the calling thread
// takes the first); ParallelFor returns when every piece is done. The pieces
// depend on the thread count only; on a machine with fewer processors than
// threads they are shared among as many threads as there are processors,
// each running its pieces in increasing order, so a piece that waits for the
// one before it is never held up by it. An
// iteration must write only what no other iteration reads or writes, so each
// value is computed by the same operations whatever the thread count. A sum
// over iterations is never taken inside a piece: the loop stores the terms and
// the caller adds them afterwards in their fixed order. With one thread (the
// default) the body runs on the calling thread, as one piece.
#include <chrono>
#include <cstdint>
#include <thread>
#include <type_traits>

namespace quarling {

// The largest thread count accepted.
constexpr int32_t MaxWorkerThreads = 64;

// Sets the number of threads (1..MaxWorkerThreads; other values are taken as
// the nearest of these) and starts or stops workers to match. Not to be called
// while a ParallelFor runs.
void SetWorkerThreads(int32_t count);

// The number of threads ParallelFor uses.
int32_t WorkerThreads();

namespace parallel_detail {
using Body = void (*)(void* context, int32_t lo, int32_t hi);
// Runs body(context, lo, hi) on the pieces of [begin, end), none shorter
// than min_piece unless the range is.
void Run(int32_t begin, int32_t end, int32_t min_piece, Body body, void* context);
}  // namespace parallel_detail

// Calls body(lo, hi) on contiguous pieces that together cover [begin, end),
// each piece at least min_piece long (a short range is not worth a thread).
template <class F>
void ParallelFor(int32_t begin, int32_t end, F&& body, int32_t min_piece = 1) {
  if (end <= begin) return;
  if (WorkerThreads() == 1 || end - begin < 2 * min_piece) {
    body(begin, end);
    return;
  }
  using Body = std::remove_reference_t<F>;
  auto call = [](void* context, int32_t lo, int32_t hi) { (*static_cast<Body*>(context))(lo, hi); };
  parallel_detail::Run(begin, end, min_piece, call,
                       const_cast<void*>(static_cast<const void*>(&body)));
}

// Busy-wait rounds before a waiting thread gives up its processor: a loop
// piece of a small grid, or a line solver's diagonal, lasts microseconds.
inline constexpr int32_t kSpinRounds = 4000;

// Waits until ready() holds: spins kSpinRounds rounds, then yields the
// processor between looks until it holds or `patience` has passed. Returns
// whether it holds.
template <class Ready>
bool AwaitSpinningThenYielding(Ready&& ready, std::chrono::nanoseconds patience) {
  for (int32_t n = 0; n < kSpinRounds; ++n) {
    if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  // Yields between two looks at the clock.
  constexpr int32_t kYieldsPerClockRead = 16;
  const auto start = std::chrono::steady_clock::now();
  for (int32_t n = 1;; ++n) {
    if (ready()) return true;
    std::this_thread::yield();
    if (n % kYieldsPerClockRead == 0 && std::chrono::steady_clock::now() - start > patience) {
      return ready();
    }
  }
}

// The fewest blocks worth a piece of their own on a worker thread: fewer are
// not worth waking a thread for.
inline constexpr int32_t kMinBlocksPerPiece = 128;

// Calls visit(i, j, k) once for every block of an nx x ny x nz grid, by rows
// of I (fixed J and K) in storage order, the rows cut into pieces of at least
// kMinBlocksPerPiece blocks for the worker threads. The order of the calls
// across pieces is not defined: a visit writes only its own block's values
// and reads nothing another block's visit writes.
template <class Visit>
void ParallelForGridRows(int32_t nx, int32_t ny, int32_t nz, Visit&& visit) {
  if (nx < 1 || ny < 1 || nz < 1) return;
  const int32_t min_rows = (kMinBlocksPerPiece + nx - 1) / nx;
  ParallelFor(
      0, ny * nz,
      [&](int32_t lo, int32_t hi) {
        for (int32_t row = lo; row < hi; ++row) {
          const int32_t j = row % ny + 1, k = row / ny + 1;
          for (int32_t i = 1; i <= nx; ++i) visit(i, j, k);
        }
      },
      min_rows);
}

}  // namespace quarling
