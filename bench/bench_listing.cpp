// Number formatting of the listing: fix(w,d) and exp(w,d) fields of values
// spread over the magnitudes a listing shows, by the listing's formatter and
// by the reference it is tested against (the exact expansion from snprintf,
// rounded digit by digit), and whole listing lines of numbers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "deck/listing.h"
#include "deck/reference_format.h"

namespace quarling {
namespace {

struct Field {
  float value;
  int width, decimals;
};

// 1024 values from 1E-6 to 1E8, both signs, in the layouts of the reports.
std::vector<Field> Fields(bool exponent) {
  const Field layouts[] = {{0, 10, 4}, {0, 8, 1}, {0, 9, 6}, {0, 10, 2}, {0, 8, 0}, {0, 6, 3}};
  const Field exp_layouts[] = {{0, 10, 4}, {0, 10, 3}, {0, 15, 6}, {0, 11, 4}};
  std::vector<Field> fields;
  for (int n = 0; n < 1024; ++n) {
    const float magnitude = std::pow(10.0f, -6.0f + 14.0f * static_cast<float>(n) / 1024.0f);
    Field f = exponent ? exp_layouts[n % 4] : layouts[n % 6];
    f.value = n % 3 == 0 ? -magnitude : magnitude;
    fields.push_back(f);
  }
  return fields;
}

template <std::string (*Format)(float, int, int)>
void FormatFields(benchmark::State& st, bool exponent) {
  const std::vector<Field> fields = Fields(exponent);
  size_t n = 0;
  for (auto _ : st) {
    const Field& f = fields[n++ % fields.size()];
    std::string s = Format(f.value, f.width, f.decimals);
    benchmark::DoNotOptimize(s);
  }
  st.SetLabel("per number");
}

void BM_FormatFix(benchmark::State& st) { FormatFields<Listing::FormatFix>(st, false); }
void BM_FormatFixReference(benchmark::State& st) { FormatFields<reference::FormatFix>(st, false); }
void BM_FormatExp(benchmark::State& st) { FormatFields<Listing::FormatExp>(st, true); }
void BM_FormatExpReference(benchmark::State& st) { FormatFields<reference::FormatExp>(st, true); }
BENCHMARK(BM_FormatFix)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FormatFixReference)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FormatExp)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FormatExpReference)->Unit(benchmark::kNanosecond);

// A line of a block-array print: sp(1) and twelve fix(10,4) fields, written
// through the listing into memory; the time is per number.
void BM_ListingLineOfNumbers(benchmark::State& st) {
  const std::vector<Field> fields = Fields(false);
  std::ostringstream out;
  Listing L(out);
  size_t n = 0;
  for (auto _ : st) {
    L.sp(1);
    for (int c = 0; c < 12; ++c) L.fix(fields[n++ % fields.size()].value, 10, 4);
    L.end();
    if (n % 12000 == 0) out.str("");
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * 12);
}
BENCHMARK(BM_ListingLineOfNumbers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarling

BENCHMARK_MAIN();
