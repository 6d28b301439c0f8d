#pragma once
// How a run came to its end-of-run sequence.
#include <cstdint>

namespace quarling {

enum class RunEnding {
  Normal,               // end of the recurrent data, a time or step limit, a termination test
  InputErrors,          // fatal input errors counted (FatalErrorCount), or an input section stopped the run
  DeckError,            // a deck reading error (reported and counted as one fatal error)
  FileError,            // a file named by the run could not be opened or used
  RestartFailure,       // the restart record could not be read or used (the restart code reports it)
  RestartWriteFailure,  // a restart record could not be written (reported and counted)
  SolutionFailure,      // the pressure solution failed during a step: a solver error or a
                        // pressure or saturation that is not a number (reported and counted)
};

// Which of the normal ends the time-step loop came to.
enum class NormalEnd {
  None,             // the loop did not end the run normally (or was not run)
  EndOfDeck,        // no recurrent-data group at its due time
  TimeLimit,        // TMAX reached
  StepLimit,        // NN steps taken
  TerminationTest,  // a field WOR, GOR or average-pressure limit
};

// What the loop says about its end, for the console line of the end of run.
struct RunEndReason {
  NormalEnd cause = NormalEnd::None;
  int32_t test = 0;            // the failing termination test (1 WOR, 2 GOR, 3 PAMIN, 4 PAMAX)
  int32_t completed_step = 0;  // the last step taken to its end (0: none)
  bool in_loop = false;        // the loop was entered: NSTEP is the step it stopped in
};

}  // namespace quarling
