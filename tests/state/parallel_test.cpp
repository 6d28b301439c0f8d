#include "state/parallel.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarling {
namespace {

// Restores one thread after each test: the pool is shared by the program.
class ParallelForTest : public ::testing::Test {
 protected:
  void TearDown() override { SetWorkerThreads(1); }
};

// Every index of the range is visited exactly once, by pieces that lie inside
// the range, whatever the thread count, range length and smallest piece.
TEST_F(ParallelForTest, VisitsEveryIndexOnce) {
  for (const int32_t threads : {1, 2, 7}) {
    SetWorkerThreads(threads);
    for (const int32_t length : {0, 1, 2, 6, 7, 8, 100, 1001}) {
      for (const int32_t min_piece : {1, 3, 64}) {
        std::vector<int32_t> visits(length + 2, 0);
        ParallelFor(
            1, length + 1,
            [&](int32_t lo, int32_t hi) {
              ASSERT_LE(1, lo);
              ASSERT_LE(hi, length + 1);
              for (int32_t n = lo; n < hi; ++n) ++visits[n];
            },
            min_piece);
        for (int32_t n = 0; n < length + 2; ++n) {
          EXPECT_EQ(visits[n], n >= 1 && n <= length ? 1 : 0)
              << "threads " << threads << ", length " << length << ", index " << n;
        }
      }
    }
  }
}

// Many short jobs in a row, as a line solver's wavefront groups give them:
// each job sees the writes of the one before it.
TEST_F(ParallelForTest, ShortJobsInSequenceSeeEachOthersResults) {
  SetWorkerThreads(7);
  std::vector<int32_t> value(64, 0);
  std::vector<int32_t> misses(64, 0);
  for (int32_t round = 1; round <= 20000; ++round) {
    ParallelFor(0, 64, [&](int32_t lo, int32_t hi) {
      for (int32_t n = lo; n < hi; ++n) value[n] = round;
    });
    // Reads what another piece of the job before wrote.
    ParallelFor(0, 64, [&](int32_t lo, int32_t hi) {
      for (int32_t n = lo; n < hi; ++n) misses[n] += value[(n + 37) % 64] != round ? 1 : 0;
    });
  }
  for (const int32_t m : misses) EXPECT_EQ(m, 0);
}

TEST_F(ParallelForTest, ThreadCountIsKeptInRange) {
  SetWorkerThreads(0);
  EXPECT_EQ(WorkerThreads(), 1);
  SetWorkerThreads(MaxWorkerThreads + 5);
  EXPECT_EQ(WorkerThreads(), MaxWorkerThreads);
  SetWorkerThreads(3);
  EXPECT_EQ(WorkerThreads(), 3);
}

}  // namespace
}  // namespace quarling
