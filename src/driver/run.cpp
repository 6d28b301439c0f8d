#include "driver/run.h"

#include <memory>
#include <optional>
#include <string>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "deck/messages.h"
#include "driver/console.h"
#include "driver/end_of_run.h"
#include "driver/input_sections.h"
#include "driver/run_files.h"
#include "driver/run_head.h"
#include "driver/step_control.h"
#include "driver/time_step_loop.h"
#include "report/eclipse_output.h"
#include "report/results.h"
#include "state/state.h"

namespace quarling {

RunEnding StartRun(DeckReader& deck, Listing& L, ReservoirState& state, RunFiles& files,
                   std::ostream& console) {
  PrintBanner(L);
  ReadRunTitle(deck, state);
  PrintTitleBox(L, state, /*new_page=*/false);
  PrintCapacityReport(L, state);
  PrintTitleBox(L, state, /*new_page=*/true);

  if (!ReadRunHead(deck, L, state, files, console)) return RunEnding::FileError;
  if (state.InputAborted) return RunEnding::InputErrors;

  if (!IsRestartRun(state)) {
    const RunEnding ending = RunInputSections(deck, L, state);
    if (ending != RunEnding::Normal) return ending;
  } else if (state.FatalErrorCount >= 1) {
    // A restart run reads no input section, but an error in its own run head
    // (an oversized restart schedule) still stops it before the loop.
    return RunEnding::InputErrors;
  }

  deck.SkipCommentCard();
  return RunEnding::Normal;
}

namespace {

constexpr int32_t kDeckUnit = 20;
constexpr int32_t kListingUnit = 21;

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

// Start-up listing, run head, input sections (in a run that starts from the
// deck), the comment card before the recurrent data, and the time-step loop
// or the first group.
RunEnding RunSequence(DeckReader& deck, Listing& L, ReservoirState& state, RunFiles& files,
                      std::ostream& console, RunExtent extent) {
  const RunEnding head = StartRun(deck, L, state, files, console);
  // A run refused for its restart files writes no results either: the
  // results directory keeps the files it held.
  if (head == RunEnding::FileError) files.results = nullptr;
  if (head != RunEnding::Normal) return head;
  // The results and Eclipse-format files are created before the first step
  // (nothing is allocated in the loop), once the run head has named the
  // restart files.
  ForEachResultWriter(files, [&](auto& writer) { writer.Start(state); });
  if (extent == RunExtent::WholeRun) return RunTimeStepLoop(deck, L, state, files);
  // A restart run's first group is read against the state of its restart
  // record, which only the time-step loop reads.
  if (IsRestartRun(state)) return RunEnding::Normal;
  return ReadFirstGroup(deck, L, state);
}

int StopBeforeListing(std::ostream& console) {
  WriteStopLine(console);
  return 1;
}

// --help, --version and a command line that cannot be used: the exit status
// of a program that runs nothing; no value when the run goes on.
std::optional<int> AnswerWithoutRun(const CommandOptions& options, std::ostream& console) {
  if (!options.error.empty()) {
    console << options.error << " - 'quarling --help' shows the usage\n";
    return 1;
  }
  if (options.help) {
    console << UsageText();
    return 0;
  }
  if (options.version) {
    console << "QUARLING (RELEASE 1.1)\n";
    return 0;
  }
  return std::nullopt;
}

// File 20 by the name asked for on the console; false after the reason.
bool OpenDeckFile(std::istream& in, std::ostream& out, ArgumentQueue& args, RunFiles& files) {
  std::string name;
  if (!AskFileName(in, out, args, kDeckUnit, "ENTER INPUT DATA FILE NAME ... ", name)) return false;
  const OpenError error = OpenDeck(files, name);
  if (!error.empty()) {
    out << "Cannot open input data file '" << name << "': " << error << '\n';
    return false;
  }
  return true;
}

// File 21, created new by the name asked for on the console; false after the
// reason.
bool CreateListingFile(std::istream& in, std::ostream& out, ArgumentQueue& args,
                       RunFiles& files) {
  out << '\n';
  std::string name;
  if (!AskFileName(in, out, args, kListingUnit, "ENTER OUTPUT DATA FILE NAME ... ", name)) {
    return false;
  }
  bool already_exists = false;
  const OpenError error = CreateListing(files, name, already_exists);
  if (error.empty()) return true;
  if (already_exists) {
    out << "Output data file '" << name
        << "' already exists: the listing is always a new file, so give a name"
           " not in use (the existing file is left untouched)\n";
  } else {
    out << "Cannot create output data file '" << name << "': " << error << '\n';
  }
  return false;
}

// The results directory: a failure there is reported and the run goes on
// with its listing (the exit status then says that results are missing).
std::unique_ptr<ResultsWriter> OpenResults(const CommandOptions& options, const RunFiles& files,
                                           std::ostream& console) {
  if (!options.results) return nullptr;
  auto results = std::make_unique<ResultsWriter>(options.results_dir, console);
  results->ProtectFile(files.deck_name, "input data file");
  results->ProtectFile(files.listing_name, "output data file");
  results->Open();
  return results;
}

// The Eclipse-format files: the same rules as the results directory.
std::unique_ptr<EclipseWriter> OpenEclipse(const CommandOptions& options, const RunFiles& files,
                                           std::ostream& console) {
  if (!options.eclipse) return nullptr;
  auto eclipse = std::make_unique<EclipseWriter>(
      options.eclipse_base,
      EclipseWriter::Date{options.start_year, options.start_month, options.start_day}, console);
  eclipse->ProtectFile(files.deck_name, "input data file");
  eclipse->ProtectFile(files.listing_name, "output data file");
  eclipse->Open();
  return eclipse;
}

}  // namespace

int RunOnStreams(std::istream& deck_text, std::ostream& listing_text, RunFiles& files,
                 std::ostream& console, RunExtent extent) {
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  Listing listing(listing_text);
  DeckReader deck(deck_text);
  // Entry messages and well cards out of their columns also go to the console.
  MessageConsole message_copies(console);
  RunEnding ending = RunEnding::Normal;
  try {
    ending = RunSequence(deck, listing, *state, files, console, extent);
  } catch (const DeckError& deck_error) {
    ReportDeckError(*state, listing, deck_error);
    console << DeckErrorText(deck_error) << '\n';
    ending = RunEnding::DeckError;
  }
  return EndOfRun(listing, *state, files, ending, console);
}

int RunProgram(int argc, char** argv, std::istream& console_in, std::ostream& console_out) {
  const CommandOptions options = ParseCommandOptions(argc, argv);
  if (const std::optional<int> status = AnswerWithoutRun(options, console_out)) return *status;
  ArgumentQueue args(argc, argv);
  RunFiles files;
  if (!OpenDeckFile(console_in, console_out, args, files) ||
      !CreateListingFile(console_in, console_out, args, files)) {
    return StopBeforeListing(console_out);
  }
  const std::unique_ptr<ResultsWriter> results = OpenResults(options, files, console_out);
  files.results = results.get();
  const std::unique_ptr<EclipseWriter> eclipse = OpenEclipse(options, files, console_out);
  files.eclipse = eclipse.get();
  return RunOnStreams(files.deck, files.listing, files, console_out, RunExtent::WholeRun);
}

}  // namespace quarling
