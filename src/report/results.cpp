/*
 * Writes a run's results as four CSV files that grow while the run goes on, and one HTML page of
 * plots made at its end. Open makes the directory, the first reporting call creates the CSV files
 * through EnsureFiles, and Finish closes them and writes the page. WellStep also keeps the well
 * rates in memory, and the page is drawn from these and from the step history, not from the CSV
 * files. The flag ok_ links the methods: the first failure clears it, prints one message and
 * closes the CSV files, after which reporting calls write nothing and the run continues.
 */
#include "report/results.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "deck/block_input.h"
#include "deck/file_identity.h"
#include "report/eclipse_quantities.h"
#include "report/output_files.h"
#include "report/results_csv.h"
#include "report/results_plots.h"
#include "wells/well_layers.h"

namespace quarling {

namespace {

constexpr size_t kFileBuffer = 1 << 16;

constexpr const char* kHistoryFile = "history.csv";
constexpr const char* kWellsFile = "wells.csv";
constexpr const char* kWellTotalsFile = "well_totals.csv";
constexpr const char* kBlocksFile = "blocks.csv";
constexpr const char* kPlotsFile = "plots.html";

// The columns from days to cumulative aquifer influx must stand in the order of the history
// indexes, because CompletedStep writes them in one loop from HistTime up to HistoryQuantities.
// Water cut, fluids in place, recovery factor and block count are appended after that loop. A new
// history quantity needs its column at the matching place here, or the values after it stand under
// the wrong headings.
const char* const kHistoryHeader =
    "step,days,oil rate (STB/D),gas rate (MCF/D),water rate (STB/D),GOR (SCF/STB),"
    "WOR (STB/STB),gas injection rate (MCF/D),water injection rate (STB/D),"
    "average pressure (psia),cumulative oil (MSTB),cumulative water (MSTB),"
    "cumulative gas (MMCF),cumulative gas injection (MMCF),cumulative water injection (MSTB),"
    "aquifer influx rate (MSTB/D),cumulative aquifer influx (MMSTB),water cut (fraction),"
    "oil in place (STB),gas in place (MCF),oil recovery factor (fraction),out-of-range blocks (count)\n";

const char* const kWellsHeader =
    "step,days,well,name,I,J,K,oil rate (STB/D),gas rate (MCF/D),water rate (STB/D),"
    "cumulative oil (MSTB),cumulative gas (MMCF),cumulative water (MSTB),"
    "calculated BHFP (psia),specified BHFP (psia),PI (RB/D/psi per 1/cp)\n";

// One row per active well and step, where wells.csv has one per completed layer. WellStep builds
// both kinds of row, so a change of columns here has to be made there too.
const char* const kWellTotalsHeader =
    "step,days,well,name,summary name,oil rate (STB/D),gas rate (MCF/D),water rate (STB/D),"
    "cumulative oil (MSTB),cumulative gas (MMCF),cumulative water (MSTB),"
    "calculated BHFP (psia),water cut (fraction),GOR (SCF/STB)\n";

const char* const kBlocksHeader = "step,days,I,J,K,P (psia),SO,SW,SG,PBOT (psia)\n";

// The oil recovered so far as a fraction of the initial oil in place.
float RecoveryFactor(const ReservoirState& s, float cum_oil_mstb) {
  // The product is in MSTB like the cumulative: with InitialOil 2 and 500 MSTB produced, the
  // factor is 500 / 2000 = 0.25. Without initial oil the result is 0, which avoids a division by
  // zero.
  const float initial = s.InitialOil * 1000.0f;  // MSTB
  return initial > 0.0f ? cum_oil_mstb / initial : 0.0f;
}


}  // namespace

// The well history behind the plots, indexed by slot - 1 and by recorded step from 0. Only the
// columns below steps hold values. WellStep fills a whole column, for all MaxWells slots, before
// it raises steps, so the plots can read from first up to steps - 1 without meeting an unset
// value.
struct ResultsWriter::WellSeries {
  int32_t steps = 0;
  float days[MaxTimeSteps];
  float oil[MaxWells][MaxTimeSteps];
  float gas[MaxWells][MaxTimeSteps];
  float water[MaxWells][MaxTimeSteps];
  float bhp[MaxWells][MaxTimeSteps];  // psia, 0 where none was calculated
  int32_t first[MaxWells];  // first recorded step index of the slot, -1 never active
  int32_t wellnum[MaxWells];
  char name[MaxWells][WellNameLength + 1];
};

// The rate and pressure arrays are left unset here; only the fields that are read before a step is
// recorded get a start value. The console is kept by address and must outlive the writer, since
// even the destructor can print a closing error.
ResultsWriter::ResultsWriter(std::string directory, std::ostream& console)
    : directory_(std::move(directory)), console_(&console), series_(new WellSeries) {
  series_->steps = 0;
  for (int32_t w = 0; w < MaxWells; ++w) {
    series_->first[w] = -1;
    series_->wellnum[w] = 0;
    series_->name[w][0] = '\0';
  }
}

// Closes the CSV files of a run that never reached Finish; after Finish their handles are null and
// this does nothing.
ResultsWriter::~ResultsWriter() { CloseAll(); }

// Prints the first failure only; later ones find ok_ already false. The flag is cleared before
// CloseAll so that CloseFile, which reports only while ok_ holds, does not add a second message
// for the same trouble.
void ResultsWriter::Fail(const std::string& message) {
  if (ok_) {
    *console_ << message
              << (finishing_ ? " - the results are incomplete"
                             : " - the run goes on without further results")
              << std::endl;
  }
  ok_ = false;
  CloseAll();
}

// A stdio call can fail without setting errno. Callers therefore zero errno first, and a value
// still 0 is reported as a general I/O error rather than as success.
void ResultsWriter::FailWithError(const char* what, const std::string& path, int error) {
  Fail(std::string(what) + " '" + path + "': " + std::strerror(error != 0 ? error : EIO));
}

void ResultsWriter::ProtectFile(const std::string& path, const char* role) {
  guard_.Protect(path, role);
}

std::string ResultsWriter::PathOf(const char* name) const {
  return (std::filesystem::path(directory_) / name).string();
}

// Built from the directory alone, so the list can be had before any file exists. It includes the
// plots page, which is created only in Finish.
std::vector<std::string> ResultsWriter::FilePaths() const {
  return {PathOf(kHistoryFile), PathOf(kWellsFile), PathOf(kWellTotalsFile), PathOf(kBlocksFile),
          PathOf(kPlotsFile)};
}

// Opens one result file and writes its header row. The role test has to come before the open,
// because O_TRUNC would already have emptied a deck or listing of the same name. False means that
// the failure has been reported and ok_ cleared.
bool ResultsWriter::OpenFile(File& file, const char* name, const char* header) {
  file.path = PathOf(name);
  // A results file must never replace a file the run reads or writes (a deck,
  // listing or restart file of that name in the results directory).
  if (const char* role = guard_.RoleOf(file.path)) {
    Fail("Results file '" + file.path + "' is the " + role + " of the run");
    return false;
  }
  // Only a regular file is replaced; a FIFO or a device is refused, never
  // waited on.
  const RegularFileOpen opened = OpenRegularFile(file.path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (opened.fd >= 0) file.f = ::fdopen(opened.fd, "w");
  if (file.f == nullptr) {
    // Two cases end here: no descriptor was obtained, or fdopen failed and the descriptor still
    // belongs to this function. In the second case errno is passed on before close, which could
    // overwrite it.
    if (opened.fd >= 0) {
      FailWithError("Cannot write results file", file.path, errno);
      ::close(opened.fd);
    } else {
      Fail("Cannot write results file '" + file.path + "': " + opened.reason);
    }
    return false;
  }
  // The stream uses this memory until it is closed, so the File owns it and CloseFile frees it
  // only after fclose. setvbuf must come before the first write, here the header.
  file.buffer.reset(new char[kFileBuffer]);
  std::setvbuf(file.f, file.buffer.get(), _IOFBF, kFileBuffer);
  Put(file, header, std::strlen(header));
  return ok_;
}

bool ResultsWriter::Open() {
  opened_ = true;
  if (const int error = CreateDirectory(directory_)) {
    FailWithError("Cannot create results directory", directory_, error);
    return false;
  }
  return ok_;
}

bool ResultsWriter::EnsureFiles(const ReservoirState& s) {
  // Also the gate for every reporting method: it returns false before Open and after any failure.
  if (!opened_ || !ok_) return false;
  if (files_created_) return true;
  // Set before the files are opened, so creation is tried once only. If one open fails, the &&
  // chain below skips the rest, and later calls stop at the ok_ test above.
  files_created_ = true;
  // The restart files are named in the run head, read before the first step:
  // the output file of every run with restart files, the input file of a
  // restart run (the run head has already refused results files as either).
  guard_.ProtectRestartFiles(s);
  return OpenFile(history_, kHistoryFile, kHistoryHeader) &&
         OpenFile(wells_, kWellsFile, kWellsHeader) &&
         OpenFile(well_totals_, kWellTotalsFile, kWellTotalsHeader) &&
         OpenFile(blocks_, kBlocksFile, kBlocksHeader);
}

// Does nothing after a failure, so callers can go on through their row loops without testing each
// write. A length of 0, as with the empty header of the plots page, counts as success.
void ResultsWriter::Put(File& file, const char* text, size_t length) {
  if (!ok_ || file.f == nullptr) return;
  errno = 0;
  if (std::fwrite(text, 1, length, file.f) != length) {
    FailWithError("Error writing results file", file.path, errno);
  }
}

// A row accepted by fwrite may still lie in the buffer, so a full disk often shows up only here.
// The reporting methods flush after each batch of rows, which lets the files be read while the run
// goes on.
void ResultsWriter::Flush(File& file) {
  if (!ok_ || file.f == nullptr) return;
  errno = 0;
  if (std::fflush(file.f) != 0) FailWithError("Error writing results file", file.path, errno);
}

// Returns true for a file that was never opened or is already closed, so CloseAll may be called
// repeatedly.
bool ResultsWriter::CloseFile(File& file) {
  if (file.f == nullptr) return true;
  errno = 0;
  // ferror also catches a write that failed earlier and left its mark on the stream. The error
  // code is saved before fclose, which may change errno, and the code from fclose counts only when
  // there was none before.
  bool closed = std::fflush(file.f) == 0 && std::ferror(file.f) == 0;
  int error = errno;
  if (std::fclose(file.f) != 0) {
    closed = false;
    if (error == 0) error = errno;
  }
  file.f = nullptr;
  file.buffer.reset();
  // Reports directly instead of through Fail, since Fail itself closes files through this
  // function. With ok_ cleared, CloseAll still closes the remaining files, but only the first one
  // that failed is named.
  if (!closed && ok_) {
    *console_ << "Error writing results file '" << file.path
              << "': " << std::strerror(error != 0 ? error : EIO) << " - the results are incomplete"
              << std::endl;
    ok_ = false;
  }
  return closed;
}

void ResultsWriter::CloseAll() {
  CloseFile(history_);
  CloseFile(wells_);
  CloseFile(well_totals_);
  CloseFile(blocks_);
}

void ResultsWriter::BlockRows(const ReservoirState& s, int32_t step, float days) {
  if (!EnsureFiles(s) || !GridDimensionsInRange(s)) return;
  CsvLine row;
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i) {
        row.Clear();
        row.Int(step).Real(days).Int(i).Int(j).Int(k);
        row.Real(s.P(i, j, k)).Real(s.SO(i, j, k)).Real(s.SW(i, j, k)).Real(s.SG(i, j, k));
        row.Real(s.PBOT(i, j, k)).End();
        Put(blocks_, row.Data(), row.Length());
      }
  Flush(blocks_);
}

void ResultsWriter::InitialState(const ReservoirState& s) {
  BlockRows(s, 0, s.ETI);
  // Tested again because writing the block rows may have failed. The day 0 row must come first in
  // the history, so it is left out once step rows are there.
  if (!EnsureFiles(s) || history_rows_ > 0) return;
  // Day 0 of the history: nothing produced yet, the initial average pressure
  // and fluids in place.
  CsvLine row;
  row.Int(0).Real(s.ETI);
  // The two zero loops fill the history columns on either side of the average pressure, and days
  // is written on its own before them. They keep the row as wide as those of CompletedStep.
  for (int32_t q = HistOilRate; q < HistPressure; ++q) row.Real(0.0f);
  row.Real(PoreVolumeAveragePressure(s));
  for (int32_t q = HistPressure + 1; q < HistoryQuantities; ++q) row.Real(0.0f);
  // The five columns after the history quantities: water cut, oil and gas in place, recovery
  // factor and an empty block count.
  row.Real(0.0f).Real(s.OilInPlace).Real(s.GasInPlace).Real(0.0f).Text("").End();
  Put(history_, row.Data(), row.Length());
  Flush(history_);
}

void ResultsWriter::SummaryReport(const ReservoirState& s) { BlockRows(s, s.NSTEP, s.ETI); }

void ResultsWriter::WellStep(const ReservoirState& s) {
  if (!EnsureFiles(s)) return;
  WellSeries& ws = *series_;
  // Once MaxTimeSteps steps are recorded the plots gain no more points, while the CSV rows below
  // continue.
  const bool record = ws.steps < MaxTimeSteps;
  const int32_t at = ws.steps;
  if (record) ws.days[at] = s.StepEndTime;
  CsvLine row;
  WellLayers layers;
  for (int32_t w = 1; w <= s.NWELLMAX && w <= MaxWells; ++w) {
    WellTotals totals;
    const int32_t n = s.WELLNUM(w);
    // A slot without an active well gets no rows. Its totals stay zero and are still recorded
    // below, so a well that is shut later is plotted at zero from then on.
    if (SumWellLayers(s, w, totals) && CompletedLayers(s, w, layers)) {
      for (int32_t k = layers.top; k <= layers.bottom; ++k) {
        const LayerRates q = WellLayerRates(s, w, k);
        row.Clear();
        row.Int(s.NSTEP).Real(s.StepEndTime).Int(n).Text(DeckWellName(s, w));
        row.Int(layers.i).Int(layers.j).Int(k).Real(q.oil).Real(q.gas).Real(q.water);
        row.Real(s.LayerCumOil(w, k)).Real(s.LayerCumGas(w, k)).Real(s.LayerCumWater(w, k));
        row.Real(s.BHFPCALC(w, k)).Real(s.BHFP(w, k)).Real(s.PID(w, k)).End();
        Put(wells_, row.Data(), row.Length());
      }
      // The well's totals over its layers, as the summary holds them.
      row.Clear();
      row.Int(s.NSTEP).Real(s.StepEndTime).Int(n).Text(DeckWellName(s, w)).Text(names_.Name(s, w));
      row.Real(totals.oil).Real(totals.gas).Real(totals.water);
      row.Real(totals.cum_oil).Real(totals.cum_gas).Real(totals.cum_water).Real(totals.bhp);
      row.Real(WaterCut(totals.oil, totals.water));
      // Gas is in MCF/D and the column in SCF/STB, hence the factor: 500 MCF/D with 1000 STB/D of
      // oil gives 500000 / 1000 = 500.
      row.Real(GasOilRatio(totals.oil, totals.gas * 1000.0f)).End();
      Put(well_totals_, row.Data(), row.Length());
      if (record) {
        // Set once, so the well's curves start at its first active step. Number and name are
        // overwritten at each active step, and the plot titles show the latest ones.
        if (ws.first[w - 1] < 0) ws.first[w - 1] = at;
        ws.wellnum[w - 1] = n;
        const std::string_view name = DeckWellName(s, w);
        std::memcpy(ws.name[w - 1], name.data(), name.size());
        ws.name[w - 1][name.size()] = '\0';
      }
    }
    if (record) {
      ws.oil[w - 1][at] = totals.oil;
      ws.gas[w - 1][at] = totals.gas;
      ws.water[w - 1][at] = totals.water;
      ws.bhp[w - 1][at] = totals.bhp;
    }
  }
  if (record) {
    // Slots above the highest well number hold no well at this step.
    for (int32_t w = s.NWELLMAX + 1; w <= MaxWells; ++w) {
      // NWELLMAX + 1 lies below 1 if NWELLMAX is negative, and index w - 1 would then fall before
      // the arrays.
      if (w < 1) continue;
      ws.oil[w - 1][at] = ws.gas[w - 1][at] = ws.water[w - 1][at] = ws.bhp[w - 1][at] = 0.0f;
    }
    // Raised last, when the column is complete for all slots.
    ws.steps = at + 1;
  }
  Flush(wells_);
  Flush(well_totals_);
}

// Writes the history rows not yet written, normally just the new one. After a restart from step 40
// the first call finds history_rows_ 0 and a history of 41 steps, and writes rows 1 to 41; only
// row 41 has fluids in place and a block count.
void ResultsWriter::CompletedStep(const ReservoirState& s) {
  if (!EnsureFiles(s)) return;
  const int32_t last = s.HistoryLength < MaxTimeSteps ? s.HistoryLength : MaxTimeSteps;
  const auto& h = s.StepHistory;
  CsvLine row;
  for (int32_t n = history_rows_ + 1; n <= last; ++n) {
    row.Clear();
    row.Int(n);
    for (int32_t q = HistTime; q < HistoryQuantities; ++q) row.Real(h[q](n));
    row.Real(WaterCut(h[HistOilRate](n), h[HistWaterRate](n)));
    // The fluids in place are those of this step; the earlier steps that a
    // restart record brought along have none.
    if (n == s.NSTEP) {
      row.Real(s.OilInPlace).Real(s.GasInPlace);
    } else {
      row.Text("").Text("");
    }
    row.Real(RecoveryFactor(s, h[HistCumOil](n)));
    // The blocks out of their physical range in this step (the watch of the
    // run); none for day 0 and for the steps a restart record brought along.
    if (n == s.NSTEP) {
      row.Int(s.StepOutOfRangeBlocks);
    } else {
      row.Text("");
    }
    row.End();
    Put(history_, row.Data(), row.Length());
  }
  // Never lowered, so a step already written is not written twice. Once the history is at
  // MaxTimeSteps, last stops growing and no further rows are added.
  if (last > history_rows_) history_rows_ = last;
  Flush(history_);
}

namespace {

// Colours of the phases and of the other quantities.
constexpr const char* kOil = "#2e7d32";
constexpr const char* kGas = "#c62828";
constexpr const char* kWater = "#1565c0";
constexpr const char* kPressure = "#212121";
constexpr const char* kAquifer = "#00838f";

// The caller must keep last within the history's capacity, as FieldPlots does. Axis 0 takes the
// left title given to MakePlot and axis 1 the right one, so a series belongs on the axis whose
// unit it has.
PlotSeries HistorySeries(const StepState& s, int32_t last, HistoryIndex q, const char* label,
                         const char* color, int axis, bool dashed = false) {
  PlotSeries series;
  series.label = label;
  series.color = color;
  series.axis = axis;
  series.dashed = dashed;
  for (int32_t n = 1; n <= last; ++n) {
    series.x.push_back(s.StepHistory[HistTime](n));
    series.y.push_back(s.StepHistory[q](n));
  }
  return series;
}

Plot MakePlot(const char* section, const char* title, const char* left, const char* right) {
  Plot p;
  p.section = section;
  p.title = title;
  p.y_title[0] = left;
  p.y_title[1] = right;
  return p;
}

std::vector<Plot> FieldPlots(const ReservoirState& s) {
  const int32_t last = s.HistoryLength < MaxTimeSteps ? s.HistoryLength : MaxTimeSteps;
  const char* field = "Field";
  std::vector<Plot> plots;

  Plot rates = MakePlot(field, "Field production rates", "Oil and water rate (STB/D)",
                        "Gas rate (MCF/D)");
  rates.series.push_back(HistorySeries(s, last, HistOilRate, "Oil (STB/D)", kOil, 0));
  rates.series.push_back(HistorySeries(s, last, HistWaterRate, "Water (STB/D)", kWater, 0));
  rates.series.push_back(HistorySeries(s, last, HistGasRate, "Gas (MCF/D)", kGas, 1));
  plots.push_back(rates);

  Plot ratios = MakePlot(field, "Producing gas/oil and water/oil ratios", "GOR (SCF/STB)",
                         "WOR (STB/STB)");
  ratios.series.push_back(HistorySeries(s, last, HistGOR, "GOR (SCF/STB)", kGas, 0));
  ratios.series.push_back(HistorySeries(s, last, HistWOR, "WOR (STB/STB)", kWater, 1));
  plots.push_back(ratios);

  Plot pressure = MakePlot(field, "Pore-volume weighted average reservoir pressure",
                           "Pressure (psia)", "");
  pressure.include_zero = false;
  pressure.series.push_back(
      HistorySeries(s, last, HistPressure, "Average pressure (psia)", kPressure, 0));
  plots.push_back(pressure);

  Plot recovery = MakePlot(field, "Water cut and oil recovery", "Fraction", "");
  // These two curves are not history quantities, so they are computed here step by step, with the
  // same functions that CompletedStep uses. The page and history.csv therefore agree.
  PlotSeries cut, recovered;
  cut.label = "Water cut (fraction)";
  cut.color = kWater;
  recovered.label = "Oil recovery factor (fraction)";
  recovered.color = kOil;
  for (int32_t n = 1; n <= last; ++n) {
    const double t = s.StepHistory[HistTime](n);
    cut.x.push_back(t);
    cut.y.push_back(WaterCut(s.StepHistory[HistOilRate](n), s.StepHistory[HistWaterRate](n)));
    recovered.x.push_back(t);
    recovered.y.push_back(RecoveryFactor(s, s.StepHistory[HistCumOil](n)));
  }
  recovery.series = {cut, recovered};
  plots.push_back(recovery);

  Plot injection = MakePlot(field, "Field injection rates", "Water injection rate (STB/D)",
                            "Gas injection rate (MCF/D)");
  injection.series.push_back(
      HistorySeries(s, last, HistWaterInjRate, "Water injection (STB/D)", kWater, 0));
  injection.series.push_back(HistorySeries(s, last, HistGasInjRate,
                                           "Gas injection (MCF/D)", kGas, 1));
  plots.push_back(injection);

  Plot aquifer = MakePlot(field, "Aquifer influx", "Influx rate (MSTB/D)",
                          "Cumulative influx (MMSTB)");
  aquifer.series.push_back(
      HistorySeries(s, last, HistAquiferRate, "Influx rate (MSTB/D)", kAquifer, 0));
  aquifer.series.push_back(HistorySeries(s, last, HistAquiferCum,
                                         "Cumulative influx (MMSTB)", kAquifer, 1,
                                         true));
  plots.push_back(aquifer);

  Plot cumulative = MakePlot(field, "Cumulative production and injection",
                             "Oil and water (MSTB)", "Gas (MMCF)");
  cumulative.series.push_back(HistorySeries(s, last, HistCumOil, "Oil (MSTB)", kOil, 0));
  cumulative.series.push_back(HistorySeries(s, last, HistCumWater, "Water (MSTB)", kWater, 0));
  // Injected and produced amounts of a phase share its colour, and the dashes tell them apart.
  cumulative.series.push_back(
      HistorySeries(s, last, HistCumWaterInj, "Water injected (MSTB)", kWater, 0, true));
  cumulative.series.push_back(
      HistorySeries(s, last, HistCumGas, "Gas (MMCF)", kGas, 1));
  cumulative.series.push_back(
      HistorySeries(s, last, HistCumGasInj, "Gas injected (MMCF)", kGas, 1, true));
  plots.push_back(cumulative);
  return plots;
}

}  // namespace

namespace {

// "Well N" and the well's name when it has one.
std::string WellTitle(const ResultsWriter::WellSeries& ws, int32_t w) {
  // Slot and well number can differ: the slot only indexes the arrays, and the title shows the
  // number.
  std::string title = "Well " + std::to_string(ws.wellnum[w - 1]);
  if (ws.name[w - 1][0] != '\0') title += std::string(" ") + ws.name[w - 1];
  return title;
}

// The flowing pressures of all wells on one plot.
Plot FlowingPressurePlot(const ResultsWriter::WellSeries& ws) {
  static const char* const kWellColors[] = {"#1565c0", "#c62828", "#2e7d32", "#6a1b9a",
                                            "#ef6c00", "#00838f", "#4e342e", "#ad1457"};
  Plot bhp = MakePlot("Wells", "Calculated flowing pressure of the top completed layer",
                      "Pressure (psia)", "");
  bhp.include_zero = false;
  for (int32_t w = 1; w <= MaxWells; ++w) {
    const int32_t first = ws.first[w - 1];
    // The slot never held an active well in a recorded step, so it has no curve and uses up no
    // colour.
    if (first < 0) continue;
    PlotSeries p;
    p.label = WellTitle(ws, w) + " (psia)";
    // The number of curves so far picks the colour, so it must be read before the new curve is
    // added. With eight colours the ninth well gets index 8 % 8 = 0, the first colour again.
    p.color = kWellColors[bhp.series.size() % (sizeof kWellColors / sizeof kWellColors[0])];
    for (int32_t n = first; n < ws.steps; ++n) {
      p.x.push_back(ws.days[n]);
      p.y.push_back(ws.bhp[w - 1][n]);
    }
    bhp.series.push_back(std::move(p));
  }
  return bhp;
}

// The oil, water and gas rates of well slot w, from its first recorded step.
Plot WellRatePlot(const ResultsWriter::WellSeries& ws, int32_t w) {
  // Must not be negative, as it is the start index of the loop below; Finish skips the slots that
  // were never active.
  const int32_t first = ws.first[w - 1];
  Plot p = MakePlot("Wells", "", "Oil and water rate (STB/D)", "Gas rate (MCF/D)");
  p.title = WellTitle(ws, w) + ": rates of all its completed layers";
  PlotSeries oil, water, gas;
  oil.label = "Oil (STB/D)";
  oil.color = kOil;
  water.label = "Water (STB/D)";
  water.color = kWater;
  gas.label = "Gas (MCF/D)";
  gas.color = kGas;
  gas.axis = 1;
  for (int32_t n = first; n < ws.steps; ++n) {
    oil.x.push_back(ws.days[n]);
    oil.y.push_back(ws.oil[w - 1][n]);
    water.x.push_back(ws.days[n]);
    water.y.push_back(ws.water[w - 1][n]);
    gas.x.push_back(ws.days[n]);
    gas.y.push_back(ws.gas[w - 1][n]);
  }
  p.series = {oil, water, gas};
  return p;
}

// The page heading with the run title, and the note on the step history.
std::string PageHeading(const ReservoirState& s) {
  // The title may fill its whole field without a terminating zero, so the length is bounded by the
  // field. A title of blanks only is trimmed to nothing and the heading then has no colon.
  const size_t title_length = strnlen(s.RunTitle, RunTitleLength);
  std::string_view title(s.RunTitle, title_length);
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  std::string heading = "QUARLING (RELEASE 1.1) results";
  if (!title.empty()) heading += ": " + std::string(title);
  return heading;
}

std::string PageNote(const StepState& s) {
  const int32_t steps = s.HistoryLength < MaxTimeSteps ? s.HistoryLength : MaxTimeSteps;
  std::string note = std::to_string(steps) + (steps == 1 ? " time step" : " time steps") +
                     " in the step history";
  // Without steps there is no last time to read, since the history counts from 1, and the note
  // gives only the number.
  if (steps > 0) {
    note += ", " + TickLabel(s.StepHistory[HistTime](steps), 3) + " days";
  }
  note += ". Rates are averages over each time step, plotted at its end.";
  return note;
}

}  // namespace

bool ResultsWriter::Finish(const ReservoirState& s) {
  // Without Open there is nothing to finish, and no file is created.
  if (!opened_) return ok_;
  // A run that ended before its first step still leaves the CSV files with
  // their header rows.
  EnsureFiles(s);
  // Set before the files are closed, so that a failure from here on is reported as incomplete
  // results and not as a run that goes on.
  finishing_ = true;
  CloseAll();
  if (!ok_) return false;

  // The field plots, the flowing pressures of all wells on one plot, then the
  // rates well by well; a plot whose every series is zero is left out.
  std::vector<Plot> plots;
  for (Plot& p : FieldPlots(s)) {
    if (DropZeroSeries(p)) plots.push_back(std::move(p));
  }
  const WellSeries& ws = *series_;
  Plot bhp = FlowingPressurePlot(ws);
  if (DropZeroSeries(bhp)) plots.push_back(std::move(bhp));
  for (int32_t w = 1; w <= MaxWells; ++w) {
    if (ws.first[w - 1] < 0) continue;
    Plot p = WellRatePlot(ws, w);
    if (DropZeroSeries(p)) plots.push_back(std::move(p));
  }
  const std::string page = RenderPlotsPage(PageHeading(s), PageNote(s), plots);

  // A local file that CloseAll does not know, so it is closed explicitly below, even after a
  // failed write.
  File html;
  if (!OpenFile(html, kPlotsFile, "")) return false;
  Put(html, page.data(), page.size());
  const bool closed = CloseFile(html);
  // Both are needed: a failed Put clears ok_, although the close after it may succeed.
  return ok_ && closed;
}

}  // namespace quarling
