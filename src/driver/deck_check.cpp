#include "driver/deck_check.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "deck/listing.h"
#include "deck/messages.h"
#include "driver/end_of_run.h"
#include "driver/run.h"
#include "driver/run_files.h"
#include "driver/run_head.h"
#include "driver/step_control.h"

namespace quarling {

namespace {

int Run(std::istream& deck_text, std::ostream& listing_text, std::ostream& console,
        RunExtent extent) {
  RunFiles files;  // deck and listing stay unopened: the streams are the caller's
  const int status = RunOnStreams(deck_text, listing_text, files, console, extent);
  listing_text.flush();
  return listing_text.good() ? status : 1;
}

}  // namespace

int CheckDeck(std::istream& deck_text, std::ostream& listing_text, std::ostream& console) {
  return Run(deck_text, listing_text, console, RunExtent::FirstGroup);
}

int RunDeckText(std::istream& deck_text, std::ostream& listing_text, std::ostream& console) {
  return Run(deck_text, listing_text, console, RunExtent::WholeRun);
}

namespace {

// The listing of a deck check: nothing is kept but the lines written while
// a fatal error was counted, each with the deck line last read.
class ErrorCollector : public std::streambuf {
 public:
  ErrorCollector(const ReservoirState& state, const DeckReader& deck)
      : state_(state), deck_(deck), counted_(state.FatalErrorCount) {}
  const DeckErrors& Errors() const { return errors_; }
  // A reading error (thrown by the reader): its own text, which names its
  // line, or (`as_line`) in the "LINE n: text" form of the other errors, so
  // that it is not taken for the reading error a run reports.
  void AddDeckError(const DeckError& error, bool as_line) {
    if (!as_line) {
      errors_.push_back(DeckErrorText(error));
    } else if (error.at_end) {
      errors_.push_back("LINE " + std::to_string(error.line) + ": THE DECK ENDS HERE: " +
                        error.description);
    } else {
      std::string text = "LINE " + std::to_string(error.line) + ": " + error.description;
      if (!error.found.empty()) text += ": \"" + PrintableText(error.found) + "\"";
      errors_.push_back(text + " (a deck reading error)");
    }
    counted_ = state_.FatalErrorCount;
  }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    if (c == '\n') {
      EndLine();
    } else {
      line_ += static_cast<char>(c);
    }
    return c;
  }

 private:
  void EndLine() {
    if (state_.FatalErrorCount > counted_) {
      // The text without the control character, the indent and the dashes;
      // the empty line a message starts with does not count as its text.
      size_t from = line_.empty() ? 0 : 1;
      while (from < line_.size() && (line_[from] == ' ' || line_[from] == '-')) ++from;
      size_t to = line_.size();
      while (to > from && (line_[to - 1] == ' ' || line_[to - 1] == '-')) --to;
      if (to > from) {
        counted_ = state_.FatalErrorCount;
        errors_.push_back("LINE " + std::to_string(deck_.LineNumber()) + ": " +
                          line_.substr(from, to - from));
      }
    }
    line_.clear();
  }

  const ReservoirState& state_;
  const DeckReader& deck_;
  int32_t counted_;
  std::string line_;
  DeckErrors errors_;
};

void PrintErrors(const DeckErrors& errors, const char* prefix, std::ostream& console) {
  for (const std::string& e : errors) console << prefix << e << '\n';
}

}  // namespace

int32_t ReadRemainingGroups(DeckReader& deck, Listing& L, ReservoirState& s) {
  int32_t groups = 0;
  // Every call reads the next group: it is read as the first of the loop.
  s.NSTEP = 1;
  s.FirstStep = 1;
  for (;;) {
    const ScheduleResult result = ReadRecurrentData(deck, L, s);
    if (result == ScheduleResult::EndOfDeck) break;
    ++groups;
    // A count that leaves the rest of the group unread: the deck is out of step.
    if (result == ScheduleResult::FatalError) break;
    const float end = LastChangeTime(s);
    // A group that does not move the schedule on would repeat for ever.
    if (!(end > s.ETI)) {
      if (s.StepsToChange <= 0 && s.ChangeTimeCount == 0) {
        s.ETI = s.ETI + s.DELT;
      } else {
        break;
      }
    } else {
      s.ETI = end;
    }
    s.StepEndTime = s.ETI;
    // The run reads no group at or after TMAX.
    if (!(s.ETI < s.TMAX)) break;
  }
  return groups;
}

int CheckWholeDeck(const std::string& deck_name, std::ostream& console) {
  RunFiles files;
  const OpenError error = OpenDeck(files, deck_name);
  if (!error.empty()) {
    console << "Cannot open input data file '" << deck_name << "': " << error << '\n';
    console << "Deck check: '" << deck_name << "' could not be read\n";
    return 1;
  }
  files.open_restart_files = false;  // the check writes no file
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  DeckReader deck(files.deck);
  ErrorCollector collector(*state, deck);
  std::ostream listing_text(&collector);
  Listing listing(listing_text);
  std::ostringstream quiet;  // the run head's console notes
  int32_t groups = 0;
  bool restart_run = false;
  try {
    const RunEnding head = StartRun(deck, listing, *state, files, quiet);
    restart_run = IsRestartRun(*state);
    const bool sections_read = head == RunEnding::Normal ||
                               (head == RunEnding::InputErrors && !state->InputAborted);
    if (sections_read && !restart_run) {
      if (head != RunEnding::Normal) deck.SkipCommentCard();
      groups = ReadRemainingGroups(deck, listing, *state);
    }
  } catch (const DeckError& deck_error) {
    collector.AddDeckError(deck_error, false);
  }
  const DeckErrors& errors = collector.Errors();
  PrintErrors(errors, "", console);
  if (errors.empty() && state->FatalErrorCount == 0) {
    console << "Deck check: '" << deck_name << "' reads without errors";
    if (restart_run) {
      console << " (a restart run: its recurrent data are read against its restart record, at"
                 " the run)\n";
    } else {
      console << " (" << groups << " recurrent-data group(s))\n";
    }
    return 0;
  }
  const size_t count = std::max<size_t>(errors.size(), static_cast<size_t>(state->FatalErrorCount));
  console << "Deck check: '" << deck_name << "' has " << count << " error(s)\n";
  return 1;
}

int32_t ScanRestOfDeck(const std::string& deck_name, int64_t lines_read,
                       const ReservoirState& state, std::ostream& console) {
  std::ifstream in(deck_name, std::ios::binary);
  if (!in) return 0;
  std::unique_ptr<ReservoirState> copy = NewReservoirState();
  *copy = state;
  copy->FatalErrorCount = 0;
  DeckReader deck(in);
  ErrorCollector collector(*copy, deck);
  std::ostream listing_text(&collector);
  Listing listing(listing_text);
  try {
    for (int64_t n = 0; n < lines_read; ++n) deck.SkipCommentCard();
    ReadRemainingGroups(deck, listing, *copy);
  } catch (const DeckError& deck_error) {
    collector.AddDeckError(deck_error, true);
  }
  const DeckErrors& errors = collector.Errors();
  if (errors.empty()) return 0;
  PrintErrors(errors, "Deck check before step 1: ", console);
  console << "Deck check before step 1: " << errors.size()
          << " error(s) in the recurrent data ahead; the run goes on and stops where it"
             " reaches the first\n";
  return static_cast<int32_t>(errors.size());
}

}  // namespace quarling
