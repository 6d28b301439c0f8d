#include "report/line_plot.h"

#include <algorithm>
#include <cmath>

namespace quarling {

namespace {

constexpr int32_t kCells = 101;               // columns 21 to 121
constexpr int32_t kLinesPerScale = 10;        // a scale line every tenth line
constexpr int32_t kLabelIntervals = 5;        // value labels at YMIN + j (YMAX - YMIN) / 5
constexpr float kEndMarker = 100000000.0f;    // time after the last point
constexpr int32_t kPointCapacity = HistoryArray::kSize;

void PrintRuler(Listing& L) {
  L.sp(20);
  for (int32_t n = 0; n < kLinesPerScale; ++n) L.text("+---------");
  L.text("+").end();
}

}  // namespace

void PrintLinePrinterPlot(Listing& L, int32_t n, const HistoryArray& X, const HistoryArray& Y,
                          std::string_view timeTitle, std::string_view valueTitle, float XMIN,
                          float XMAX, float YMIN, float YMAX, float requestedInterval,
                          int32_t NL) {
  // Work lists, 1-based, with room for the end marker.
  float x[kPointCapacity + 2];
  float y[kPointCapacity + 2];
  int32_t count = std::clamp<int32_t>(n, 0, kPointCapacity);
  for (int32_t i = 1; i <= count; ++i) {
    x[i] = X(i);
    y[i] = Y(i);
  }

  // Time per line. A requested interval is kept when it needs no more lines
  // than asked for; the number of intervals then follows from it.
  const float range = XMAX - XMIN;
  int64_t intervals = NL;
  float DT = 0.0f;
  bool fromCount = true;
  if (requestedInterval != 0.0f) {
    float q = range / requestedInterval;
    q = q + 0.5f;
    if (std::isfinite(q)) {
      const double m = std::trunc(static_cast<double>(q));
      if (m <= static_cast<double>(NL)) {
        intervals = static_cast<int64_t>(std::max(m, static_cast<double>(INT32_MIN)));
        DT = requestedInterval;
        fromCount = false;
      }
    }
  }
  if (fromCount) DT = NL != 0 ? range / static_cast<float>(NL) : 0.0f;

  // Lines: the intervals raised to the next multiple of 10, plus one.
  const int64_t rest = intervals % kLinesPerScale;
  if (rest > 0) intervals += kLinesPerScale - rest;
  if (rest < 0) intervals -= rest;
  const int64_t nlr = intervals + 1;

  // Without a positive time per line no point has a line to fall on (and the
  // snapping below would never advance).
  if (!(DT > 0.0f) || !std::isfinite(DT)) count = 0;
  const float half = DT / 2.0f;

  if (count > 0) {
    // Snap each time to the nearest multiple of DT, halfway going up.
    float s = 0.0f;
    for (int32_t i = 1; i <= count; ++i) {
      while (x[i] >= s + half) {
        const float next = s + DT;
        if (next == s) break;  // DT too small to advance s any further
        s = next;
      }
      x[i] = s;
    }
    // Every run of points on one line takes the run's average value.
    for (int32_t i = 1; i <= count;) {
      int32_t last = i;
      float sum = y[i];
      while (last < count && x[last + 1] == x[i]) {
        ++last;
        sum = sum + y[last];
      }
      const float average = sum / static_cast<float>(last - i + 1);
      for (int32_t m = i; m <= last; ++m) y[m] = average;
      i = last + 1;
    }
    // Keep the first point of each run; points on time 0 are dropped.
    float previous = 0.0f;
    int32_t kept = 0;
    for (int32_t i = 1; i <= count; ++i) {
      if (x[i] == previous) continue;
      ++kept;
      x[kept] = x[i];
      y[kept] = y[i];
      previous = x[i];
    }
    count = kept;
  }
  x[count + 1] = kEndMarker;
  int32_t k = 1;
  while (k <= count && x[k] < XMIN) ++k;

  // Heading, value labels and the upper ruler.
  L.text("1").end();
  L.sp(30).text("FIELDWIDE PERFORMANCE RESULTS: ").chars(valueTitle, 25).end();
  const float yrange = YMAX - YMIN;
  L.text("0").sp(2);
  for (int32_t j = 0; j < kLabelIntervals; ++j) {
    float step = static_cast<float>(j) * yrange;
    step = step / static_cast<float>(kLabelIntervals);
    L.fix(YMIN + step, 20, 2);
  }
  L.fix(YMAX, 20, 2).nl().end();
  PrintRuler(L);

  char cells[kCells + 1];
  cells[kCells] = '\0';
  const std::string_view row(cells, kCells);
  const int64_t middle = nlr / 2 - 1;
  const float labelStep = static_cast<float>(kLinesPerScale) * DT;
  int32_t c = kLinesPerScale;
  float label = XMIN;
  for (int64_t line = 1; line <= nlr + 1; ++line) {
    std::fill(cells, cells + kCells, ' ');
    float t = static_cast<float>(line - 1) * DT;
    t = XMIN + t;
    if (k <= count && std::fabs(x[k] - t) < half) {
      if (yrange != 0.0f) {
        float q = 100.0f * (y[k] - YMIN);
        q = q / yrange;
        q = q + 1.5f;
        if (q >= 1.0f) {
          const int32_t p = q >= static_cast<float>(kCells) ? kCells : static_cast<int32_t>(q);
          cells[p - 1] = '*';
        }
      }
      ++k;
    }
    ++c;
    if (line == middle) {
      if (c == kLinesPerScale) {
        L.sp(6).chars(timeTitle, 10).text("   +").text(row).text("+").end();
        label = label + labelStep;
        c = 0;
      } else {
        L.sp(6).chars(timeTitle, 10).text("   I").text(row).text("I").end();
      }
    } else if (c >= kLinesPerScale) {
      L.sp(10).fix(label, 8, 1).text(" +").text(row).text("+").end();
      label = label + labelStep;
      c = 0;
    } else {
      L.sp(19).text("I").text(row).text("I").end();
    }
  }
  PrintRuler(L);
}

}  // namespace quarling
