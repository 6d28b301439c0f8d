#pragma once
// The plot page of the results: SVG line plots against time laid out in one
// self-contained HTML page (inline SVG, no scripts, nothing fetched). Each
// plot has a title, a frame, axes with ticks and tick labels, axis titles with
// units, a legend, and one polyline per series; a plot may carry a second
// value axis on the right for a quantity in another unit.
#include <string>
#include <string_view>
#include <vector>

namespace quarling {

struct PlotSeries {
  std::string label;          // legend text, with the unit
  std::vector<double> x, y;   // time (days) and value, in step order
  int axis = 0;               // 0 left value axis, 1 right value axis
  const char* color = "#000000";
  bool dashed = false;
};

struct Plot {
  std::string section;        // page heading the plot belongs under
  std::string title;
  std::string x_title = "Time (days)";
  std::string y_title[2];     // left and right value axis titles, with units
  bool include_zero = true;   // value axes reach down (or up) to 0
  std::vector<PlotSeries> series;
};

// Leaves out the series whose values are all 0 (quantities that stay zero);
// a right-axis series becomes a left-axis one when no left series is left.
// False when no series remains (the plot is then left out).
bool DropZeroSeries(Plot& plot);

// Axis ticks: whole multiples of a step of 1, 2, 2.5 or 5 times a power of
// ten, giving about `target` intervals over [lo, hi], with the number of
// decimals the step needs. With `extend` the range widens to the ticks
// outside it; otherwise it stays [lo, hi] and holds the ticks inside it.
struct AxisTicks {
  double lo = 0.0, hi = 1.0, step = 1.0;
  int decimals = 0;
  std::vector<double> values;
};
AxisTicks NiceTicks(double lo, double hi, bool include_zero, bool extend = true,
                    int target = 5);
// A tick value with the tick's decimals ("-0" prints as "0").
std::string TickLabel(double value, int decimals);

// Text made safe for HTML and SVG content and attribute values.
std::string EscapeHtml(std::string_view text);

// One plot as an <svg class="plot"> element; `id` names it in the page.
std::string RenderPlotSvg(const Plot& plot, std::string_view id);
// The whole page: heading, a line under it, the plots under their section
// headings (or a note that there is nothing to plot).
std::string RenderPlotsPage(std::string_view heading, std::string_view note,
                            const std::vector<Plot>& plots);

}  // namespace quarling
