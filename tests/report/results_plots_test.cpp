// The SVG plots of the results page: axis ticks, the series left out when
// zero, the drawing of one plot and the page around the plots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/results_plots.h"

namespace quarling {
namespace {

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One call of NiceTicks, its four arguments first and then what the axis must look like. `first`
// and `last` are the ends of the axis, not the outermost ticks: the time axis below ends at 1095
// while its last label is 1000.
struct TickCase {
  double lo, hi;
  bool include_zero, extend;
  double step, first, last;
  int decimals;
  std::vector<std::string> labels;
};

TEST(NiceTicks, StepsOfOneTwoTwoAndAHalfAndFive) {
  // With `extend` set, both ends move outwards to a multiple of the step. For 2776.9 .. 2849.1 and
  // a step of 20, that is 138 * 20 = 2760 and 143 * 20 = 2860. The constant 100 is first widened
  // to 95 .. 105, which a step of 2 then carries to 94 and 106.
  const TickCase cases[] = {
      {0.0, 473.0, true, true, 100.0, 0.0, 500.0, 0, {"0", "100", "200", "300", "400", "500"}},
      {0.0, 1.7, true, true, 0.5, 0.0, 2.0, 1, {"0.0", "0.5", "1.0", "1.5", "2.0"}},
      {2776.9, 2849.1, false, true, 20.0, 2760.0, 2860.0, 0,
       {"2760", "2780", "2800", "2820", "2840", "2860"}},
      {-0.0416, 0.0025, true, true, 0.01, -0.05, 0.01, 2,
       {"-0.05", "-0.04", "-0.03", "-0.02", "-0.01", "0.00", "0.01"}},
      {0.0, 11.0, true, true, 2.5, 0.0, 12.5, 1, {"0.0", "2.5", "5.0", "7.5", "10.0", "12.5"}},
      {0.0, 110.0, true, true, 25.0, 0.0, 125.0, 0, {"0", "25", "50", "75", "100", "125"}},
      {0.0, 0.011, true, true, 0.0025, 0.0, 0.0125, 4,
       {"0.0000", "0.0025", "0.0050", "0.0075", "0.0100", "0.0125"}},
      // Injection: negative values only, the axis reaches up to 0.
      {-612.0, -465.0, true, true, 200.0, -800.0, 0.0, 0, {"-800", "-600", "-400", "-200", "0"}},
      // The time axis ends at the last time, its ticks inside it.
      {0.0, 1095.0, true, false, 250.0, 0.0, 1095.0, 0, {"0", "250", "500", "750", "1000"}},
      // A constant away from zero: a band of 5 % on each side.
      {100.0, 100.0, false, true, 2.0, 94.0, 106.0, 0, {"94", "96", "98", "100", "102", "104", "106"}},
      // Zero everywhere.
      {0.0, 0.0, true, true, 0.2, 0.0, 1.0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
  };
  for (const TickCase& c : cases) {
    const AxisTicks t = NiceTicks(c.lo, c.hi, c.include_zero, c.extend);
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    EXPECT_DOUBLE_EQ(t.step, c.step);
    // The ends get an absolute tolerance because a multiple of a step such as 0.01 has no exact
    // binary form, and an end may be 0, where a relative comparison allows almost nothing.
    EXPECT_NEAR(t.lo, c.first, 1e-12);
    EXPECT_NEAR(t.hi, c.last, 1e-12);
    EXPECT_EQ(t.decimals, c.decimals);
    std::vector<std::string> labels;
    // Labels are made with the decimals that NiceTicks returned, so the comparison covers the tick
    // values and the number of digits together, including a zero tick that must not print as
    // "-0.00".
    for (double v : t.values) labels.push_back(TickLabel(v, t.decimals));
    EXPECT_EQ(labels, c.labels);
  }
}

TEST(NiceTicks, ValuesThatAreNotFiniteGiveAnAxisFromZeroToOne) {
  const AxisTicks t = NiceTicks(NAN, INFINITY, true);
  EXPECT_EQ(t.lo, 0.0);
  EXPECT_EQ(t.hi, 1.0);
}

TEST(TickLabel, ANegativeValueRoundedToZeroPrintsWithoutItsSign) {
  // Plain printf formatting would give "-0.00" here, as the sign survives the rounding. The third
  // check shows that a value which stays non-zero keeps its sign.
  EXPECT_EQ(TickLabel(-0.0001, 2), "0.00");
  EXPECT_EQ(TickLabel(-0.0, 0), "0");
  EXPECT_EQ(TickLabel(-0.25, 2), "-0.25");
}

PlotSeries Series(const char* label, std::vector<double> y, int axis = 0) {
  PlotSeries s;
  s.label = label;
  s.axis = axis;
  // Times are 10, 20, 30 and so on, one for each value, so a series of three ends at 30 days. The
  // loop needs y.size() and therefore has to run before y is moved from.
  for (size_t n = 0; n < y.size(); ++n) s.x.push_back(10.0 * static_cast<double>(n + 1));
  s.y = std::move(y);
  return s;
}

TEST(DropZeroSeries, QuantitiesThatStayZeroAreLeftOut) {
  Plot p;
  p.y_title[0] = "Left (STB/D)";
  p.y_title[1] = "Right (MCF/D)";
  p.series = {Series("zero", {0, 0, 0}), Series("oil", {0, 5, 7}), Series("gas", {0, 0, 0}, 1)};
  // The plot is changed in place. The result tells whether a series is left to draw, so a caller
  // has to test it before rendering.
  ASSERT_TRUE(DropZeroSeries(p));
  ASSERT_EQ(p.series.size(), 1u);
  EXPECT_EQ(p.series[0].label, "oil");
  EXPECT_EQ(p.y_title[0], "Left (STB/D)");

  // Only a right-axis quantity is left: it moves to the left axis with its title.
  Plot q;
  q.y_title[0] = "Left (STB/D)";
  q.y_title[1] = "Right (MCF/D)";
  // One value other than zero is enough to keep a series, and a negative one counts as well.
  q.series = {Series("water", {0, 0}), Series("gas", {1, -2}, 1)};
  ASSERT_TRUE(DropZeroSeries(q));
  ASSERT_EQ(q.series.size(), 1u);
  EXPECT_EQ(q.series[0].axis, 0);
  EXPECT_EQ(q.y_title[0], "Right (MCF/D)");
  EXPECT_EQ(q.y_title[1], "");
  // The legend adds "right axis" to series with axis 1, so the moved series must have lost that
  // mark.
  EXPECT_EQ(RenderPlotSvg(q, "q").find("right axis"), std::string::npos);

  Plot none;
  // -0.0 compares equal to 0.0, so a series of signed zeros is dropped as well.
  none.series = {Series("a", {0, 0}), Series("b", {0.0, -0.0}, 1)};
  EXPECT_FALSE(DropZeroSeries(none));
}

// The y attribute of the tick label `label` drawn with text-anchor `anchor`.
double LabelY(const std::string& svg, const std::string& anchor, const std::string& label) {
  // The tail begins with the quote that closes the y attribute, so its position is also the end of
  // the number. This relies on y standing directly before text-anchor. Left value labels are
  // anchored "end", right ones "start" and time labels "middle", which tells equal numbers on
  // different axes apart.
  const std::string tail = "\" text-anchor=\"" + anchor + "\">" + label + "</text>";
  const size_t end = svg.find(tail);
  // A label that was not drawn gives -1, which the callers' checks for a value above 0 turn into a
  // failure.
  if (end == std::string::npos) return -1.0;
  const size_t y = svg.rfind("y=\"", end);
  return std::stod(svg.substr(y + 3, end - y - 3));
}

TEST(RenderPlotSvg, TitleAxesTicksUnitsLegendAndOneLinePerSeries) {
  Plot p;
  p.title = "Field <rates> & more";
  p.y_title[0] = "Oil and water rate (STB/D)";
  p.y_title[1] = "Gas rate (MCF/D)";
  p.series = {Series("Oil (STB/D)", {400, 380, 350}), Series("Gas (MCF/D)", {300, 320, 330}, 1)};
  const std::string svg = RenderPlotSvg(p, "plot-7");
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(svg.rfind("<svg class=\"plot\" id=\"plot-7\"", 0), 0u);
  EXPECT_NE(svg.find(">Field &lt;rates&gt; &amp; more</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title id=\"plot-7-title\">Field &lt;rates&gt; &amp; more</title>"),
            std::string::npos);
  EXPECT_EQ(Count(svg, "class=\"axis\""), 3);  // time, left and right value axes
  EXPECT_NE(svg.find(">Time (days)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Oil and water rate (STB/D)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Gas rate (MCF/D)</text>"), std::string::npos);
  EXPECT_EQ(Count(svg, "<polyline class=\"series\""), 2);
  EXPECT_EQ(Count(svg, "class=\"legend-label\""), 2);
  // The remark goes inside the parentheses of the unit, so the text differs from the label given
  // to the series.
  EXPECT_NE(svg.find(">Gas (MCF/D, right axis)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Oil (STB/D)</text>"), std::string::npos);
  // Time ticks 0 .. 30 in steps of 10 (the last time is 30), value ticks on both sides.
  EXPECT_GT(LabelY(svg, "middle", "30"), 0.0);
  EXPECT_GT(LabelY(svg, "end", "400"), 0.0);
  EXPECT_GT(LabelY(svg, "start", "300"), 0.0);
  EXPECT_EQ(Count(svg, "<circle"), 0);
  // Three points per line.
  const size_t points = svg.find("points=\"");
  // The list starts 8 characters after the match, the length of points=", and ends at the next
  // quote. Each point is written as x,y, so the commas count the points.
  const std::string list = svg.substr(points + 8, svg.find('"', points + 8) - points - 8);
  EXPECT_EQ(Count(list, ","), 3);
}

TEST(RenderPlotSvg, TheZerosOfTwoValueAxesLieOnOneLine) {
  Plot p;
  p.y_title[0] = "Oil and water (MSTB)";
  p.y_title[1] = "Gas (MMCF)";
  // The left data need three steps of 250 below zero, the right data four steps of 100 above it.
  // Both axes therefore get 3 + 4 intervals: -750 .. 1000 on the left and -300 .. 400 on the
  // right, wider than either set of data needs alone.
  p.series = {Series("Oil", {100, 300, 500}), Series("Water injected", {-200, -500, -750}),
              Series("Gas", {50, 200, 400}, 1)};
  const std::string svg = RenderPlotSvg(p, "p");
  const double left_zero = LabelY(svg, "end", "0");
  const double right_zero = LabelY(svg, "start", "0");
  // Without this check two missing labels, both reported as -1, would pass as lying on one line.
  ASSERT_GT(left_zero, 0.0);
  EXPECT_DOUBLE_EQ(left_zero, right_zero);
  EXPECT_NE(svg.find("class=\"zero-line\""), std::string::npos);
  // The same number of intervals on both sides: the lowest labels line up too.
  EXPECT_DOUBLE_EQ(LabelY(svg, "end", "-750"), LabelY(svg, "start", "-300"));
  EXPECT_DOUBLE_EQ(LabelY(svg, "end", "1000"), LabelY(svg, "start", "400"));
}

TEST(RenderPlotSvg, ASinglePointIsDrawnAsADot) {
  Plot p;
  p.include_zero = false;
  p.series = {Series("Average pressure (psia)", {2800.0})};
  const std::string svg = RenderPlotSvg(p, "p");
  // A polyline with a single point has no length and would show nothing, hence the dot.
  EXPECT_EQ(Count(svg, "<circle class=\"series-point\""), 1);
  EXPECT_EQ(Count(svg, "class=\"axis\""), 2);
}

TEST(RenderPlotsPage, SelfContainedWithSectionsAndNoScript) {
  Plot a;
  a.section = "Field";
  a.title = "One";
  a.series = {Series("x", {1, 2})};
  Plot b = a;
  b.title = "Two";
  Plot c = a;
  c.section = "Wells";
  c.title = "Three";
  // Neighbouring plots of one section share a heading, while the numbers in the ids run on through
  // all sections: the only plot under Wells is plot-3.
  const std::string page = RenderPlotsPage("QUARLING results: A & B", "2 steps.", {a, b, c});
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<h1>QUARLING results: A &amp; B</h1>"), std::string::npos);
  EXPECT_EQ(Count(page, "<h2>Field</h2>"), 1);
  EXPECT_EQ(Count(page, "<h2>Wells</h2>"), 1);
  EXPECT_EQ(Count(page, "<svg class=\"plot\""), 3);
  EXPECT_NE(page.find("id=\"plot-3\""), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // This also rules out an SVG namespace address, which SVG placed directly in an HTML page does
  // not need.
  EXPECT_EQ(page.find("http"), std::string::npos);  // nothing fetched
  EXPECT_EQ(page.find("class=\"empty\""), std::string::npos);

  const std::string empty = RenderPlotsPage("QUARLING results", "0 steps.", {});
  EXPECT_NE(empty.find("class=\"empty\""), std::string::npos);
  EXPECT_EQ(Count(empty, "<svg"), 0);
}

}  // namespace
}  // namespace quarling
