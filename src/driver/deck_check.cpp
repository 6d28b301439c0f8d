#include "driver/deck_check.h"

#include <memory>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "deck/messages.h"
#include "driver/end_of_run.h"
#include "driver/input_sections.h"
#include "driver/run_ending.h"
#include "driver/run_files.h"
#include "driver/run.h"
#include "driver/run_head.h"
#include "driver/step_control.h"
#include "driver/time_step_loop.h"
#include "state/state.h"

namespace quarling {

namespace {

enum class Extent { FirstGroup, WholeRun };

// The first recurrent-data group as the first step of the loop reads it.
RunEnding ReadFirstGroup(DeckReader& deck, Listing& L, ReservoirState& s) {
  s.FirstStep = 1;
  s.NSTEP = s.FirstStep;
  switch (ReadRecurrentData(deck, L, s)) {
    case ScheduleResult::EndOfDeck:
    case ScheduleResult::Continue:
      break;
    case ScheduleResult::FatalError:
      return RunEnding::InputErrors;
  }
  return s.FatalErrorCount > 0 ? RunEnding::InputErrors : RunEnding::Normal;
}

// The run sequence in the order of a real run, up to the first group or to
// the end of the time-step loop.
RunEnding RunSequence(DeckReader& deck, Listing& L, ReservoirState& s, RunFiles& files,
                      std::ostream& console, Extent extent) {
  const RunEnding head = StartRun(deck, L, s, files, console);
  if (head != RunEnding::Normal) return head;
  if (extent == Extent::WholeRun) return RunTimeStepLoop(deck, L, s, files, console);
  // A restart run's first group is read against the state of its restart
  // record, which only the time-step loop reads.
  if (IsRestartRun(s)) return RunEnding::Normal;
  return ReadFirstGroup(deck, L, s);
}

int Run(std::istream& deck_text, std::ostream& listing_text, std::ostream& console, Extent extent) {
  RunFiles files;  // deck and listing stay unopened: the streams are the caller's
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  Listing listing(listing_text);
  DeckReader deck(deck_text);
  RunEnding ending = RunEnding::Normal;
  try {
    ending = RunSequence(deck, listing, *state, files, console, extent);
  } catch (const DeckError& deck_error) {
    ReportDeckError(*state, listing, deck_error);
    console << DeckErrorText(deck_error) << '\n';
    ending = RunEnding::DeckError;
  }
  const int status = EndOfRun(listing, *state, files, ending, console);
  listing_text.flush();
  return listing_text.good() ? status : 1;
}

}  // namespace

int CheckDeck(std::istream& deck_text, std::ostream& listing_text, std::ostream& console) {
  return Run(deck_text, listing_text, console, Extent::FirstGroup);
}

int RunDeckText(std::istream& deck_text, std::ostream& listing_text, std::ostream& console) {
  return Run(deck_text, listing_text, console, Extent::WholeRun);
}

}  // namespace quarling
