#pragma once
// Fixed-size arrays with 1-based element access: block arrays (I, J, K), face
// arrays, region tables (IREG, N), region, well and history vectors. Storage
// runs with the first index fastest, so block loops run K outermost, then J,
// then I.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "state/capacities.h"

namespace quarling {

#if defined(QUARLING_CHECK_BOUNDS)
[[noreturn]] inline void ArrayIndexFault(int i, int j, int k) {
  std::fprintf(stderr, "array index out of range: (%d, %d, %d)\n", i, j, k);
  std::abort();
}
#endif

template <typename T, int32_t N1, int32_t N2 = 1, int32_t N3 = 1>
struct Array {
  static constexpr int32_t kDim1 = N1;
  static constexpr int32_t kDim2 = N2;
  static constexpr int32_t kDim3 = N3;
  static constexpr int32_t kSize = N1 * N2 * N3;

  T data[kSize];

  static constexpr int32_t Index(int32_t i, int32_t j = 1, int32_t k = 1) {
#if defined(QUARLING_CHECK_BOUNDS)
    if (i < 1 || i > N1 || j < 1 || j > N2 || k < 1 || k > N3) ArrayIndexFault(i, j, k);
#endif
    return (i - 1) + N1 * ((j - 1) + N2 * (k - 1));
  }

  T& operator()(int32_t i) { return data[Index(i)]; }
  const T& operator()(int32_t i) const { return data[Index(i)]; }
  T& operator()(int32_t i, int32_t j) { return data[Index(i, j)]; }
  const T& operator()(int32_t i, int32_t j) const { return data[Index(i, j)]; }
  T& operator()(int32_t i, int32_t j, int32_t k) { return data[Index(i, j, k)]; }
  const T& operator()(int32_t i, int32_t j, int32_t k) const { return data[Index(i, j, k)]; }

  void Fill(T value) {
    for (int32_t n = 0; n < kSize; ++n) data[n] = value;
  }
};

using BlockArray = Array<float, MaxNX, MaxNY, MaxNZ>;
using BlockIntArray = Array<int32_t, MaxNX, MaxNY, MaxNZ>;
// Face arrays: element I of FaceXArray couples blocks I-1 and I (likewise J, K).
using FaceXArray = Array<float, MaxNX + 1, MaxNY, MaxNZ>;
using FaceYArray = Array<float, MaxNX, MaxNY + 1, MaxNZ>;
using FaceZArray = Array<float, MaxNX, MaxNY, MaxNZ + 1>;
// Region tables: element (IREG, N), one column per region.
using RegionTable = Array<float, MaxRegions, MaxTableEntries>;
using RegionVector = Array<float, MaxRegions>;
using RegionIntVector = Array<int32_t, MaxRegions>;
using WellVector = Array<float, MaxWells>;
using WellIntVector = Array<int32_t, MaxWells>;
using WellLayerArray = Array<float, MaxWells, MaxWellLayers>;
using HistoryArray = Array<float, MaxTimeSteps>;

// A fixed-width name (well names, restart file names), blank padded.
template <int32_t N>
struct FixedName {
  char text[N + 1];
  static constexpr int32_t kLength = N;
};

}  // namespace quarling
