#pragma once
// How a run came to its end-of-run sequence.
namespace quarling {

enum class RunEnding {
  Normal,          // end of the recurrent data, a time or step limit, a termination test
  InputErrors,     // fatal input errors counted (FatalErrorCount), or an input section stopped the run
  DeckError,       // a deck reading error (reported and counted as one fatal error)
  FileError,       // a restart file could not be opened
  RestartFailure,  // no matching restart record (the restart code reports it)
};

}  // namespace quarling
