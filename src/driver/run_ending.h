#pragma once
// How a run came to its end-of-run sequence.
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

}  // namespace quarling
