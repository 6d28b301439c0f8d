#pragma once
// Results for spreadsheets, scripts and browsers: with --results DIR the run
// also writes into DIR
//   history.csv  one row per completed step: the step history (the numbers of
//                the total run summary);
//   history.csv  also has a row for day 0 and the water cut, the oil and gas
//                in place and the oil recovery factor of each step;
//   wells.csv    one row per step, well and completed layer: the well report's
//                rates, layer cumulatives, pressures and productivity index;
//   well_totals.csv  one row per step and well: the well's rates and
//                cumulatives over its layers, flowing pressure, water cut and
//                GOR, with the well's name in the summary files;
//   blocks.csv   P, SO, SW, SG and PBOT of every block at step 0 and at every
//                summary report;
//   plots.html   one self-contained page of SVG line plots (no scripts, no
//                network) of the field quantities and of every well's rates.
// The writer reads the state and never changes it, and writes nothing to the
// listing, so the listing and the restart files of a run are the same with and
// without results. Every value is printed with nine significant digits, enough
// to read back the stored single-precision value exactly.
//
// Nothing is allocated while the steps run: the files have fixed buffers, the
// rows are formatted into a fixed line, and the per-well series that the plots
// need are kept in fixed arrays allocated when the writer is created.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "report/eclipse_quantities.h"
#include "report/output_files.h"
#include "state/state.h"

namespace quarling {

class ResultsWriter {
 public:
  // Failures are reported on `console` when they happen.
  ResultsWriter(std::string directory, std::ostream& console);
  ~ResultsWriter();
  ResultsWriter(const ResultsWriter&) = delete;
  ResultsWriter& operator=(const ResultsWriter&) = delete;

  // A file of the run (the deck, the listing) that no results file may
  // replace; the restart files named in the run head are added on their own.
  void ProtectFile(const std::string& path, const char* role);
  // The paths of the four results files (history.csv, wells.csv, blocks.csv,
  // plots.html in the directory), which no restart file may be.
  std::vector<std::string> FilePaths() const;
  // Creates the directory when missing. False, after a console message, when
  // it cannot be created; the run then goes on without results. The CSV files
  // (replacing files of these names) are created by Start, once the run head
  // has named the restart files.
  bool Open();

  // Before the first step: creates the CSV files with their header rows (a
  // hook that comes first creates them too).
  void Start(const ReservoirState& s) { EnsureFiles(s); }
  // Step 0: the blocks of the initial state, after the initial-arrays report,
  // and the day-0 history row.
  void InitialState(const ReservoirState& s);
  // After the well bookkeeping of step NSTEP: one wells.csv row per active
  // well and completed layer and one well_totals.csv row per active well (the
  // days are the step's end time).
  void WellStep(const ReservoirState& s);
  // After the time-step summary line: the history rows not yet written (a
  // restart run first writes the entries its restart record brought along).
  void CompletedStep(const ReservoirState& s);
  // After a periodic summary report: the blocks at the end of step NSTEP.
  void SummaryReport(const ReservoirState& s);
  // End of the run: writes plots.html and closes every file. False when any
  // result could not be written completely (the run must then not report
  // success).
  bool Finish(const ReservoirState& s);

  // False once a failure has stopped the results.
  bool Ok() const { return ok_; }
  const std::string& Directory() const { return directory_; }

  // Rates of each well slot at each recorded step, for the plots: oil and
  // water STB/D, gas MCF/D, summed over the completed layers, and the
  // flowing pressure of the top layer (psia).
  struct WellSeries;

 private:
  struct File {
    std::FILE* f = nullptr;
    std::string path;
    std::unique_ptr<char[]> buffer;
  };

  std::string PathOf(const char* name) const;
  bool EnsureFiles(const ReservoirState& s);
  bool OpenFile(File& file, const char* name, const char* header);
  void Put(File& file, const char* text, size_t length);
  void Flush(File& file);
  void BlockRows(const ReservoirState& s, int32_t step, float days);
  void Fail(const std::string& message);
  void FailWithError(const char* what, const std::string& path, int error);
  bool CloseFile(File& file);
  void CloseAll();

  std::string directory_;
  std::ostream* console_;
  bool opened_ = false;
  bool files_created_ = false;
  bool finishing_ = false;
  RunFileGuard guard_;
  bool ok_ = true;
  File history_, wells_, well_totals_, blocks_;
  int32_t history_rows_ = 0;  // history entries written so far
  std::unique_ptr<WellSeries> series_;
  SummaryWellNames names_;  // the same names as the summary files give the wells
};

}  // namespace quarling
