/*
 * Turns plots of time series into SVG markup and gathers them in one HTML page, all built as
 * strings in memory. The page builder calls the single-plot renderer for each plot; that fits the
 * axes to the finite data first, then has the drawing helpers append heading, legend, grid, axes
 * and lines to one string. The helpers take their positions from the same fitted frame, so their
 * parts line up. The renderers do not drop all-zero series themselves: a caller that wants them
 * left out must apply DropZeroSeries to the plot beforehand.
 */
#include "report/results_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quarling {

namespace {

// Page geometry of one plot, in SVG user units (pixels).
constexpr double kWidth = 760.0;
constexpr double kHeight = 400.0;
// The margins leave a plot area 278 high and 646 wide with one value axis (760 - 86 - 28), or 588
// wide when a second axis needs room on the right for its labels.
constexpr double kMarginLeft = 86.0;
constexpr double kMarginRightWithAxis = 86.0;
constexpr double kMarginRight = 28.0;
// The top margin has to hold the title at y 22 and the legend row at y 42 to 46.
constexpr double kMarginTop = 66.0;
constexpr double kMarginBottom = 56.0;
constexpr double kTickLength = 5.0;
constexpr double kLegendCharWidth = 7.0;  // approximate width of a 12 px character

// An empty series counts as zero. A NaN differs from 0.0, so a series holding one is kept.
bool SeriesIsZero(const PlotSeries& s) {
  for (double v : s.y) {
    if (v != 0.0) return false;
  }
  return true;
}

// Smallest and largest finite value of the series on one axis (or of the
// times when `times` is set); false when there is none.
bool FiniteRange(const Plot& plot, int axis, bool times, double& lo, double& hi) {
  // `lo` and `hi` are written only once a finite value turns up; on false they keep what the
  // caller put in.
  bool any = false;
  for (const PlotSeries& s : plot.series) {
    if (!times && s.axis != axis) continue;
    const std::vector<double>& values = times ? s.x : s.y;
    for (double v : values) {
      if (!std::isfinite(v)) continue;
      if (!any) {
        lo = hi = v;
        any = true;
      } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
  return any;
}

// "Gas (MCF/D)" on the right-hand axis of a plot with two axes reads
// "Gas (MCF/D, right axis)".
std::string LegendLabel(const PlotSeries& s, bool two_axes) {
  if (!two_axes || s.axis != 1) return s.label;
  if (!s.label.empty() && s.label.back() == ')') {
    return s.label.substr(0, s.label.size() - 1) + ", right axis)";
  }
  return s.label + " (right axis)";
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

void Line(std::string& out, const char* cls, double x1, double y1, double x2, double y2,
          const char* stroke, double width = 1.0) {
  out += "<line class=\"" + std::string(cls) + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) +
         "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\" stroke=\"" + stroke +
         "\" stroke-width=\"" + Num(width) + "\"/>\n";
}

// Only `text` is escaped. `extra` goes into the tag as it stands, so it must begin with a space
// and hold complete attributes.
void Text(std::string& out, const char* cls, double x, double y, const char* anchor,
          std::string_view text, const char* extra = "") {
  out += "<text class=\"" + std::string(cls) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
         "\" text-anchor=\"" + anchor + "\"" + extra + ">" + EscapeHtml(text) + "</text>\n";
}

}  // namespace

bool DropZeroSeries(Plot& plot) {
  std::vector<PlotSeries> kept;
  for (PlotSeries& s : plot.series) {
    if (!SeriesIsZero(s)) kept.push_back(std::move(s));
  }
  plot.series = std::move(kept);
  // When only right-axis series remain they move to the left together with their axis title.
  // Otherwise the plot would show a left axis without data, titled for a quantity that is gone.
  const bool left = std::any_of(plot.series.begin(), plot.series.end(),
                                [](const PlotSeries& s) { return s.axis == 0; });
  if (!left) {
    for (PlotSeries& s : plot.series) s.axis = 0;
    plot.y_title[0] = plot.y_title[1];
    plot.y_title[1].clear();
  }
  return !plot.series.empty();
}

AxisTicks NiceTicks(double lo, double hi, bool include_zero, bool extend, int target) {
  // Non-finite bounds fall back to a constant 0 and reversed bounds are swapped, so the steps
  // below start from lo <= hi.
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0.0;
  if (lo > hi) std::swap(lo, hi);
  if (include_zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  if (hi == lo) {
    // A constant: a small band around it (or 0 to 1 for a constant 0).
    const double half = lo == 0.0 ? 0.5 : std::fabs(lo) * 0.05;
    // With include_zero the only constant that gets here is 0, since any other range was stretched
    // to reach 0 above; it becomes 0 to 1. Without it a constant 200 becomes 190 to 210. Either
    // way hi ends above lo, which the logarithm below and the divisions in PlotFrame need.
    lo = lo == 0.0 && include_zero ? 0.0 : lo - half;
    hi = hi == 0.0 && include_zero ? 1.0 : hi + half;
  }
  if (target < 1) target = 1;
  // For 0 to 730 with five intervals, raw is 146, magnitude 100, f 1.46 and nice 2, so the step is
  // 200. Extended, the axis ends at 800; not extended, it ends at 730 and its last tick is 600.
  const double raw = (hi - lo) / target;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / magnitude;
  // f is rounded up to the next allowed factor, so no more than about `target` steps fit between
  // lo and hi; extending to outer ticks can add to that.
  const double nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 2.5 ? 2.5 : f <= 5.0 ? 5.0 : 10.0;
  AxisTicks t;
  t.step = nice * magnitude;
  // A value that lies on a tick within rounding stays on it.
  const double eps = 1.0e-9;
  // first and last are tick numbers, counted in steps from 0. The allowance absorbs division
  // error: 0.3 / 0.1 comes out just below 3, and a bare floor would lose the tick at 0.3.
  const double first = extend ? std::floor(lo / t.step + eps) : std::ceil(lo / t.step - eps);
  const double last = extend ? std::ceil(hi / t.step - eps) : std::floor(hi / t.step + eps);
  t.lo = extend ? first * t.step : lo;
  t.hi = extend ? last * t.step : hi;
  const int count = static_cast<int>(std::lround(last - first));
  for (int n = 0; n <= count; ++n) {
    // Each tick is computed from its number rather than by adding the step repeatedly, so rounding
    // errors do not build up along the axis.
    double v = (first + n) * t.step;
    if (std::fabs(v) < t.step * 1.0e-9) v = 0.0;
    t.values.push_back(v);
  }
  // The step's power of ten sets the decimals: 0.05 needs 2, 200 needs 0. The allowance keeps a
  // logarithm a hair below a whole number from adding a decimal.
  int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(t.step) + eps)));
  const double scaled = t.step * std::pow(10.0, decimals);
  // A step of 0.25 has 1 decimal so far, but 0.25 * 10 = 2.5 is not whole, so it gets a second; 25
  // is whole and stays at 0.
  if (std::fabs(scaled - std::round(scaled)) > 1.0e-6) ++decimals;  // steps of 2.5
  t.decimals = decimals;
  return t;
}

std::string TickLabel(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  // A small negative value rounded to zero prints without its sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// Each input character is replaced once, so the ampersand of an inserted entity is not escaped
// again. Both kinds of quote are covered because the result also goes into attribute values.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

namespace {

// The plot area, its axes' ticks and the mapping of times and values to it.
struct PlotFrame {
  bool right_axis = false;
  // ml is the left edge of the plot area, pw and ph its width and height; top, bottom and right
  // are its other edges in page units.
  double ml = 0.0, pw = 0.0, ph = 0.0, top = 0.0, bottom = 0.0, right = 0.0;
  AxisTicks tx;
  AxisTicks ty[2];

  // The division relies on NiceTicks having returned hi above lo.
  double X(double t) const { return ml + (t - tx.lo) / (tx.hi - tx.lo) * pw; }
  // SVG y grows downwards, so a larger value is taken further off the bottom edge.
  double Y(int axis, double v) const {
    return bottom - (v - ty[axis].lo) / (ty[axis].hi - ty[axis].lo) * ph;
  }
};

// Both value axes hold 0: give them the same number of intervals below and
// above it, so that their zeros and their grid lines coincide.
void AlignZeros(AxisTicks (&ty)[2]) {
  int below = 0, above = 0;
  for (const AxisTicks& t : ty) {
    // The value axes were built with extended ticks, so lo and hi are whole multiples of the step
    // and these quotients are interval counts. Left 0 to 800 by 200 and right -50 to 100 by 50
    // give below 1 and above 4; the axes become -200 to 800 and -50 to 200.
    below = std::max(below, static_cast<int>(std::lround(-t.lo / t.step)));
    above = std::max(above, static_cast<int>(std::lround(t.hi / t.step)));
  }
  for (AxisTicks& t : ty) {
    t.lo = -below * t.step;
    t.hi = above * t.step;
    t.values.clear();
    for (int n = -below; n <= above; ++n) t.values.push_back(n == 0 ? 0.0 : n * t.step);
  }
}

PlotFrame PlotFrameOf(const Plot& plot) {
  PlotFrame f;
  f.right_axis = std::any_of(plot.series.begin(), plot.series.end(),
                             [](const PlotSeries& s) { return s.axis == 1; });
  f.ml = kMarginLeft;
  const double mr = f.right_axis ? kMarginRightWithAxis : kMarginRight;
  f.pw = kWidth - f.ml - mr;
  f.ph = kHeight - kMarginTop - kMarginBottom;
  f.top = kMarginTop;
  f.bottom = kMarginTop + f.ph;
  f.right = f.ml + f.pw;

  double tlo = 0.0, thi = 0.0;
  if (!FiniteRange(plot, 0, true, tlo, thi)) tlo = thi = 0.0;
  // The time axis runs from 0 to the last time, with the ticks inside it.
  f.tx = NiceTicks(0.0, thi, true, /*extend=*/false);
  for (int axis = 0; axis < 2; ++axis) {
    double lo = 0.0, hi = 0.0;
    if (!FiniteRange(plot, axis, false, lo, hi)) lo = hi = 0.0;
    // An axis without finite values is laid out as a constant 0. The right axis gets ticks even
    // when no series uses it; they are then not drawn.
    f.ty[axis] = NiceTicks(lo, hi, plot.include_zero);
  }
  // Alignment needs 0 inside both ranges, which include_zero ensures.
  if (f.right_axis && plot.include_zero) AlignZeros(f.ty);
  return f;
}

// The svg element's opening, the title and the background.
void DrawHeading(std::string& out, const Plot& plot, const std::string& sid) {
  // `sid` must arrive escaped, as RenderPlotSvg passes it. The title element's id is built from it
  // so that aria-labelledby finds the title of this plot.
  out += "<svg class=\"plot\" id=\"" + sid + "\" width=\"" + Num(kWidth) + "\" height=\"" +
         Num(kHeight) + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) +
         "\" role=\"img\" aria-labelledby=\"" + sid + "-title\" font-family=\"sans-serif\"" +
         " font-size=\"12\">\n";
  out += "<title id=\"" + sid + "-title\">" + EscapeHtml(plot.title) + "</title>\n";
  out += "<rect x=\"0\" y=\"0\" width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight) +
         "\" fill=\"#ffffff\"/>\n";
  Text(out, "plot-title", kWidth / 2.0, 22.0, "middle", plot.title,
       " font-size=\"16\" font-weight=\"bold\"");
}

// Legend: a sample of each line and its label, in one row under the title;
// a quantity on the right-hand axis says so.
void DrawLegend(std::string& out, const Plot& plot, const PlotFrame& f) {
  double lx = f.ml;
  for (const PlotSeries& s : plot.series) {
    const std::string label = LegendLabel(s, f.right_axis);
    out += "<line class=\"legend-line\" x1=\"" + Num(lx) + "\" y1=\"42.00\" x2=\"" + Num(lx + 24.0) +
           "\" y2=\"42.00\" stroke=\"" + s.color + "\" stroke-width=\"2.50\"" +
           (s.dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>\n";
    Text(out, "legend-label", lx + 30.0, 46.0, "start", label);
    // The next entry starts after the 24-unit sample, a gap of 6, the estimated label width and a
    // gap of 22: an 11-character label advances by 30 + 77 + 22 = 129.
    lx += 30.0 + kLegendCharWidth * static_cast<double>(label.size()) + 22.0;
  }
}

// Grid lines at the left axis ticks and at the time ticks, and the zero line
// when a value axis spans both signs.
void DrawGrid(std::string& out, const PlotFrame& f) {
  // Horizontal grid lines come from the left axis alone; the right axis ticks meet them once
  // AlignZeros has run.
  for (double v : f.ty[0].values) Line(out, "grid", f.ml, f.Y(0, v), f.right, f.Y(0, v), "#e4e4e4");
  for (double t : f.tx.values) Line(out, "grid", f.X(t), f.top, f.X(t), f.bottom, "#e4e4e4");
  for (int axis = 0; axis < (f.right_axis ? 2 : 1); ++axis) {
    if (f.ty[axis].lo < 0.0 && f.ty[axis].hi > 0.0) {
      Line(out, "zero-line", f.ml, f.Y(axis, 0.0), f.right, f.Y(axis, 0.0), "#9e9e9e");
    }
  }
}

// Axes, ticks and tick labels, then the axis titles.
void DrawAxes(std::string& out, const Plot& plot, const PlotFrame& f) {
  Line(out, "axis", f.ml, f.bottom, f.right, f.bottom, "#000000");
  Line(out, "axis", f.ml, f.top, f.ml, f.bottom, "#000000");
  if (f.right_axis) Line(out, "axis", f.right, f.top, f.right, f.bottom, "#000000");
  for (double t : f.tx.values) {
    Line(out, "tick", f.X(t), f.bottom, f.X(t), f.bottom + kTickLength, "#000000");
    Text(out, "tick-label", f.X(t), f.bottom + kTickLength + 14.0, "middle",
         TickLabel(t, f.tx.decimals));
  }
  for (double v : f.ty[0].values) {
    Line(out, "tick", f.ml - kTickLength, f.Y(0, v), f.ml, f.Y(0, v), "#000000");
    Text(out, "tick-label", f.ml - kTickLength - 3.0, f.Y(0, v) + 4.0, "end",
         TickLabel(v, f.ty[0].decimals));
  }
  if (f.right_axis) {
    for (double v : f.ty[1].values) {
      Line(out, "tick", f.right, f.Y(1, v), f.right + kTickLength, f.Y(1, v), "#000000");
      Text(out, "tick-label", f.right + kTickLength + 3.0, f.Y(1, v) + 4.0, "start",
           TickLabel(v, f.ty[1].decimals));
    }
  }

  Text(out, "axis-title", f.ml + f.pw / 2.0, kHeight - 12.0, "middle", plot.x_title);
  const double mid = f.top + f.ph / 2.0;
  // The title is turned about its own anchor point, so it stays centred on the axis. The temporary
  // string lives until the call returns, long enough for Text to copy it.
  Text(out, "axis-title", 18.0, mid, "middle", plot.y_title[0],
       (" transform=\"rotate(-90 18.00 " + Num(mid) + ")\"").c_str());
  if (f.right_axis) {
    const double xr = kWidth - 14.0;
    Text(out, "axis-title", xr, mid, "middle", plot.y_title[1],
         (" transform=\"rotate(90 " + Num(xr) + " " + Num(mid) + ")\"").c_str());
  }
}

// One series as a polyline of its finite points; a single point draws no
// line, so a dot shows it.
void DrawSeries(std::string& out, const PlotSeries& s, const PlotFrame& f) {
  std::string points;
  int count = 0;
  double px = 0.0, py = 0.0;
  // Surplus entries of the longer vector are ignored.
  const size_t n = std::min(s.x.size(), s.y.size());
  for (size_t k = 0; k < n; ++k) {
    // A skipped point leaves no gap: the line joins its finite neighbours directly.
    if (!std::isfinite(s.x[k]) || !std::isfinite(s.y[k])) continue;
    px = f.X(s.x[k]);
    py = f.Y(s.axis, s.y[k]);
    if (count > 0) points += ' ';
    points += Num(px) + "," + Num(py);
    ++count;
  }
  const std::string dash = s.dashed ? " stroke-dasharray=\"6 4\"" : "";
  out += "<polyline class=\"series\" data-label=\"" + EscapeHtml(s.label) + "\" points=\"" +
         points + "\" fill=\"none\" stroke=\"" + s.color +
         "\" stroke-width=\"2.00\" stroke-linejoin=\"round\"" + dash + "/>\n";
  if (count == 1) {
    out += "<circle class=\"series-point\" cx=\"" + Num(px) + "\" cy=\"" + Num(py) +
           "\" r=\"3.00\" fill=\"" + s.color + "\"/>\n";
  }
}

}  // namespace

std::string RenderPlotSvg(const Plot& plot, std::string_view id) {
  // The frame is computed once for all the parts below. Their order is the painting order, so the
  // data lines lie on top of grid and axes.
  const PlotFrame frame = PlotFrameOf(plot);
  std::string out;
  DrawHeading(out, plot, EscapeHtml(id));
  DrawLegend(out, plot, frame);
  DrawGrid(out, frame);
  DrawAxes(out, plot, frame);
  for (const PlotSeries& s : plot.series) DrawSeries(out, s, frame);
  out += "</svg>\n";
  return out;
}

std::string RenderPlotsPage(std::string_view heading, std::string_view note,
                            const std::vector<Plot>& plots) {
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<title>" + EscapeHtml(heading) + "</title>\n";
  out += "<style>\nbody { font-family: sans-serif; margin: 24px; color: #212121; }\n"
         "h1 { font-size: 20px; } h2 { font-size: 17px; margin-top: 28px; }\n"
         "figure { margin: 0 0 20px 0; }\nsvg.plot { border: 1px solid #d0d0d0; }\n</style>\n";
  out += "</head>\n<body>\n<h1>" + EscapeHtml(heading) + "</h1>\n";
  if (!note.empty()) out += "<p>" + EscapeHtml(note) + "</p>\n";
  if (plots.empty()) out += "<p class=\"empty\">Nothing to plot: no quantity differs from zero.</p>\n";
  std::string section;
  int number = 0;
  for (const Plot& plot : plots) {
    // The test on `number` gives the first plot a heading even if its section name is empty. Plots
    // of one section must be adjacent, since a section that returns later gets its heading again.
    if (number == 0 || plot.section != section) {
      section = plot.section;
      out += "<h2>" + EscapeHtml(section) + "</h2>\n";
    }
    ++number;
    // Numbering runs across sections, so the ids plot-1, plot-2 and so on are unique in the page.
    out += "<figure>\n" + RenderPlotSvg(plot, "plot-" + std::to_string(number)) + "</figure>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace quarling
