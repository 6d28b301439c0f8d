#include "driver/run_head.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "deck/file_identity.h"
#include "deck/messages.h"
#include "driver/restart.h"
#include "report/results.h"

namespace quarling {

namespace {

// The line work storage of the direct and line-SOR solvers holds one line of
// blocks in the longest grid direction.
constexpr int32_t kSolverLineCapacity = std::max({MaxNX, MaxNY, MaxNZ});
// There is no direct or line solver for planes: one block of work storage.
constexpr int32_t kPlaneSolverCapacity = 1;

// Schedule values per echo line.
constexpr int kScheduleValuesPerLine = 5;

// A restart schedule longer than this cannot be read to keep the deck in
// step (its values would have to be held at once); the run stops there.
constexpr int32_t kLongestReadableSchedule = 1000000;

struct CapacityLine {
  const char* label;
  int32_t value;
};

}  // namespace

void PrintBanner(Listing& L) {
  L.nl().nl().at(30).rep('*', 69).nl().at(30).text("*").at(98).text("*").nl().at(30).text("*").at(98).text("*").end();
  L.at(30).text("*").at(50).text("          QUARLING:").at(98).text("*").nl()
      .at(30).text("*").at(48).text("VESTRALOMINE").at(98).text("*").nl()
      .at(30).text("*").at(57).text("(RELEASE 1.1)").at(98).text("*").end();
  L.at(30).text("*").at(98).text("*").nl().at(30).text("*").at(98).text("*").nl()
      .at(30).rep('*', 69).nl().nl().nl().end();
}

void PrintTitleBox(Listing& L, const DriverState& state, bool new_page) {
  if (new_page) {
    L.text("1").nl();
  } else {
    L.nl().nl().nl();
  }
  const std::string_view title(state.RunTitle, std::strlen(state.RunTitle));
  L.at(24).rep('*', 82).nl()
      .at(24).text("*").at(105).text("*").nl()
      .at(24).text("*").chars(title, RunTitleLength).at(105).text("*").nl()
      .at(24).text("*").at(105).text("*").nl()
      .at(24).rep('*', 82).nl().nl().end();
}

void PrintCapacityReport(Listing& L, const TableState& state) {
  const CapacityLine lines[] = {
      {"MAX X-DIRECTION GRID BLOCKS", MaxNX},
      {"MAX Y-DIRECTION GRID BLOCKS", MaxNY},
      {"MAX Z-DIRECTION GRID BLOCKS", MaxNZ},
      {"MAX ROCK REGIONS", state.NROCK},
      {"MAX ROCK REGION TABLE ENTRIES", MaxTableEntries},
      {"MAX PVT REGIONS", state.NPVT},
      {"MAX PVT REGION TABLE ENTRIES", MaxTableEntries},
      {"MAX WELLS", MaxWells},
      {"MAX TIME STEPS", MaxTimeSteps},
      {"MAX RESTART RECORDS", MaxRestartRecords},
      {"TOTAL BLOCKS USING 1D DIRECT SOLN METHODS", kSolverLineCapacity},
      {"TOTAL BLOCKS USING 2D OR 3D DIRECT SOLN METHODS", kPlaneSolverCapacity},
      {"TOTAL BLOCKS USING ITERATIVE SOLN METHOD", MaxBlocks},
      {"MAX NO OF BLOCKS IN 1D FOR LSOR", kSolverLineCapacity},
      {"MAX NO OF BLOCKS IN 2D FOR L2SOR", kPlaneSolverCapacity},
  };
  L.at(37).text("REDIMENSIONING INFORMATION:");
  for (const CapacityLine& line : lines) {
    L.nl().at(32).text(line.label).at(92).integer(line.value, 5);
  }
  L.end();
}

void ReadRunTitle(DeckReader& deck, DriverState& state) {
  const std::string card = deck.ReadTitleCard();
  const size_t n = std::min(card.size(), static_cast<size_t>(RunTitleLength));
  std::memset(state.RunTitle, ' ', RunTitleLength);
  std::memcpy(state.RunTitle, card.data(), n);
  state.RunTitle[RunTitleLength] = '\0';
}

namespace {

// A fixed-column restart name: the name without leading and trailing blanks,
// kept left-justified in its ten characters (all blanks: no name).
void StoreName(FixedName<RestartNameLength>& name, const std::string& field) {
  size_t first = 0, last = field.size();
  while (first < last && (field[first] == ' ' || field[first] == '\t')) ++first;
  while (last > first && (field[last - 1] == ' ' || field[last - 1] == '\t')) --last;
  const size_t n = std::min(last - first, static_cast<size_t>(RestartNameLength));
  std::memset(name.text, ' ', RestartNameLength);
  std::memcpy(name.text, field.data() + first, n);
  name.text[RestartNameLength] = '\0';
}

// The file name of a stored restart name: trailing blanks are not part of it.
std::string FileNameOf(const FixedName<RestartNameLength>& name) {
  std::string s(name.text, RestartNameLength);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void PrintRestartBanner(Listing& L, const ReservoirState& state) {
  if (state.IREOPT < -1 || state.IREOPT > 1) return;
  L.nl().at(52).rep('*', 5).text(" RESTART OPTION ").rep('*', 5).nl().nl();
  if (state.IREOPT == -1) {
    L.at(45).text("RESTART OPTION HAS NOT BEEN ACTIVATED.");
  } else if (state.IREOPT == 0) {
    L.at(45).text("RESTART OPTION HAS BEEN ACTIVATED.");
  } else {
    L.at(41).text("THIS IS A RESTART RUN BEGINNING AT TIME STEP").integer(state.IRSTRT, 5);
  }
  L.nl().nl().end();
}

void PrintRestartCodes(Listing& L, const ReservoirState& state) {
  L.nl().sp(30).text("RESTART CODES:").nl()
      .sp(25).text("RESTART OPTION (IREOPT)  ").at(70).integer(state.IREOPT, 5).nl()
      .sp(25).text("NUMBER OF RESTART ENTRIES (IRNUM)  ").at(70).integer(state.IRNUM, 5).nl()
      .sp(25).text("RESTART TIME STEP (IRSTRT)  ").at(70).integer(state.IRSTRT, 5).nl()
      .sp(25).text("MAXIMUM NUMBER OF TIME STEPS (NN)  ").at(70).integer(state.NN, 5).nl()
      .sp(25).text("MAXIMUM NUMBER OF DAYS (TMAX)").at(70).fix(state.TMAX, 10, 1).nl()
      .end();
}

// The schedule echo: five values to a line after the label; further values
// continue on new lines that hold only the repeated group.
void PrintSchedule(Listing& L, const int32_t* steps, const float* times, int32_t count) {
  L.sp(25).text("RESTART TIME STEPS:");
  for (int32_t n = 0; n < count; ++n) {
    if (n > 0 && n % kScheduleValuesPerLine == 0) L.nl();
    L.sp(6).integer(steps[n], 5);
  }
  L.nl().sp(25).text("RESTART TIMES (DAYS):");
  for (int32_t n = 0; n < count; ++n) {
    if (n > 0 && n % kScheduleValuesPerLine == 0) L.nl();
    L.sp(1).fix(times[n], 10, 2);
  }
  L.nl().nl().end();
}

// Records 6 and 7: max(IRNUM, 1) step numbers, then as many times. A schedule
// longer than the capacity is read whole so that the deck stays in step, and
// only its first entries are kept; the run then ends with a fatal error.
// Returns false when the schedule is too long to be read at all.
bool ReadSchedule(DeckReader& deck, Listing& L, ReservoirState& state) {
  const int32_t count = std::max(state.IRNUM, static_cast<int32_t>(1));
  if (count <= MaxRestartRecords) {
    deck.ReadRecordArray(state.RestartSteps, count);
    deck.ReadRecordArray(state.RestartTimes, count);
    PrintSchedule(L, state.RestartSteps, state.RestartTimes, count);
    return true;
  }
  if (count > kLongestReadableSchedule) {
    ReportFatal(state, L, "NO. OF RESTART ENTRIES CANNOT EXCEED ").integer(MaxRestartRecords, 5).end();
    return false;
  }
  std::vector<int32_t> steps(static_cast<size_t>(count), 0);
  std::vector<float> times(static_cast<size_t>(count), 0.0f);
  deck.ReadRecordArray(steps.data(), count);
  deck.ReadRecordArray(times.data(), count);
  for (int32_t n = 0; n < MaxRestartRecords; ++n) {
    state.RestartSteps[n] = steps[static_cast<size_t>(n)];
    state.RestartTimes[n] = times[static_cast<size_t>(n)];
  }
  PrintSchedule(L, steps.data(), times.data(), count);
  ReportFatal(state, L, "NO. OF RESTART ENTRIES CANNOT EXCEED ").integer(MaxRestartRecords, 5).end();
  return true;
}

// A file of the run that a restart file must not be.
struct RunFile {
  std::string name;
  const char* role;          // as the listing names it
  const char* console_role;  // as the console names it
};

// A restart file in use: the input file of a restart run, the output file of
// every run with restart files.
struct RestartFileUse {
  std::string name;
  bool input;
  const char* role;          // "INPUT" or "OUTPUT"
  const char* console_role;  // "input" or "output"
};

// A restart name that is the deck, the listing or a results file of the run:
// records written there would destroy that file, and it holds no records to
// read. Each such name is a fatal message.
bool RestartNamesAreFilesOfTheirOwn(Listing& L, ReservoirState& state, const RunFiles& files,
                                    const std::vector<RestartFileUse>& uses,
                                    std::ostream& console) {
  std::vector<RunFile> run_files = {
      {files.deck_name, "THE INPUT DATA FILE", "the input data file"},
      {files.listing_name, "THE OUTPUT DATA FILE", "the output data file"}};
  if (files.results != nullptr) {
    for (const std::string& path : files.results->FilePaths()) {
      run_files.push_back({path, "A RESULTS FILE", "a results file"});
    }
  }
  bool own = true;
  for (const RestartFileUse& use : uses) {
    for (const RunFile& other : run_files) {
      if (!SameFile(use.name, other.name)) continue;
      const std::string name = PrintableText(use.name), other_name = PrintableText(other.name);
      ReportFatal(state, L, use.role)
          .text(" RESTART FILE '").text(name).text("' IS ").text(other.role)
          .text(" ('").text(other_name).text("') OF THE RUN: A RESTART FILE MUST BE A FILE OF ITS OWN")
          .end();
      console << (use.input ? "Input" : "Output") << " restart file '" << name << "' is "
              << other.console_role << " ('" << other_name
              << "') of the run: a restart file must be a file of its own\n";
      own = false;
    }
  }
  return own;
}

bool OpenRestartFiles(Listing& L, ReservoirState& state, RunFiles& files, std::ostream& console) {
  if (!files.open_restart_files) return true;
  const std::string in_name = FileNameOf(state.RestartInName);
  const std::string out_name = FileNameOf(state.RestartOutName);
  // File 24 is read only in a restart run; a run that only writes records
  // never opens it.
  std::vector<RestartFileUse> uses;
  if (IsRestartRun(state)) uses.push_back({in_name, true, "INPUT", "input"});
  uses.push_back({out_name, false, "OUTPUT", "output"});
  // Every refusal comes before either file is opened, so that a refused run
  // creates and changes no file.
  bool refused = !RestartNamesAreFilesOfTheirOwn(L, state, files, uses, console);
  // A restart run reads its records from file 24; writing records into the
  // same file would destroy them.
  if (IsRestartRun(state) && SameRestartFile(in_name, out_name)) {
    const std::string in_shown = PrintableText(in_name), out_shown = PrintableText(out_name);
    ReportFatal(state, L, "INPUT AND OUTPUT RESTART FILES ARE THE SAME FILE ('")
        .text(in_shown).text("', '").text(out_shown)
        .text("'): A RESTART RUN CANNOT WRITE THE FILE IT READS").end();
    console << "Input and output restart files are the same file ('" << in_shown << "', '"
            << out_shown << "'): a restart run cannot write the file it reads\n";
    refused = true;
  }
  if (refused) return false;

  for (const RestartFileUse& use : uses) {
    bool missing = false;
    const OpenError error = use.input ? OpenRestartInput(files.restart_in, use.name, missing)
                                  : OpenRestartOutput(files.restart_out, use.name);
    if (error.empty()) continue;
    const std::string shown = PrintableText(use.name);
    if (missing) {
      L.nl().sp(5).text("-----").text("INPUT RESTART FILE '").text(shown).text("' NOT FOUND: ")
          .text(error).end();
      console << "Input restart file '" << shown << "' not found: " << error << '\n';
    } else {
      L.nl().sp(5).text("-----").text("CANNOT OPEN ").text(use.role).text(" RESTART FILE '")
          .text(shown).text("': ").text(error).end();
      console << "Cannot open " << use.console_role << " restart file '" << shown << "': " << error
              << '\n';
    }
    return false;
  }
  return true;
}

void PrintPostPlotOptions(Listing& L, const ReservoirState& state) {
  if (state.PostPlotCode < 0) return;
  L.nl().at(50).rep('*', 5).text(" POST-PLOT OPTIONS ").rep('*', 5).nl().nl()
      .at(40).text("POST-PLOT TABLE WILL BE WRITTEN.").end();
  if (state.PostPlotCode != 1) return;
  static const char* const labels[PlotCodeCount] = {
      "OIL PROD RATE CODE   = ", "GAS PROD RATE CODE   = ", "WATER PROD RATE CODE = ",
      "PROD G/O RATIO CODE  = ", "PROD W/O RATIO CODE  = ", "GAS INJ RATE CODE    = ",
      "WATER INJ RATE CODE  = ", "PV WT AVG RES P CODE = ", "AQ INFLUX RATE CODE  = ",
      "AQ INFLUX CUM  CODE  = ", "CUM OIL PROD CODE    = ", "CUM GAS PROD CODE    = ",
      "CUM WATER PROD CODE  = ", "CUM GAS INJ CODE     = ", "CUM WATER INJ CODE   = ",
  };
  L.nl().at(40).text("PLOT LINES/TIME STEP = ").integer(state.PlotLinesPerStep, 5);
  for (int32_t n = 0; n < PlotCodeCount; ++n) {
    L.nl().at(40).text(labels[n]).integer(state.PlotCodes[n], 5);
  }
  L.nl().nl().end();
}

}  // namespace

bool ReadRunHead(DeckReader& deck, Listing& L, ReservoirState& state, RunFiles& files,
                 std::ostream& console) {
  deck.SkipCommentCard();
  deck.ReadRecord(state.IREOPT, state.PostPlotCode);
  if (UsesRestartFiles(state)) {
    deck.ReadRecord(state.IRNUM, state.IRSTRT, state.NN, state.TMAX);
  }
  PrintRestartBanner(L, state);
  if (UsesRestartFiles(state)) {
    PrintRestartCodes(L, state);
    // A restart run takes its whole state from the record read at its
    // restart step; a step below 1 is never reached, so nothing would be read.
    if (IsRestartRun(state) && state.IRSTRT < 1) {
      ReportFatal(state, L, "RESTART TIME STEP (IRSTRT) OF A RESTART RUN MUST BE AT LEAST 1, IRSTRT =")
          .integer(state.IRSTRT, 11)
          .end();
    }
    const std::string card = deck.ReadFixedCard();
    StoreName(state.RestartInName, FixedText(card, 1, RestartNameLength));
    StoreName(state.RestartOutName, FixedText(card, RestartNameLength + 1, 2 * RestartNameLength));
    L.nl().sp(25).text("INPUT RESTART FILE    ").at(70)
        .chars(PrintableText(std::string_view(state.RestartInName.text, RestartNameLength)),
               RestartNameLength)
        .nl().end();
    if (!OpenRestartFiles(L, state, files, console)) return false;
    state.RestartWriteIndex = 1;  // the first schedule entry is awaited
    if (!ReadSchedule(deck, L, state)) {
      state.InputAborted = true;
      return true;
    }
  }
  if (state.PostPlotCode == 1) {
    int32_t record[1 + PlotCodeCount] = {};
    record[0] = state.PlotLinesPerStep;
    for (int32_t n = 0; n < PlotCodeCount; ++n) record[1 + n] = state.PlotCodes[n];
    deck.ReadRecordArray(record, 1 + PlotCodeCount);
    state.PlotLinesPerStep = record[0];
    for (int32_t n = 0; n < PlotCodeCount; ++n) state.PlotCodes[n] = record[1 + n];
  }
  PrintPostPlotOptions(L, state);
  return true;
}

}  // namespace quarling
