#pragma once
// Line-printer plots: one quantity against time on a page of the listing,
// time running down the page one line per time interval, the value across
// the 101 cells of columns 21 to 121 (YMIN in column 21, YMAX in column 121).
#include <cstdint>
#include <string_view>

#include "deck/listing.h"
#include "state/arrays.h"

namespace quarling {

// One plot: points 1..n of X (times, increasing) and Y (values), the titles,
// the time and value ranges, the time per line asked for (0: none) and the
// number of time intervals (lines) asked for.
struct LinePlot {
  int32_t n = 0;
  const HistoryArray& X;
  const HistoryArray& Y;
  std::string_view timeTitle;   // 10 characters, in the margin
  std::string_view valueTitle;  // 25 characters, in the heading
  float XMIN = 0.0f, XMAX = 0.0f;
  float YMIN = 0.0f, YMAX = 0.0f;
  float requestedInterval = 0.0f;
  int32_t NL = 0;
};

// Plots the points; n is limited to the capacity of the lists, which are read
// and not changed.
//
// DT, the time per line, is requestedInterval when that is not 0 and divides
// the range into no more than NL intervals (NL then becomes that count), and
// otherwise (XMAX - XMIN) / NL. NL is raised to a multiple of 10 and increased
// by 1 (NLR); NLR + 1 lines are printed, every tenth one from the first a
// scale line labelled with its time, the line NLR / 2 - 1 carrying the time
// title in the margin. The points are binned (BinPlotPoints); from the first
// binned point at or after XMIN on, each is drawn on the line of its time (the
// line whose time is within DT/2 of it) in cell PlotCell(value), as "*".
//
// A plot whose time per line is not a positive number (an empty or reversed
// time range, NL of 0 or less) or whose value range is empty prints its frame
// without points.
void PrintLinePrinterPlot(Listing& listing, const LinePlot& plot);

// The cell of a value: int(100 (y - YMIN) / (YMAX - YMIN) + 1.5), limited to
// 101; 0 (not drawn) when that is below 1 or the value range is empty.
int32_t PlotCell(float y, float YMIN, float YMAX);

// The snapping of the times of a plot's points, in order: each time to the
// nearest multiple of DT (DT > 0), halfway going up, searched upwards from the
// last multiple found. The snapped times of increasing times never decrease.
class PlotTimeSnap {
 public:
  explicit PlotTimeSnap(float DT) : DT_(DT), half_(DT / 2.0f) {}
  float operator()(float t) {
    while (t >= s_ + half_) {
      const float next = s_ + DT_;
      if (next == s_) break;  // DT too small to advance s any further
      s_ = next;
    }
    return s_;
  }

 private:
  const float DT_, half_;
  float s_ = 0.0f;  // last snapped time
};

// The point binning of a plot: the times of points 1..count of X snapped to
// multiples of DT (PlotTimeSnap); every run of points on one snapped time
// becomes one point, with the run's average value; points on time 0 are
// dropped. Calls visit(time, value) for each binned point in time order (the
// times strictly increasing) until visit returns false. Reads the lists only.
template <typename Visit>
void BinPlotPoints(const HistoryArray& X, const HistoryArray& Y, int32_t count, float DT,
                   Visit&& visit) {
  PlotTimeSnap snap(DT);
  float previous = 0.0f;  // time of the last binned point
  int32_t n = 1;
  float time = count >= 1 ? snap(X(1)) : 0.0f;
  while (n <= count) {
    // A run starts at point n, whose snapped time is `time`.
    float sum = Y(n);
    int32_t length = 1;
    float next = time;
    for (++n; n <= count; ++n) {
      next = snap(X(n));
      if (next != time) break;
      sum = sum + Y(n);
      ++length;
    }
    const float average = sum / static_cast<float>(length);
    if (time != previous) {
      previous = time;
      if (!visit(time, average)) return;
    }
    time = next;
  }
}

}  // namespace quarling
