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

// Time per line and the lines of a plot.
struct PlotLayout {
  float DT = 0.0f;
  int64_t nlr = 0;  // NLR: the intervals raised to a multiple of 10, plus 1
};

// A requested interval is kept when it needs no more lines than asked for;
// the number of intervals then follows from it.
PlotLayout LayOutPlot(const LinePlot& plot) {
  const float range = plot.XMAX - plot.XMIN;
  int64_t intervals = plot.NL;
  PlotLayout layout;
  bool fromCount = true;
  if (plot.requestedInterval != 0.0f) {
    float q = range / plot.requestedInterval;
    q = q + 0.5f;
    if (std::isfinite(q)) {
      const double m = std::trunc(static_cast<double>(q));
      if (m <= static_cast<double>(plot.NL)) {
        intervals = static_cast<int64_t>(std::max(m, static_cast<double>(INT32_MIN)));
        layout.DT = plot.requestedInterval;
        fromCount = false;
      }
    }
  }
  if (fromCount) layout.DT = plot.NL != 0 ? range / static_cast<float>(plot.NL) : 0.0f;

  // Lines: the intervals raised to the next multiple of 10, plus one.
  const int64_t rest = intervals % kLinesPerScale;
  if (rest > 0) intervals += kLinesPerScale - rest;
  if (rest < 0) intervals -= rest;
  layout.nlr = intervals + 1;
  return layout;
}

// Heading, value labels and the upper ruler.
void PrintPlotHeading(Listing& L, const LinePlot& plot) {
  L.text("1").end();
  L.sp(30).text("FIELDWIDE PERFORMANCE RESULTS: ").chars(plot.valueTitle, 25).end();
  const float yrange = plot.YMAX - plot.YMIN;
  L.text("0").sp(2);
  for (int32_t j = 0; j < kLabelIntervals; ++j) {
    float step = static_cast<float>(j) * yrange;
    step = step / static_cast<float>(kLabelIntervals);
    L.fix(plot.YMIN + step, 20, 2);
  }
  L.fix(plot.YMAX, 20, 2).nl().end();
  PrintRuler(L);
}

// The lines L = 1..NLR + 1 of a plot, printed in order as the binned points
// arrive: line L stands for time XMIN + (L - 1) DT. Each point waits for the
// first line within DT/2 of its time; a point behind the current line is
// never drawn, and neither is any point after it.
class PlotLines {
 public:
  PlotLines(Listing& L, const LinePlot& plot, const PlotLayout& layout)
      : L_(L),
        plot_(plot),
        DT_(layout.DT),
        half_(layout.DT / 2.0f),
        last_(layout.nlr + 1),
        middle_(layout.nlr / 2 - 1),
        labelStep_(static_cast<float>(kLinesPerScale) * layout.DT),
        label_(plot.XMIN),
        row_(cells_, kCells) {}

  // Draws a binned point; false once no further point can be drawn.
  bool Draw(float px, float py) {
    // The first point drawn is the first at or after XMIN.
    if (!started_ && px < plot_.XMIN) return true;
    started_ = true;
    for (; line_ <= last_; ++line_) {
      float t = static_cast<float>(line_ - 1) * DT_;
      t = plot_.XMIN + t;
      if (std::fabs(px - t) < half_) {
        PrintLine(PlotCell(py, plot_.YMIN, plot_.YMAX));
        ++line_;
        return true;
      }
      PrintLine(0);
    }
    return false;
  }

  // The lines after the last point drawn, and the lower ruler.
  void Finish() {
    for (; line_ <= last_; ++line_) PrintLine(0);
    PrintRuler(L_);
  }

 private:
  // Line line_ with "*" in cell p (none when 0): a scale line with its time
  // label every tenth line from the first, the time title on the middle line.
  void PrintLine(int32_t p) {
    std::fill(cells_, cells_ + kCells, ' ');
    if (p > 0) cells_[p - 1] = '*';
    ++c_;
    if (line_ == middle_) {
      if (c_ == kLinesPerScale) {
        L_.sp(6).chars(plot_.timeTitle, 10).text("   +").text(row_).text("+").end();
        label_ = label_ + labelStep_;
        c_ = 0;
      } else {
        L_.sp(6).chars(plot_.timeTitle, 10).text("   I").text(row_).text("I").end();
      }
    } else if (c_ >= kLinesPerScale) {
      L_.sp(10).fix(label_, 8, 1).text(" +").text(row_).text("+").end();
      label_ = label_ + labelStep_;
      c_ = 0;
    } else {
      L_.sp(19).text("I").text(row_).text("I").end();
    }
  }

  Listing& L_;
  const LinePlot& plot_;
  const float DT_, half_;
  const int64_t last_, middle_;
  const float labelStep_;
  float label_;
  int64_t line_ = 1;
  int32_t c_ = kLinesPerScale;  // lines since the last scale line
  bool started_ = false;
  char cells_[kCells + 1] = {};
  const std::string_view row_;
};

}  // namespace

int32_t PlotCell(float y, float YMIN, float YMAX) {
  const float yrange = YMAX - YMIN;
  if (yrange == 0.0f) return 0;
  float q = 100.0f * (y - YMIN);
  q = q / yrange;
  q = q + 1.5f;
  if (!(q >= 1.0f)) return 0;
  return q >= static_cast<float>(kCells) ? kCells : static_cast<int32_t>(q);
}

void PrintLinePrinterPlot(Listing& L, const LinePlot& plot) {
  const PlotLayout layout = LayOutPlot(plot);
  // Without a positive time per line no point has a line to fall on (and the
  // snapping would never advance).
  int32_t count = std::clamp<int32_t>(plot.n, 0, kPointCapacity);
  if (!(layout.DT > 0.0f) || !std::isfinite(layout.DT)) count = 0;

  PrintPlotHeading(L, plot);
  PlotLines lines(L, plot, layout);
  BinPlotPoints(plot.X, plot.Y, count, layout.DT,
                [&](float time, float value) { return lines.Draw(time, value); });
  lines.Finish();
}

}  // namespace quarling
