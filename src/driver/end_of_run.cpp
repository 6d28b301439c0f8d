/*
 * Brings a run to its close and puts the reason for its end into words, once for the listing and
 * once for the console. EndOfRun writes the last listing lines, closes the files, lets the result
 * writers finish, and only then prints the console lines and returns the exit status. The text
 * helpers above it only read the state and the RunEndReason: RunEndedLine picks NormalEndText or
 * FailureText, and these add the step and day through AfterStep or InStep. LastChangeTime also
 * serves the deck check, which moves its schedule by it.
 */
#include "driver/end_of_run.h"

#include <algorithm>
#include <cstdio>

#include "driver/range_watch.h"
#include "report/eclipse_output.h"
#include "state/capacities.h"
#include "report/results.h"
#include "report/run_summary.h"

namespace quarling {

// std::endl flushes the console, so this last line and those before it are out before the program
// ends.
void WriteStopLine(std::ostream& console) { console << "Stop - Program terminated." << std::endl; }

namespace {

// What ended a run that counted fatal errors for another reason than its
// input, so that the fatal-error line that follows is not taken for an input
// problem; nullptr when the input (or the deck) ended it.
const char* EndingReason(RunEnding ending) {
  // There is no default case: an ending without a case of its own would fall through to nullptr
  // and be reported as an input problem.
  switch (ending) {
    case RunEnding::FileError:
      return "A FILE THAT CANNOT BE OPENED OR USED";
    case RunEnding::RestartFailure:
      return "A RESTART RECORD THAT COULD NOT BE READ OR USED";
    case RunEnding::RestartWriteFailure:
      return "A RESTART RECORD THAT COULD NOT BE WRITTEN";
    case RunEnding::SolutionFailure:
      return "A FAILURE OF THE PRESSURE SOLUTION";
    case RunEnding::Normal:
    case RunEnding::InputErrors:
    case RunEnding::DeckError:
      break;
  }
  return nullptr;
}

void PrintEndingReason(Listing& L, const ReservoirState& state, const char* reason) {
  L.nl().sp(5).rep('-', 5).text("THE RUN WAS ENDED BY ").text(reason);
  // The step is named only from step 1 on; a failure before the loop has no step to name.
  if (state.NSTEP >= 1) L.text(" IN TIME STEP").integer(state.NSTEP, 5);
  L.text(", NOT BY AN ERROR IN THE INPUT").end();
}

// A number of days or a ratio with at most `decimals` decimals, trailing
// zeros dropped: 62, 62.5, 0.25.
std::string Number(float value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  std::string s = text;
  // Only text with a decimal point is trimmed. With 0 decimals, 100 prints as "100" and would
  // otherwise shrink to "1". With 2 decimals, "62.00" loses its zeros, then the bare point, and
  // gives "62".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string Day(float day) { return "day " + Number(day, 2); }

// Uses the completed step, not NSTEP, which may already count a step that was not finished. With
// 12 steps completed and ETI at 62.5 the text is "after step 12, day 62.5".
std::string AfterStep(const ReservoirState& s, const RunEndReason& reason) {
  if (reason.completed_step < 1) return "before the first step";
  return "after step " + std::to_string(reason.completed_step) + ", " + Day(s.ETI);
}

// Where a failure stopped the run: the step it was in and the day it began.
std::string InStep(const ReservoirState& s, const RunEndReason& reason) {
  // Empty outside the loop, so callers can append the result as it is; otherwise it brings its own
  // leading blank, as in " in step 12 (day 62.5)".
  if (!reason.in_loop || s.NSTEP < 1) return "";
  return " in step " + std::to_string(s.NSTEP) + " (" + Day(s.ETI) + ")";
}

// The test number selects both the quantity and its limit; tests 3 and 4 share the average
// pressure and differ only in the side that was crossed.
std::string TerminationText(const ReservoirState& s, int32_t test) {
  switch (test) {
    case 1:
      return "the termination test on the field WOR (WOR " + Number(s.ProducingWOR, 3) +
             " above WORMAX " + Number(s.WORMAX, 3) + ")";
    case 2:
      // The factor 1000 brings the field GOR to the SCF/STB in which GORMAX is printed: 2.5 is
      // shown as 2500.
      return "the termination test on the field GOR (GOR " +
             Number(s.ProducingGOR * 1000.0f, 1) + " SCF/STB above GORMAX " +
             Number(s.GORMAX, 1) + ")";
    case 3:
      return "the termination test on the average pressure (" + Number(s.AveragePressure, 1) +
             " psia below PAMIN " + Number(s.PAMIN, 1) + ")";
    case 4:
      return "the termination test on the average pressure (" + Number(s.AveragePressure, 1) +
             " psia above PAMAX " + Number(s.PAMAX, 1) + ")";
    default:
      return "a termination test";
  }
}

std::string NormalEndText(const ReservoirState& s, const RunEndReason& reason) {
  const std::string when = AfterStep(s, reason);
  const std::string tmax = "TMAX (" + Number(s.TMAX, 2) + " days)";
  switch (reason.cause) {
    case NormalEnd::EndOfDeck: {
      std::string text = "end of the deck (no further recurrent-data group) " + when;
      // Stopping short of TMAX is worth a remark here, because the deck simply ran out of data; at
      // or past TMAX the plain text is enough.
      if (s.ETI < s.TMAX) {
        text += " - before " + tmax + ": the deck holds no recurrent data past " + Day(s.ETI);
      }
      return text;
    }
    case NormalEnd::TimeLimit:
      return tmax + " reached " + when;
    case NormalEnd::StepLimit: {
      std::string text = "NN (" + std::to_string(s.NN) + " steps) reached " + when;
      const bool before_tmax = s.ETI < s.TMAX;
      const float last_change = LastChangeTime(s);
      // With a list of change times LastChangeTime is capped at TMAX, so being before it implies
      // being before TMAX too. Without a list the next change time is not capped, and this can
      // hold alone; the joining word below depends on that.
      const bool before_change = s.ETI < last_change;
      // Example with ETI 50, TMAX 100 and a last change at 80: " - before TMAX (100 days) and
      // before the last change time of the schedule (day 80)", then the hint about NN.
      if (before_tmax) text += " - before " + tmax;
      if (before_change) {
        text += std::string(before_tmax ? " and" : " -") +
                " before the last change time of the schedule (" + Day(last_change) +
                "): the reports due then were not printed";
      }
      if (before_tmax || before_change) text += "; a larger NN lets the run go on";
      return text;
    }
    case NormalEnd::TerminationTest:
      return TerminationText(s, reason.test) + " " + when;
    case NormalEnd::None:
      break;
  }
  // Reached with cause None, when no time-step loop reported an end, as in a deck check.
  return "the deck was read through its first recurrent-data group (no time step taken)";
}

std::string FailureText(const ReservoirState& s, RunEnding ending, const RunEndReason& reason) {
  const std::string where = InStep(s, reason);
  switch (ending) {
    case RunEnding::InputErrors:
      // The same condition as in InStep, so `where` is never empty when the recurrent data are
      // blamed.
      return reason.in_loop && s.NSTEP >= 1 ? "fatal input errors in the recurrent data" + where
                                            : "fatal input errors before the first step";
    case RunEnding::DeckError:
      return "a deck reading error" + (where.empty() ? " before the first step" : where);
    case RunEnding::FileError:
      return "a file named by the run could not be opened or used" + where;
    case RunEnding::RestartFailure:
      return "the restart record was not found or could not be used" + where;
    case RunEnding::RestartWriteFailure:
      return "a restart record could not be written" + where;
    case RunEnding::SolutionFailure:
      return "a failure of the pressure solution" + where;
    case RunEnding::Normal:
      break;
  }
  // A Normal ending comes here when fatal errors were counted all the same.
  return "fatal errors" + where;
}

// The capacities the deck asked for beyond those of the build, as
// "NX 14 above 13"; empty when it stayed within them.
std::string CapacitiesExceeded(const ReservoirState& s) {
  // The grid sizes compared are those the deck asked for, since the input sections go on with a
  // grid limited to the capacity, which would never show an excess.
  struct Need {
    const char* name;
    int32_t value, capacity;
  } needs[] = {{"NX", s.DeckNX, MaxNX},
               {"NY", s.DeckNY, MaxNY},
               {"NZ", s.DeckNZ, MaxNZ},
               {"NN", s.NN, MaxTimeSteps},
               {"IRNUM", s.IRNUM, MaxRestartRecords},
               {"NROCK", s.NROCK, MaxRockRegions},
               {"NPVT", s.NPVT, MaxPvtRegions}};
  std::string text;
  for (const Need& n : needs) {
    if (n.value <= n.capacity) continue;
    if (!text.empty()) text += ", ";
    text += std::string(n.name) + " " + std::to_string(n.value) + " above " +
            std::to_string(n.capacity);
  }
  return text;
}

}  // namespace

float LastChangeTime(const ReservoirState& s) {
  if (s.ChangeTimeCount == 0) return s.NextChangeTime;
  // The clamp keeps the index inside ChangeTimes even for a negative count or one above
  // MaxChangeTimes. With times 10, 20, 30 and TMAX 25 the result is 25.
  const int32_t n = std::clamp<int32_t>(s.ChangeTimeCount, 1, MaxChangeTimes);
  return std::min(s.ChangeTimes[n - 1], s.TMAX);
}

void WriteCapacityAdvice(const ReservoirState& s, std::ostream& console) {
  const std::string exceeded = CapacitiesExceeded(s);
  if (exceeded.empty()) return;
  console << "The deck needs larger capacities than this build holds (" << exceeded
          << "). The capacities are build options; a larger build:\n"
             "    cmake -S . -B build-large -DQUARLING_MAX_NX=100 -DQUARLING_MAX_NY=100 \\\n"
             "          -DQUARLING_MAX_NZ=10 -DQUARLING_MAX_TIME_STEPS=5000\n"
             "    cmake --build build-large -j\n"
             "(README, \"Larger models\", lists every capacity option)\n";
}

std::string RunEndedLine(const ReservoirState& s, RunEnding ending, const RunEndReason& reason,
                         const std::string& listing_name) {
  std::string line = kRunEndedPrefix;
  // Both conditions are needed: a single fatal error turns even a Normal ending into a failure
  // text with the error count.
  if (ending == RunEnding::Normal && s.FatalErrorCount == 0) {
    return line + NormalEndText(s, reason);
  }
  line += FailureText(s, ending, reason);
  if (s.FatalErrorCount >= 1) {
    line += "; " + std::to_string(s.FatalErrorCount) + " fatal error(s)";
  }
  line += listing_name.empty() ? "; see the listing" : "; see the listing '" + listing_name + "'";
  return line;
}

int EndOfRun(Listing& L, ReservoirState& state, RunFiles& files, RunEnding ending,
             std::ostream& console, const RunEndReason& reason) {
  // The error line and the run summary exclude each other; a failure that counted no fatal error,
  // other than a restart failure, gets neither.
  if (state.FatalErrorCount >= 1) {
    // This `reason` is the listing text and hides the parameter of the same name only within this
    // statement.
    if (const char* reason = EndingReason(ending)) PrintEndingReason(L, state, reason);
    L.nl().nl().sp(5).rep('-', 5).text("FATAL INPUT ERRORS HAVE BEEN").text(" DETECTED (# =")
        .integer(state.FatalErrorCount, 9).text("). RUN TERMINATED.").rep('-', 5).nl().end();
  } else if ((ending == RunEnding::Normal || ending == RunEnding::RestartFailure) &&
             state.PostPlotCode >= 0) {
    // The summary reads the step history, complete after a normal end and
    // after a restart failure (a restart record reaches the state only whole
    // and checked).
    PrintRunSummary(L, state);
  }
  L.nl().nl().nl().at(4).rep('*', 40).text(" QUARLING (RELEASE 1.1) SIMULATION TERMINATED ")
      .rep('*', 40).nl().nl().end();

  // Nothing may be written to the listing after this; the outcome of closing it counts towards the
  // exit status.
  const bool listing_written = files.CloseAll();
  if (!listing_written) {
    console << "Error writing output data file '" << files.listing_name
            << "': the listing is incomplete" << '\n';
  }
  // Every writer finishes its files, also after another has failed.
  bool results_written = true;
  ForEachResultWriter(files, [&](auto& writer) {
    // Finish stands first in the condition because && would skip it once results_written is false.
    results_written = writer.Finish(state) && results_written;
  });
  // A run that computed normally still returns 1 when its listing or a result file could not be
  // completed.
  const bool success = ending == RunEnding::Normal && state.FatalErrorCount == 0 &&
                       listing_written && results_written;
  // Every run says on the console why it ended; after errors the listing
  // holds the messages. Saturations or balances out of their physical range
  // are warned of first.
  PrintRangeWarnings(state, console);
  if (state.FatalErrorCount >= 1) WriteCapacityAdvice(state, console);
  console << RunEndedLine(state, ending, reason, files.listing_name) << '\n';
  WriteStopLine(console);
  return success ? 0 : 1;
}

}  // namespace quarling
