#include "driver/run.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deck/deck_reader.h"
#include "deck/file_identity.h"
#include "deck/listing.h"
#include "deck/messages.h"
#include "driver/console.h"
#include "driver/deck_check.h"
#include "driver/end_of_run.h"
#include "driver/input_sections.h"
#include "driver/progress.h"
#include "driver/run_files.h"
#include "driver/run_head.h"
#include "driver/step_control.h"
#include "driver/time_step_loop.h"
#include "report/eclipse_output.h"
#include "report/results.h"
#include "state/parallel.h"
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
RunEnding ReadFirstGroup(DeckReader& deck, Listing& L, ReservoirState& s, RunEndReason& reason) {
  reason.in_loop = true;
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
                      std::ostream& console, RunExtent extent, RunEndReason& reason,
                      ProgressLine* progress) {
  const RunEnding head = StartRun(deck, L, state, files, console);
  // A run refused for its restart files writes no results either: the
  // results directory keeps the files it held.
  if (head == RunEnding::FileError) files.results = nullptr;
  if (head != RunEnding::Normal) return head;
  // The results and Eclipse-format files are created before the first step
  // (nothing is allocated in the loop), once the run head has named the
  // restart files.
  ForEachResultWriter(files, [&](auto& writer) { writer.Start(state); });
  if (extent == RunExtent::WholeRun) {
    // The errors of the recurrent data ahead, on the console before step 1
    // (the listing shows each when the run reaches it). A restart run's groups
    // are read against the state of its record, which only the loop reads.
    if (!files.deck_name.empty() && !IsRestartRun(state)) {
      ScanRestOfDeck(files.deck_name, deck.LineNumber(), state, console);
    }
    return RunTimeStepLoop(deck, L, state, files, reason, progress);
  }
  // A restart run's first group is read against the state of its restart
  // record, which only the time-step loop reads.
  if (IsRestartRun(state)) return RunEnding::Normal;
  return ReadFirstGroup(deck, L, state, reason);
}

int StopBeforeListing(std::ostream& console) {
  console << kRunEndedPrefix << "no run - the deck or the listing could not be opened (see above)\n";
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

// A listing that replaces an existing file (--force): the run writes a new
// file beside it, which takes the name once the run has ended and the name is
// known to be no restart file of the run.
struct ListingReplacement {
  std::string written;  // the new listing as the run writes it
  std::string name;     // the name it replaces
};

// The results and Eclipse-format files the run will write, which --force
// never replaces by a listing.
std::vector<std::string> ResultFileNames(const CommandOptions& options) {
  std::vector<std::string> names;
  if (options.results) {
    for (const char* file : {"history.csv", "wells.csv", "blocks.csv", "plots.html"}) {
      names.push_back((std::filesystem::path(options.results_dir) / file).string());
    }
  }
  if (options.eclipse) {
    for (const char* ext : {".SMSPEC", ".UNSMRY", ".EGRID", ".INIT", ".UNRST"}) {
      names.push_back(options.eclipse_base + ext);
    }
  }
  return names;
}

// --force: the existing file `name` may be replaced when it is a regular file
// that is neither the deck nor a results file of the run; the new listing is
// then created beside it. False after the reason.
bool CreateReplacingListing(std::ostream& out, const CommandOptions& options,
                            const std::string& name, RunFiles& files,
                            std::optional<ListingReplacement>& replacement) {
  const char* refusal = nullptr;
  std::error_code ec;
  if (SameFile(name, files.deck_name)) {
    refusal = "is the input data file";
  } else if (!std::filesystem::is_regular_file(name, ec)) {
    refusal = "is not a regular file";
  } else {
    for (const std::string& result : ResultFileNames(options)) {
      if (SameFile(name, result)) refusal = "is a results file of the run";
    }
  }
  if (refusal != nullptr) {
    out << "Output data file '" << name << "' " << refusal
        << ": --force replaces only an earlier listing (the file is left untouched)\n";
    return false;
  }
  const std::filesystem::path path(name);
  const std::string written =
      (path.parent_path() / ("." + path.filename().string() + ".new-" +
                             std::to_string(static_cast<long>(::getpid()))))
          .string();
  bool exists = false;
  const OpenError error = CreateListing(files, written, exists);
  if (!error.empty()) {
    out << "Cannot create output data file '" << written << "' to replace '" << name
        << "': " << error << '\n';
    return false;
  }
  files.listing_name = name;
  replacement = ListingReplacement{written, name};
  return true;
}

// At the end of a run with --force: the new listing takes its name, unless the
// run head named that file as a restart file (the run has then refused it).
void ReplaceListing(const ListingReplacement& r, const ReservoirState& state,
                    std::ostream& out) {
  bool restart_file = false;
  if (state.IREOPT >= 0) {
    for (const auto* fixed : {&state.RestartInName, &state.RestartOutName}) {
      std::string restart(fixed->text, RestartNameLength);
      while (!restart.empty() && restart.back() == ' ') restart.pop_back();
      if (SameFile(r.name, restart)) restart_file = true;
    }
  }
  if (restart_file) {
    out << "Output data file '" << r.name
        << "' is a restart file of the run: --force does not replace it; the listing is '"
        << r.written << "'\n";
    return;
  }
  if (std::rename(r.written.c_str(), r.name.c_str()) != 0) {
    out << "Cannot replace output data file '" << r.name << "'; the listing is '" << r.written
        << "'\n";
  }
}

// File 21, created new by the name asked for on the console (with --force, an
// existing listing of that name is replaced); false after the reason.
bool CreateListingFile(std::istream& in, std::ostream& out, ArgumentQueue& args,
                       RunFiles& files, const CommandOptions& options,
                       std::optional<ListingReplacement>& replacement) {
  out << '\n';
  std::string name;
  if (!AskFileName(in, out, args, kListingUnit, "ENTER OUTPUT DATA FILE NAME ... ", name)) {
    return false;
  }
  bool already_exists = false;
  const OpenError error = CreateListing(files, name, already_exists);
  if (error.empty()) return true;
  if (already_exists && options.force) {
    return CreateReplacingListing(out, options, name, files, replacement);
  }
  if (already_exists) {
    out << "Output data file '" << name
        << "' already exists: the listing is always a new file, so give a name"
           " not in use, or add --force to replace it (the existing file is left untouched)\n";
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
  std::unique_ptr<EclipseWriter> eclipse = CreateEclipseWriter(
      options.eclipse_base,
      EclipseWriter::Date{options.start_year, options.start_month, options.start_day}, console);
  eclipse->ProtectFile(files.deck_name, "input data file");
  eclipse->ProtectFile(files.listing_name, "output data file");
  eclipse->Open();
  return eclipse;
}

// The run sequence of RunOnStreams; `after_end`, when given, is called with
// the state once the end-of-run sequence has closed the files.
int RunStreams(std::istream& deck_text, std::ostream& listing_text, RunFiles& files,
               std::ostream& console, RunExtent extent, ProgressLine* progress,
               const std::function<void(const ReservoirState&)>& after_end) {
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  Listing listing(listing_text);
  DeckReader deck(deck_text);
  // Entry messages and well cards out of their columns also go to the console.
  MessageConsole message_copies(console);
  RunEnding ending = RunEnding::Normal;
  RunEndReason reason;
  try {
    ending = RunSequence(deck, listing, *state, files, console, extent, reason, progress);
  } catch (const DeckError& deck_error) {
    ReportDeckError(*state, listing, deck_error);
    console << DeckErrorText(deck_error) << '\n';
    ending = RunEnding::DeckError;
  }
  if (progress != nullptr) progress->Clear();
  const int status = EndOfRun(listing, *state, files, ending, console, reason);
  if (after_end) after_end(*state);
  return status;
}

}  // namespace

int RunOnStreams(std::istream& deck_text, std::ostream& listing_text, RunFiles& files,
                 std::ostream& console, RunExtent extent) {
  return RunStreams(deck_text, listing_text, files, console, extent, nullptr, {});
}

int RunProgram(int argc, char** argv, std::istream& console_in, std::ostream& console_out) {
  const CommandOptions options = ParseCommandOptions(argc, argv);
  if (const std::optional<int> status = AnswerWithoutRun(options, console_out)) return *status;
  if (options.check) {
    ArgumentQueue names(argc, argv);
    std::string deck_name;
    if (!names.Next(deck_name)) {
      console_out << "--check needs the name of a deck - 'quarling --help' shows the usage\n";
      return 1;
    }
    return CheckWholeDeck(deck_name, console_out);
  }
  SetWorkerThreads(options.threads);
  ArgumentQueue args(argc, argv);
  RunFiles files;
  std::optional<ListingReplacement> replacement;
  if (!OpenDeckFile(console_in, console_out, args, files) ||
      !CreateListingFile(console_in, console_out, args, files, options, replacement)) {
    return StopBeforeListing(console_out);
  }
  const std::unique_ptr<ResultsWriter> results = OpenResults(options, files, console_out);
  files.results = results.get();
  const std::unique_ptr<EclipseWriter> eclipse = OpenEclipse(options, files, console_out);
  files.eclipse = eclipse.get();
  ProgressLine progress(stderr, ProgressLine::WantedOnStandardError(options.quiet));
  return RunStreams(files.deck, files.listing, files, console_out, RunExtent::WholeRun, &progress,
                    [&](const ReservoirState& state) {
                      if (replacement) ReplaceListing(*replacement, state, console_out);
                    });
}

}  // namespace quarling
