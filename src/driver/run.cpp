#include "driver/run.h"

#include <memory>
#include <string>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "deck/messages.h"
#include "driver/console.h"
#include "driver/end_of_run.h"
#include "driver/input_sections.h"
#include "driver/run_files.h"
#include "driver/run_head.h"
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

// Start-up listing, run head, input sections (in a run that starts from the
// deck), the comment card before the recurrent data, and the time-step loop.
RunEnding RunSequence(DeckReader& deck, Listing& L, ReservoirState& state, RunFiles& files,
                      std::ostream& console) {
  const RunEnding head = StartRun(deck, L, state, files, console);
  // A run refused for its restart files writes no results either: the
  // results directory keeps the files it held.
  if (head == RunEnding::FileError) files.results = nullptr;
  if (head != RunEnding::Normal) return head;
  // The results files are created before the first step (nothing is
  // allocated in the loop), once the run head has named the restart files.
  if (files.results != nullptr) files.results->Start(state);
  if (files.eclipse != nullptr) files.eclipse->Start(state);
  return RunTimeStepLoop(deck, L, state, files, console);
}

int StopBeforeListing(std::ostream& console) {
  WriteStopLine(console);
  return 1;
}

}  // namespace

int RunProgram(int argc, char** argv, std::istream& console_in, std::ostream& console_out) {
  const CommandOptions options = ParseCommandOptions(argc, argv);
  if (!options.error.empty()) {
    console_out << options.error << " - 'quarling --help' shows the usage\n";
    return 1;
  }
  if (options.help) {
    console_out << UsageText();
    return 0;
  }
  if (options.version) {
    console_out << "QUARLING (RELEASE 1.1)\n";
    return 0;
  }
  ArgumentQueue args(argc, argv);
  RunFiles files;

  std::string deck_name;
  if (!AskFileName(console_in, console_out, args, kDeckUnit, "ENTER INPUT DATA FILE NAME ... ",
                   deck_name)) {
    return StopBeforeListing(console_out);
  }
  OpenError error = OpenDeck(files, deck_name);
  if (!error.empty()) {
    console_out << "Cannot open input data file '" << deck_name << "': " << error << '\n';
    return StopBeforeListing(console_out);
  }

  console_out << '\n';
  std::string listing_name;
  if (!AskFileName(console_in, console_out, args, kListingUnit, "ENTER OUTPUT DATA FILE NAME ... ",
                   listing_name)) {
    return StopBeforeListing(console_out);
  }
  bool already_exists = false;
  error = CreateListing(files, listing_name, already_exists);
  if (!error.empty()) {
    if (already_exists) {
      console_out << "Output data file '" << listing_name
                  << "' already exists: the listing is always a new file, so give a name"
                     " not in use (the existing file is left untouched)\n";
    } else {
      console_out << "Cannot create output data file '" << listing_name << "': " << error << '\n';
    }
    return StopBeforeListing(console_out);
  }

  // The results directory: a failure there is reported and the run goes on
  // with its listing (the exit status then says that results are missing).
  std::unique_ptr<ResultsWriter> results;
  if (options.results) {
    results = std::make_unique<ResultsWriter>(options.results_dir, console_out);
    results->ProtectFile(deck_name, "input data file");
    results->ProtectFile(listing_name, "output data file");
    results->Open();
    files.results = results.get();
  }
  // The Eclipse-format files: the same rules as the results directory.
  std::unique_ptr<EclipseWriter> eclipse;
  if (options.eclipse) {
    eclipse = std::make_unique<EclipseWriter>(
        options.eclipse_base,
        EclipseWriter::Date{options.start_year, options.start_month, options.start_day},
        console_out);
    eclipse->ProtectFile(deck_name, "input data file");
    eclipse->ProtectFile(listing_name, "output data file");
    eclipse->Open();
    files.eclipse = eclipse.get();
  }

  std::unique_ptr<ReservoirState> state = NewReservoirState();
  Listing listing(files.listing);
  DeckReader deck(files.deck);
  RunEnding ending = RunEnding::Normal;
  try {
    ending = RunSequence(deck, listing, *state, files, console_out);
  } catch (const DeckError& deck_error) {
    ReportDeckError(*state, listing, deck_error);
    console_out << DeckErrorText(deck_error) << '\n';
    ending = RunEnding::DeckError;
  }
  return EndOfRun(listing, *state, files, ending, console_out);
}

}  // namespace quarling
