#pragma once
// The progress line of a run on a terminal: one line on standard error,
// rewritten in place after accepted steps (at most ten times a second), with
// the step, the day, the percent of TMAX, the steps per second and the
// estimated time left. Nothing is written when it is off (standard error is
// not a terminal, or --quiet).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "state/state.h"

namespace quarling {

class ProgressLine {
 public:
  // `out` receives the line when `enabled`; `out` may be null when it is off.
  ProgressLine(std::FILE* out, bool enabled);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // After an accepted step: rewrites the line when a tenth of a second has
  // passed since the last write.
  void Step(const ReservoirState& s);
  // Removes the line, so that the console lines of the end of run start on a
  // clean line.
  void Clear();

  // The text of the line for a run at `step` and `day` of `tmax`, taking
  // `seconds` since its first step for `steps` steps and `days` days.
  static std::string Text(int32_t step, float day, float tmax, int32_t steps, float days,
                          double seconds);

  // True when standard error is a terminal and --quiet was not given.
  static bool WantedOnStandardError(bool quiet);

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_;
  bool enabled_;
  bool started_ = false;
  bool shown_ = false;
  size_t shown_width_ = 0;
  int32_t first_step_ = 0;
  float first_day_ = 0.0f;
  Clock::time_point start_{}, last_write_{};
};

}  // namespace quarling
