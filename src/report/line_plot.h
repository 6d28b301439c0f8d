#pragma once
// Line-printer plots: one quantity against time on a page of the listing,
// time running down the page one line per time interval, the value across
// the 101 cells of columns 21 to 121 (YMIN in column 21, YMAX in column 121).
#include <cstdint>
#include <string_view>

#include "deck/listing.h"
#include "state/arrays.h"

namespace quarling {

// Plots points 1..n of X (times, increasing) and Y (values); n is limited to
// the capacity of the lists, which are read and not changed.
//
// DT, the time per line, is requestedInterval when that is not 0 and divides
// the range into no more than NL intervals (NL then becomes that count), and
// otherwise (XMAX - XMIN) / NL. NL is raised to a multiple of 10 and increased
// by 1 (NLR); NLR + 1 lines are printed, every tenth one from the first a
// scale line labelled with its time, the line NLR / 2 - 1 carrying the time
// title in the margin. Each time is snapped to the nearest multiple of DT
// (halfway going up); the values of points sharing a snapped time are
// averaged into one point; points snapped to time 0 are dropped. A point is
// drawn as "*" on the line of its time, in cell int(100 (Y - YMIN) /
// (YMAX - YMIN) + 1.5) limited to 101, and not drawn when that cell is below 1.
//
// A plot whose time per line is not a positive number (an empty or reversed
// time range, NL of 0 or less) or whose value range is empty prints its frame
// without points.
void PrintLinePrinterPlot(Listing& listing, int32_t n, const HistoryArray& X, const HistoryArray& Y,
                          std::string_view timeTitle, std::string_view valueTitle, float XMIN,
                          float XMAX, float YMIN, float YMAX, float requestedInterval, int32_t NL);

}  // namespace quarling
