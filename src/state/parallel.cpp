#include "state/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace quarling {

namespace {

// A waiting worker (or the caller at the end of a job) spins, then yields
// its processor between looks while the caller may still want it
// (kYieldTime), and sleeps only after that. Waking a sleeping thread takes
// the system from a hundred microseconds to half a millisecond (measured on
// a virtual machine: 130-520 us for a loop after a pause of 300 us, 7-15 us
// for a yielding worker), longer than most per-block loops of a step take;
// between two loops the calling thread runs the serial parts of the step, of
// which the longest is the line solver (a few milliseconds on 100 000
// blocks). A yielding thread leaves its processor to any other work that
// wants it. The workers sleep when the run stops asking for them, as while
// it reads the deck or writes a report of many maps.
constexpr std::chrono::milliseconds kYieldTime{50};

// Waits until value differs from seen: spins, yields, then sleeps on it.
// sleepers counts the threads asleep so that a writer knows whether to wake
// them.
template <class T>
void AwaitChange(const std::atomic<T>& value, T seen, std::atomic<int32_t>& sleepers) {
  const auto changed = [&] { return value.load(std::memory_order_acquire) != seen; };
  if (AwaitSpinningThenYielding(changed, kYieldTime)) return;
  sleepers.fetch_add(1);
  value.wait(seen);
  sleepers.fetch_sub(1);
}

template <class T>
void Wake(std::atomic<T>& value, std::atomic<int32_t>& sleepers) {
  if (sleepers.load() > 0) value.notify_all();
}

// The processors this program may run on.
int32_t AvailableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count >= 1) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware >= 1 ? static_cast<int32_t>(hardware) : 1;
}

// The workers and the job they share. A job of `threads` pieces runs on
// `runners` threads, the caller and runners - 1 workers, never more than the
// processors available: a thread that waits for another (the caller for the
// job's end, a line solver's piece for the piece before it) spins a while,
// and on a shared processor it would hold up the very thread it waits for.
// Runner r runs pieces r, r + runners, ... in increasing order, so a piece
// that waits for the piece before it always finds it done or running. The
// cut of the range into pieces depends on the thread count only. A job is
// published by raising `generation`; each worker counts `remaining` down when
// its pieces are done, and the caller waits for it to reach 0.
class WorkerPool {
 public:
  explicit WorkerPool(int32_t threads)
      : threads_(threads), runners_(std::min(threads, AvailableProcessors())) {
    for (int32_t r = 1; r < runners_; ++r) workers_.emplace_back([this, r] { Work(r); });
  }

  ~WorkerPool() {
    stop_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& w : workers_) w.join();
  }

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Run(int32_t begin, int32_t end, int32_t min_piece, parallel_detail::Body body,
           void* context) {
    const int64_t length = static_cast<int64_t>(end) - begin;
    int64_t pieces = min_piece > 0 ? length / min_piece : length;
    if (pieces > threads_) pieces = threads_;
    if (pieces < 1) pieces = 1;
    begin_ = begin;
    length_ = length;
    pieces_ = static_cast<int32_t>(pieces);
    body_ = body;
    context_ = context;
    remaining_.store(runners_ - 1);
    generation_.fetch_add(1);
    Wake(generation_, sleeping_workers_);
    RunPieces(0);
    for (;;) {
      const int32_t left = remaining_.load(std::memory_order_acquire);
      if (left == 0) break;
      AwaitChange(remaining_, left, sleeping_caller_);
    }
  }

 private:
  void RunPieces(int32_t runner) const {
    for (int32_t t = runner; t < pieces_; t += runners_) {
      const int32_t lo = static_cast<int32_t>(begin_ + length_ * t / pieces_);
      const int32_t hi = static_cast<int32_t>(begin_ + length_ * (t + 1) / pieces_);
      if (hi > lo) body_(context_, lo, hi);
    }
  }

  void Work(int32_t t) {
    uint32_t seen = 0;
    for (;;) {
      AwaitChange(generation_, seen, sleeping_workers_);
      seen = generation_.load(std::memory_order_acquire);
      if (stop_.load()) return;
      RunPieces(t);
      remaining_.fetch_sub(1);
      Wake(remaining_, sleeping_caller_);
    }
  }

  const int32_t threads_;
  const int32_t runners_;
  std::vector<std::thread> workers_;
  std::atomic<uint32_t> generation_{0};
  std::atomic<int32_t> remaining_{0};
  std::atomic<int32_t> sleeping_workers_{0};
  std::atomic<int32_t> sleeping_caller_{0};
  std::atomic<bool> stop_{false};
  // The job; written before generation_ is raised, read after it is seen.
  int64_t begin_ = 0, length_ = 0;
  int32_t pieces_ = 1;
  parallel_detail::Body body_ = nullptr;
  void* context_ = nullptr;
};

std::unique_ptr<WorkerPool>& Pool() {
  static std::unique_ptr<WorkerPool> pool;
  return pool;
}

int32_t g_threads = 1;

}  // namespace

void SetWorkerThreads(int32_t count) {
  if (count < 1) count = 1;
  if (count > MaxWorkerThreads) count = MaxWorkerThreads;
  if (count == g_threads) return;
  Pool().reset();
  g_threads = count;
  if (count > 1) Pool() = std::make_unique<WorkerPool>(count);
}

int32_t WorkerThreads() { return g_threads; }

namespace parallel_detail {

void Run(int32_t begin, int32_t end, int32_t min_piece, Body body, void* context) {
  WorkerPool* pool = Pool().get();
  if (pool == nullptr) {
    body(context, begin, end);
    return;
  }
  pool->Run(begin, end, min_piece, body, context);
}

}  // namespace parallel_detail

}  // namespace quarling
