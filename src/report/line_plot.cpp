#include "report/line_plot.h"

#include <algorithm>
#include <cmath>

namespace quarling {

namespace {

constexpr int32_t kCells = 101;               // columns 21 to 121
constexpr int32_t kLinesPerScale = 10;        // a scale line every tenth line
constexpr int32_t kLabelIntervals = 5;        // value labels at YMIN + j (YMAX - YMIN) / 5
constexpr int32_t kPointCapacity = HistoryArray::kSize;

void PrintRuler(Listing& L) {
  L.sp(20);
  for (int32_t n = 0; n < kLinesPerScale; ++n) L.text("+---------");
  L.text("+").end();
}

// The points of a plot, one at a time in time order, read straight from the
// lists (no copy of them is made): each time snapped to the nearest multiple
// of DT, halfway going up; every run of points on one snapped time becomes
// one point with the run's average value; points on time 0 are dropped. The
// snapped times never decrease, so the points on one time are always
// consecutive.
class PlotPoints {
 public:
  PlotPoints(const HistoryArray& X, const HistoryArray& Y, int32_t count, float DT)
      : X_(X), Y_(Y), count_(count), DT_(DT), half_(DT / 2.0f) {}

  // The next point; false when there is none.
  bool Next(float& x, float& y) {
    for (;;) {
      if (!pending_) {
        if (next_ > count_) return false;
        pendingTime_ = Snap(X_(next_));
        pending_ = true;
      }
      // A run starts at point next_, whose snapped time is pendingTime_.
      const float time = pendingTime_;
      float sum = Y_(next_);
      int32_t length = 1;
      pending_ = false;
      ++next_;
      while (next_ <= count_) {
        const float snapped = Snap(X_(next_));
        if (snapped != time) {
          pendingTime_ = snapped;
          pending_ = true;
          break;
        }
        sum = sum + Y_(next_);
        ++length;
        ++next_;
      }
      const float average = sum / static_cast<float>(length);
      if (time == previous_) continue;
      previous_ = time;
      x = time;
      y = average;
      return true;
    }
  }

 private:
  // The multiple of DT nearest to t (halfway going up), searched upwards from
  // the last one found.
  float Snap(float t) {
    while (t >= s_ + half_) {
      const float next = s_ + DT_;
      if (next == s_) break;  // DT too small to advance s any further
      s_ = next;
    }
    return s_;
  }

  const HistoryArray& X_;
  const HistoryArray& Y_;
  const int32_t count_;
  const float DT_, half_;
  float s_ = 0.0f;          // last snapped time
  int32_t next_ = 1;        // first point not yet part of a run
  bool pending_ = false;    // point next_ is snapped already, to pendingTime_
  float pendingTime_ = 0.0f;
  float previous_ = 0.0f;   // time of the last point returned
};

}  // namespace

void PrintLinePrinterPlot(Listing& L, int32_t n, const HistoryArray& X, const HistoryArray& Y,
                          std::string_view timeTitle, std::string_view valueTitle, float XMIN,
                          float XMAX, float YMIN, float YMAX, float requestedInterval,
                          int32_t NL) {
  int32_t count = std::clamp<int32_t>(n, 0, kPointCapacity);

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
  // snapping would never advance).
  if (!(DT > 0.0f) || !std::isfinite(DT)) count = 0;
  const float half = DT / 2.0f;

  // The first point at or after XMIN.
  PlotPoints points(X, Y, count, DT);
  float px = 0.0f, py = 0.0f;
  bool point = points.Next(px, py);
  while (point && px < XMIN) point = points.Next(px, py);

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
    if (point && std::fabs(px - t) < half) {
      if (yrange != 0.0f) {
        float q = 100.0f * (py - YMIN);
        q = q / yrange;
        q = q + 1.5f;
        if (q >= 1.0f) {
          const int32_t p = q >= static_cast<float>(kCells) ? kCells : static_cast<int32_t>(q);
          cells[p - 1] = '*';
        }
      }
      point = points.Next(px, py);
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
