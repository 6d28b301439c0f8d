#pragma once
// Eclipse-format result files: with --eclipse BASE the run also writes
//   BASE.EGRID   the grid: a Cartesian corner-point grid from the block sizes
//                and depths, blocks without pore volume inactive;
//   BASE.INIT    the static arrays: pore volumes, porosity, permeabilities,
//                block sizes, depths, transmissibilities, rock and PVT regions;
//   BASE.UNRST   the block pressures, saturations, solution gas/oil ratio and
//                bubble-point pressure at step 0 and at every summary report;
//   BASE.SMSPEC  the summary: field and well rates, totals, ratios, pressure,
//   BASE.UNSMRY  fluids in place and aquifer influx, one row per completed step
//                (and day 0), in field units with production and injection
//                both positive.
// The files are written with opm-common's EclOutput and output streams; the
// readers of the same library (ESmry, EGrid, EInit, ERst), ResInsight and the
// OPM tools read them. The writer reads the state and never changes it, and
// writes nothing to the listing.
//
// The summary's wells are known only once the run has seen them, so the
// summary rows are kept (in storage allocated when the writer is created) and
// BASE.SMSPEC and BASE.UNSMRY are written at the end of the run; the grid and
// static arrays are written before the first step, the restart arrays as the
// reports come.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "report/eclipse_quantities.h"
#include "report/output_files.h"
#include "state/state.h"

namespace quarling {

class EclipseWriter {
 public:
  // The calendar date of day 0 (the deck has none).
  struct Date {
    int32_t year = 2000, month = 1, day = 1;
  };

  // BASE may hold a directory; failures are reported on `console`.
  EclipseWriter(std::string base, Date start, std::ostream& console);
  ~EclipseWriter();
  EclipseWriter(const EclipseWriter&) = delete;
  EclipseWriter& operator=(const EclipseWriter&) = delete;

  // A file of the run (the deck, the listing) that no Eclipse file may
  // replace and that BASE may not name; the restart files named in the run
  // head are added on their own.
  void ProtectFile(const std::string& path, const char* role);
  // Checks BASE against the protected files and creates its directory when
  // missing. False, after a console message, when it cannot be used; the run
  // then goes on without Eclipse files.
  bool Open();

  // Before the first step: the grid and static arrays (a run that starts from
  // the deck; a restart run has no block sizes), and the files of an earlier
  // run of the same BASE that this run replaces are removed.
  void Start(const ReservoirState& s);
  // Step 0, after the initial-arrays report: restart arrays and the day-0
  // summary row.
  void InitialState(const ReservoirState& s);
  // After the well bookkeeping of step NSTEP: the wells' rates of the step.
  void WellStep(const ReservoirState& s);
  // After a periodic summary report: the restart arrays at the end of NSTEP.
  void SummaryReport(const ReservoirState& s);
  // After the time-step summary line: the summary row of step NSTEP.
  void CompletedStep(const ReservoirState& s);
  // End of the run: writes BASE.SMSPEC and BASE.UNSMRY and checks every file
  // with the library's reader. False when any file could not be written
  // completely (the run must then not report success).
  bool Finish(const ReservoirState& s);

  bool Ok() const { return ok_; }
  // BASE.<extension>, as the library names it.
  std::string FileName(const char* extension) const;

  // The summary rows and the restart bookkeeping (defined in the source).
  struct Store;

 private:
  bool EnsureStarted(const ReservoirState& s);
  bool CheckNotProtected(const std::string& path);
  bool CanCreate(const std::string& path);
  bool BuildActiveMap(const ReservoirState& s);
  void WriteGrid(const ReservoirState& s);
  void WriteInit(const ReservoirState& s);
  // The restart arrays of time step `step` as report step `report`.
  void WriteRestart(const ReservoirState& s, int32_t step, int32_t report);
  void AddRow(const ReservoirState& s, int32_t seq, bool initial);
  void WriteSummary(const ReservoirState& s);
  bool CheckFile(const std::string& path);
  void Fail(const std::string& message);

  std::string base_, directory_, name_;
  Date start_;
  std::ostream* console_;
  bool opened_ = false, started_ = false, finishing_ = false, ok_ = true;
  bool restart_written_ = false;  // BASE.UNRST holds a report
  RunFileGuard guard_;
  std::unique_ptr<Store> store_;
  SummaryWellNames names_;
};

}  // namespace quarling
