/*
 * Formats a one-line status text and rewrites it in place on a stdio stream. Step builds the text
 * with Text, which calls Duration for the time left, then returns to the line start and writes
 * over the old text. The first Step call writes nothing and only stores the clock, step and day
 * that later rates are measured from. The width last written is kept so that the next Step or
 * Clear can blank it.
 */
#include "driver/progress.h"

#include <unistd.h>

#include <cmath>

namespace quarling {

namespace {

// A duration in seconds as "42 s", "7 min 5 s" or "2 h 10 min".
std::string Duration(double seconds) {
  // Rounding comes before the unit is chosen, so 59.6 s becomes 60 and prints as "1 min 0 s".
  const long total = static_cast<long>(std::lround(seconds));
  char text[48];
  if (total < 60) {
    std::snprintf(text, sizeof text, "%ld s", total);
  } else if (total < 3600) {
    std::snprintf(text, sizeof text, "%ld min %ld s", total / 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld h %ld min", total / 3600, (total % 3600) / 60);
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool enabled)
    : out_(out), enabled_(enabled && out != nullptr) {}

bool ProgressLine::WantedOnStandardError(bool quiet) { return !quiet && ::isatty(2) == 1; }

std::string ProgressLine::Text(int32_t step, float day, float tmax, int32_t steps, float days,
                               double seconds) {
  char text[160];
  // A TMAX of zero or less gives 0 percent instead of a division by zero.
  const double percent = tmax > 0.0f ? 100.0 * static_cast<double>(day) / tmax : 0.0;
  int n = std::snprintf(text, sizeof text, "step %d  day %.1f  %.0f%% of TMAX", step,
                        static_cast<double>(day), percent);
  std::string line(text, n > 0 ? static_cast<size_t>(n) : 0);
  if (seconds > 0.0 && steps > 0) {
    n = std::snprintf(text, sizeof text, "  %.1f steps/s", steps / seconds);
    line.append(text, n > 0 ? static_cast<size_t>(n) : 0);
    // Time left at the pace in simulated days per second so far.
    const double pace = static_cast<double>(days) / seconds;
    // At day 50 of 200, with 50 days simulated in 10 s, the pace is 5 and the remaining 150 days
    // print as "about 30 s left".
    if (pace > 0.0 && tmax > day) {
      line += "  about " + Duration(static_cast<double>(tmax - day) / pace) + " left";
    }
  }
  return line;
}

void ProgressLine::Step(const ReservoirState& s) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (!started_) {
    // The pace counts from the end of the first step seen.
    started_ = true;
    start_ = now;
    first_step_ = s.NSTEP;
    first_day_ = s.ETI;
    return;
  }
  // The first line, and the first one after Clear, does not wait for the interval.
  if (shown_ && now - last_write_ < std::chrono::milliseconds(100)) return;
  last_write_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string line =
      Text(s.NSTEP, s.ETI, s.TMAX, s.NSTEP - first_step_, s.ETI - first_day_, seconds);
  // Blanks over what a longer line before it left.
  const size_t pad = shown_width_ > line.size() ? shown_width_ - line.size() : 0;
  std::fprintf(out_, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
  std::fflush(out_);
  shown_ = true;
  shown_width_ = line.size();
}

void ProgressLine::Clear() {
  if (!enabled_ || !shown_) return;
  std::fprintf(out_, "\r%*s\r", static_cast<int>(shown_width_), "");
  std::fflush(out_);
  shown_ = false;
  shown_width_ = 0;
}

}  // namespace quarling
