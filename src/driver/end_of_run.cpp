#include "driver/end_of_run.h"

#include "report/eclipse_output.h"
#include "report/results.h"
#include "report/run_summary.h"

namespace quarling {

void WriteStopLine(std::ostream& console) { console << "Stop - Program terminated." << std::endl; }

namespace {

// What ended a run that counted fatal errors for another reason than its
// input, so that the fatal-error line that follows is not taken for an input
// problem; nullptr when the input (or the deck) ended it.
const char* EndingReason(RunEnding ending) {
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
  if (state.NSTEP >= 1) L.text(" IN TIME STEP").integer(state.NSTEP, 5);
  L.text(", NOT BY AN ERROR IN THE INPUT").end();
}

}  // namespace

int EndOfRun(Listing& L, ReservoirState& state, RunFiles& files, RunEnding ending,
             std::ostream& console) {
  if (state.FatalErrorCount >= 1) {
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

  const bool listing_written = files.CloseAll();
  if (!listing_written) {
    console << "Error writing output data file '" << files.listing_name
            << "': the listing is incomplete" << '\n';
  }
  const bool results_written = files.results == nullptr || files.results->Finish(state);
  const bool eclipse_written = files.eclipse == nullptr || files.eclipse->Finish(state);
  const bool success = ending == RunEnding::Normal && state.FatalErrorCount == 0 &&
                       listing_written && results_written && eclipse_written;
  // A run that ends in errors says so on the console too; the listing holds
  // the messages. (A deck reading error has already shown its own line.)
  if (!success && listing_written && ending != RunEnding::DeckError) {
    if (state.FatalErrorCount >= 1) {
      console << "Run ended with " << state.FatalErrorCount
              << " fatal error(s): the messages are in the listing '" << files.listing_name << "'\n";
    } else if (ending == RunEnding::RestartFailure) {
      console << "Run ended: the restart record was not found; see the listing '"
              << files.listing_name << "'\n";
    }
  }
  WriteStopLine(console);
  return success ? 0 : 1;
}

}  // namespace quarling
