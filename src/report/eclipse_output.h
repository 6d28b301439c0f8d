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

#include "state/state.h"

namespace quarling {

class EclipseWriter {
 public:
  // The calendar date of day 0 (the deck has none).
  struct Date {
    int32_t year = 2000, month = 1, day = 1;
  };

  virtual ~EclipseWriter();

  // A file of the run (the deck, the listing) that no Eclipse file may
  // replace and that BASE may not name; the restart files named in the run
  // head are added on their own.
  virtual void ProtectFile(const std::string& path, const char* role) = 0;
  // Checks BASE against the protected files and creates its directory when
  // missing. False, after a console message, when it cannot be used; the run
  // then goes on without Eclipse files.
  virtual bool Open() = 0;

  // Before the first step: the grid and static arrays (a run that starts from
  // the deck; a restart run has no block sizes), and the files of an earlier
  // run of the same BASE that this run replaces are removed.
  virtual void Start(const ReservoirState& s) = 0;
  // Step 0, after the initial-arrays report: restart arrays and the day-0
  // summary row.
  virtual void InitialState(const ReservoirState& s) = 0;
  // After the well bookkeeping of step NSTEP: the wells' rates of the step.
  virtual void WellStep(const ReservoirState& s) = 0;
  // After a periodic summary report: the restart arrays at the end of NSTEP.
  virtual void SummaryReport(const ReservoirState& s) = 0;
  // After the time-step summary line: the summary row of step NSTEP.
  virtual void CompletedStep(const ReservoirState& s) = 0;
  // End of the run: writes BASE.SMSPEC and BASE.UNSMRY and checks every file
  // with the library's reader. False when any file could not be written
  // completely (the run must then not report success).
  virtual bool Finish(const ReservoirState& s) = 0;

  virtual bool Ok() const = 0;
  // BASE.<extension>, as the library names it.
  virtual std::string FileName(const char* extension) const = 0;
};

// The writer of the files of BASE (BASE may hold a directory; failures are
// reported on `console`). The writer lives in a module of its own,
// libquarling_eclipse.so beside the executable, loaded only by a run that
// asks for the files: opm-common and the libraries it brings are large, and
// loading them would add milliseconds to every run. A module that cannot be
// loaded gives a writer that says so on the console at Open() and fails.
std::unique_ptr<EclipseWriter> CreateEclipseWriter(std::string base, EclipseWriter::Date start,
                                                   std::ostream& console);

// The module's entry point (extern "C", named kEclipseModuleEntry): a new
// writer, owned by the caller.
using CreateEclipseWriterFunction = EclipseWriter* (*)(const char* base, int32_t year,
                                                       int32_t month, int32_t day,
                                                       std::ostream* console);
inline constexpr const char* kEclipseModuleEntry = "QuarlingCreateEclipseWriter";

}  // namespace quarling
