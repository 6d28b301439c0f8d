#include "report/line_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "support/listing_capture.h"

namespace quarling {
namespace {

using testing::Blanks;
using testing::kEmpty;
using testing::ListingCapture;
using testing::Repeat;

using Lines = std::vector<std::string>;

const std::string kTitle = " OIL PROD RATE (STB/D)   ";
const std::string kRuler = Blanks(20) + Repeat("+---------", 10) + "+";

// The 101 plot cells with "*" in the given cell positions (1..101).
std::string Cells(std::initializer_list<int> stars = {}) {
  std::string cells(101, ' ');
  for (int p : stars) cells[p - 1] = '*';
  return cells;
}
std::string Plain(const std::string& cells) { return Blanks(19) + "I" + cells + "I"; }
std::string Scale(const std::string& label, const std::string& cells) {
  return Blanks(10) + label + " +" + cells + "+";
}
std::string TimeTitle(const std::string& cells) { return Blanks(6) + "TIME: DAYS   I" + cells + "I"; }

using Points = std::vector<std::pair<float, float>>;

// (time, value) points as entries 1..n of two step-history lists, which are
// the size of the step history: kept off the stack.
struct PointLists {
  std::unique_ptr<HistoryArray> x = std::make_unique<HistoryArray>();
  std::unique_ptr<HistoryArray> y = std::make_unique<HistoryArray>();
  int32_t n = 0;
  explicit PointLists(const Points& points) {
    for (const auto& [t, v] : points) {
      ++n;
      (*x)(n) = t;
      (*y)(n) = v;
    }
  }
};

struct Plot {
  Points points;
  float xmin = 0.0f, xmax = 500.0f, ymin = 0.0f, ymax = 1000.0f;
  float interval = 0.0f;
  int32_t nl = 50;

  Lines Print() const {
    const PointLists lists(points);
    const auto& x = lists.x;
    const auto& y = lists.y;
    const int32_t n = lists.n;
    const auto xcopy = std::make_unique<HistoryArray>(*x);
    const auto ycopy = std::make_unique<HistoryArray>(*y);
    ListingCapture c;
    PrintLinePrinterPlot(c.L, {.n = n,
                               .X = *x,
                               .Y = *y,
                               .timeTitle = "TIME: DAYS",
                               .valueTitle = kTitle,
                               .XMIN = xmin,
                               .XMAX = xmax,
                               .YMIN = ymin,
                               .YMAX = ymax,
                               .requestedInterval = interval,
                               .NL = nl});
    // The caller's lists are not changed.
    for (int32_t i = 1; i <= n; ++i) {
      EXPECT_EQ((*x)(i), (*xcopy)(i));
      EXPECT_EQ((*y)(i), (*ycopy)(i));
    }
    return c.Lines();
  }
};

// Plot line L (1-based) of a printed plot: after the heading, the labels,
// the empty line and the ruler.
const std::string& PlotLine(const Lines& lines, int l) { return lines.at(4 + l); }
int PlotLineCount(const Lines& lines) { return static_cast<int>(lines.size()) - 6; }

TEST(LinePrinterPlot, FiftyIntervalsOverFiveHundredDays) {
  Plot plot;
  const Lines lines = plot.Print();
  ASSERT_EQ(lines.size(), 58u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], Blanks(30) + "FIELDWIDE PERFORMANCE RESULTS: " + kTitle);
  EXPECT_EQ(lines[2], "0  " + Blanks(16) + "0.00" + Blanks(14) + "200.00" + Blanks(14) + "400.00" +
                          Blanks(14) + "600.00" + Blanks(14) + "800.00" + Blanks(13) + "1000.00");
  EXPECT_EQ(lines[3], kEmpty);
  EXPECT_EQ(lines[4], kRuler);
  EXPECT_EQ(lines[57], kRuler);
  ASSERT_EQ(PlotLineCount(lines), 52);
  const char* labels[] = {"     0.0", "   100.0", "   200.0", "   300.0", "   400.0", "   500.0"};
  for (int l = 1; l <= 52; ++l) {
    if ((l - 1) % 10 == 0) {
      EXPECT_EQ(PlotLine(lines, l), Scale(labels[(l - 1) / 10], Cells())) << l;
    } else if (l == 24) {
      EXPECT_EQ(PlotLine(lines, l), TimeTitle(Cells()));
    } else {
      EXPECT_EQ(PlotLine(lines, l), Plain(Cells())) << l;
    }
  }
}

TEST(LinePrinterPlot, PointsOnOneLineAreAveraged) {
  Plot plot;
  plot.points = {{16.0f, 100.0f}, {18.0f, 300.0f}};  // both snap to 20 days
  const Lines lines = plot.Print();
  ASSERT_EQ(PlotLineCount(lines), 52);
  // 200 of 1000: cell int(20 + 1.5) = 21 on the line of 20 days.
  EXPECT_EQ(PlotLine(lines, 3), Plain(Cells({21})));
  for (int l = 1; l <= 52; ++l) {
    if (l == 3) continue;
    EXPECT_EQ(PlotLine(lines, l).find('*'), std::string::npos) << l;
  }
}

// A time snaps to the nearest multiple of DT: 3 days to 0 (and is dropped
// with all points on time 0), 7 days to 10, 15 days (halfway) to 20.
TEST(LinePrinterPlot, SnappingToTheNearestLine) {
  Plot plot;
  plot.points = {{0.0f, 900.0f}, {3.0f, 800.0f}, {7.0f, 500.0f}, {15.0f, 250.0f}};
  const Lines lines = plot.Print();
  EXPECT_EQ(PlotLine(lines, 1), Scale("     0.0", Cells()));
  EXPECT_EQ(PlotLine(lines, 2), Plain(Cells({51})));
  EXPECT_EQ(PlotLine(lines, 3), Plain(Cells({26})));  // int(25 + 1.5)
}

TEST(LinePrinterPlot, ValueRangeSpansColumns21To121) {
  Plot plot;
  plot.points = {{10.0f, 0.0f},      {20.0f, 1000.0f}, {30.0f, -100.0f},
                 {40.0f, 2000.0f},   {50.0f, 4.9f},    {100.0f, 995.0f}};
  const Lines lines = plot.Print();
  EXPECT_EQ(PlotLine(lines, 2), Plain(Cells({1})));
  EXPECT_EQ(PlotLine(lines, 2)[20], '*');  // column 21
  EXPECT_EQ(PlotLine(lines, 3), Plain(Cells({101})));
  EXPECT_EQ(PlotLine(lines, 3)[120], '*');  // column 121
  EXPECT_EQ(PlotLine(lines, 4), Plain(Cells()));  // below YMIN: not drawn
  EXPECT_EQ(PlotLine(lines, 5), Plain(Cells({101})));  // above YMAX: limited to cell 101
  EXPECT_EQ(PlotLine(lines, 6), Plain(Cells({1})));    // int(0.49 + 1.5) = 1
  EXPECT_EQ(PlotLine(lines, 11), Scale("   100.0", Cells({101})));  // int(99.5 + 1.5) = 101
}

TEST(LinePrinterPlot, FortyFiveIntervalsLaidOutAsFifty) {
  Plot plot;
  plot.nl = 45;
  plot.points = {{500.0f, 1000.0f}};
  const Lines lines = plot.Print();
  ASSERT_EQ(PlotLineCount(lines), 52);
  // DT = 500/45: scale lines every 111.1 days; the last point falls on line 46.
  EXPECT_EQ(PlotLine(lines, 11), Scale("   111.1", Cells()));
  EXPECT_EQ(PlotLine(lines, 41), Scale("   444.4", Cells()));
  EXPECT_EQ(PlotLine(lines, 46), Plain(Cells({101})));
  EXPECT_EQ(PlotLine(lines, 51), Scale("   555.6", Cells()));
}

TEST(LinePrinterPlot, RequestedIntervalUsedWhenItNeedsNoMoreLines) {
  Plot plot;
  plot.interval = 20.0f;  // 25 intervals of 20 days: NL 25, 31 + 1 lines
  plot.points = {{40.0f, 500.0f}};
  Lines lines = plot.Print();
  ASSERT_EQ(PlotLineCount(lines), 32);
  EXPECT_EQ(PlotLine(lines, 3), Plain(Cells({51})));
  EXPECT_EQ(PlotLine(lines, 11), Scale("   200.0", Cells()));
  EXPECT_EQ(PlotLine(lines, 14), TimeTitle(Cells()));  // 31 / 2 - 1

  plot.interval = 5.0f;  // would need 100 lines: DT = 500 / 50 instead
  lines = plot.Print();
  ASSERT_EQ(PlotLineCount(lines), 52);
  EXPECT_EQ(PlotLine(lines, 5), Plain(Cells({51})));
}

// Degenerate ranges print the frame and no point, and always end.
TEST(LinePrinterPlot, EmptyRangesPrintTheFrameOnly) {
  Plot flat;
  flat.xmax = 0.0f;  // DT = 0
  flat.points = {{0.0f, 10.0f}, {0.0f, 20.0f}};
  Lines lines = flat.Print();
  ASSERT_EQ(PlotLineCount(lines), 52);
  for (const auto& l : lines) EXPECT_EQ(l.find('*'), std::string::npos);

  Plot none;
  none.nl = 0;  // one interval of nothing: two lines
  none.points = {{10.0f, 10.0f}};
  lines = none.Print();
  ASSERT_EQ(PlotLineCount(lines), 2);
  EXPECT_EQ(PlotLine(lines, 1), Scale("     0.0", Cells()));
  EXPECT_EQ(lines.back(), kRuler);

  Plot level;
  level.ymin = level.ymax = 7.0f;  // no value range
  level.points = {{10.0f, 7.0f}};
  lines = level.Print();
  ASSERT_EQ(PlotLineCount(lines), 52);
  EXPECT_EQ(PlotLine(lines, 2), Plain(Cells()));
}

// --- Point binning and cells ------------------------------------------------

struct Binned {
  Points points;  // (snapped time, value) as visited
};

// Bins the given (time, value) points with time per line DT; visits stop
// after `limit` points.
Binned Bin(const Points& points, float DT, size_t limit = 1000) {
  const PointLists lists(points);
  Binned b;
  BinPlotPoints(*lists.x, *lists.y, lists.n, DT, [&](float time, float value) {
    b.points.emplace_back(time, value);
    return b.points.size() < limit;
  });
  return b;
}

TEST(PlotBinning, TimesSnapToTheNearestMultipleAndRunsAreAveraged) {
  // DT 10: 3 days to 0 (dropped with 0 itself), 7 and 12 to 10 (one point,
  // their average), 15 (halfway) and 24 to 20, 26 to 30.
  const Binned b = Bin({{0.0f, 900.0f}, {3.0f, 800.0f}, {7.0f, 500.0f}, {12.0f, 300.0f},
                        {15.0f, 250.0f}, {24.0f, 150.0f}, {26.0f, 40.0f}},
                       10.0f);
  EXPECT_EQ(b.points, (Points{{10.0f, 400.0f}, {20.0f, 200.0f}, {30.0f, 40.0f}}));
}

TEST(PlotBinning, ARunIsAveragedInSinglePrecisionInItsOrder) {
  // 0.1 + 0.2 + 0.3 summed in float from the first, then divided by 3.
  const Binned b = Bin({{9.0f, 0.1f}, {10.0f, 0.2f}, {11.0f, 0.3f}}, 10.0f);
  float sum = 0.1f;
  sum = sum + 0.2f;
  sum = sum + 0.3f;
  ASSERT_EQ(b.points.size(), 1u);
  EXPECT_EQ(b.points[0].first, 10.0f);
  EXPECT_EQ(b.points[0].second, sum / 3.0f);
}

TEST(PlotBinning, SkippedLinesAndTheVisitEndingTheWalk) {
  // A gap of several lines keeps each point on its own line.
  EXPECT_EQ(Bin({{10.0f, 1.0f}, {50.0f, 2.0f}, {51.0f, 4.0f}, {90.0f, 3.0f}}, 10.0f).points,
            (Points{{10.0f, 1.0f}, {50.0f, 3.0f}, {90.0f, 3.0f}}));
  // The walk ends when the visit says so.
  EXPECT_EQ(Bin({{10.0f, 1.0f}, {20.0f, 2.0f}, {30.0f, 3.0f}}, 10.0f, 2).points,
            (Points{{10.0f, 1.0f}, {20.0f, 2.0f}}));
  EXPECT_TRUE(Bin({}, 10.0f).points.empty());
  // Only points on time 0: nothing to draw.
  EXPECT_TRUE(Bin({{0.0f, 1.0f}, {4.9f, 2.0f}}, 10.0f).points.empty());
}

TEST(PlotBinning, ATimeBeyondWhatTheStepCanReachEndsAtTheLastReachableMultiple) {
  // From 2^24 on, adding 1 no longer changes a float: the snapping stops there.
  const Binned b = Bin({{1.0e9f, 5.0f}}, 1.0f);
  ASSERT_EQ(b.points.size(), 1u);
  EXPECT_EQ(b.points[0].first, 16777216.0f);
}

TEST(PlotCell, ValuesAcrossTheHundredAndOneCells) {
  struct Case {
    float y;
    int32_t cell;
  };
  const Case cases[] = {
      {0.0f, 1},     {1000.0f, 101}, {500.0f, 51}, {4.9f, 1},   {995.0f, 101},
      {2000.0f, 101}, {-5.0f, 1},    {-5.1f, 0},   {-100.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PlotCell(c.y, 0.0f, 1000.0f), c.cell) << c.y;
  // An injection range below zero: the smallest value in cell 1, zero in 101.
  EXPECT_EQ(PlotCell(-400.0f, -400.0f, 0.0f), 1);
  EXPECT_EQ(PlotCell(0.0f, -400.0f, 0.0f), 101);
  // No value range: nothing is drawn.
  EXPECT_EQ(PlotCell(7.0f, 7.0f, 7.0f), 0);
}

}  // namespace
}  // namespace quarling
