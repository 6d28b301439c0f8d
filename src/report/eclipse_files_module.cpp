// The Eclipse-format writer, built as the module libquarling_eclipse.so with
// opm-common (see report/eclipse_output.h).
#include "report/eclipse_output.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include <opm/common/utility/TimeService.hpp>
#include <opm/input/eclipse/EclipseState/Grid/EclipseGrid.hpp>
#include <opm/input/eclipse/EclipseState/Grid/NNC.hpp>
#include <opm/input/eclipse/Units/UnitSystem.hpp>
#include <opm/io/eclipse/EclFile.hpp>
#include <opm/io/eclipse/EclOutput.hpp>
#include <opm/io/eclipse/OutputStream.hpp>
#include <opm/output/eclipse/DoubHEAD.hpp>
#include <opm/output/eclipse/InteHEAD.hpp>
#include <opm/output/eclipse/LogiHEAD.hpp>

#include "report/eclipse_quantities.h"
#include "report/output_files.h"
#include "deck/block_input.h"
#include "state/fluid.h"
#include "state/units.h"

namespace quarling {

namespace {

namespace OS = Opm::EclIO::OutputStream;

constexpr double kFeetToMetres = 0.3048;
constexpr double kSecondsPerDay = 86400.0;
// Years as the summary counts them: days over 365.25.
constexpr float kDaysPerYear = 365.25f;

// The summary vectors, in the order of the summary file.
enum FieldVector : int32_t {
  // The enumerators index kField and the columns of Store::field, and WriteSummary writes the
  // columns in this order. A new vector needs its name at the same place in kField; kFieldVectors
  // stays last because it is the count.
  kFOPR, kFWPR, kFGPR, kFGIR, kFWIR, kFOPT, kFWPT, kFGPT, kFGIT, kFWIT,
  kFGOR, kFWCT, kFPR, kFOIP, kFGIP, kFWIP, kFAQR, kFAQT, kFieldVectors
};
// The same scheme for one well: these index kWell and the last dimension of Store::wells.
enum WellVector : int32_t {
  kWOPR, kWWPR, kWGPR, kWGIR, kWWIR, kWOPT, kWWPT, kWGPT, kWGIT, kWWIT,
  kWBHP, kWGOR, kWWCT, kWellVectors
};

struct VectorName {
  const char* keyword;
  const char* unit;
};
constexpr VectorName kField[kFieldVectors] = {
    {"FOPR", "STB/DAY"},  {"FWPR", "STB/DAY"},  {"FGPR", "MSCF/DAY"}, {"FGIR", "MSCF/DAY"},
    {"FWIR", "STB/DAY"},  {"FOPT", "STB"},      {"FWPT", "STB"},      {"FGPT", "MSCF"},
    {"FGIT", "MSCF"},     {"FWIT", "STB"},      {"FGOR", "MSCF/STB"}, {"FWCT", ""},
    {"FPR", "PSIA"},      {"FOIP", "STB"},      {"FGIP", "MSCF"},     {"FWIP", "STB"},
    {"FAQR", "STB/DAY"},  {"FAQT", "STB"}};
constexpr VectorName kWell[kWellVectors] = {
    {"WOPR", "STB/DAY"},  {"WWPR", "STB/DAY"}, {"WGPR", "MSCF/DAY"}, {"WGIR", "MSCF/DAY"},
    {"WWIR", "STB/DAY"},  {"WOPT", "STB"},     {"WWPT", "STB"},      {"WGPT", "MSCF"},
    {"WGIT", "MSCF"},     {"WWIT", "STB"},     {"WBHP", "PSIA"},     {"WGOR", "MSCF/STB"},
    {"WWCT", ""}};

constexpr int32_t kMaxBlocks = MaxNX * MaxNY * MaxNZ;

// Splits a signed well quantity into production and injection. A gas rate of -500 gives
// Positive(-500) = 0 for WGPR and Positive(500) = 500 for WGIR.
float Positive(float v) { return v > 0.0f ? v : 0.0f; }

}  // namespace

// The files of one run, written as the run goes (see report/eclipse_output.h).
class EclipseFileWriter final : public EclipseWriter {
 public:
  EclipseFileWriter(std::string base, Date start, std::ostream& console);
  ~EclipseFileWriter() override;
  EclipseFileWriter(const EclipseFileWriter&) = delete;
  EclipseFileWriter& operator=(const EclipseFileWriter&) = delete;

  void ProtectFile(const std::string& path, const char* role) override;
  bool Open() override;
  void Start(const ReservoirState& s) override;
  void InitialState(const ReservoirState& s) override;
  void WellStep(const ReservoirState& s) override;
  void SummaryReport(const ReservoirState& s) override;
  void CompletedStep(const ReservoirState& s) override;
  bool Finish(const ReservoirState& s) override;
  bool Ok() const override { return ok_; }
  std::string FileName(const char* extension) const override;

  // The summary rows and the restart bookkeeping.
  struct Store;

 private:
  // Gate of the writing calls: true only after a successful Open and while nothing has failed. Its
  // first pass also clears away old output.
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
  // Open sets opened_ even when it then fails. ok_ starts true, Fail turns it false and nothing
  // sets it back, so one failure ends all further writing.
  bool opened_ = false, started_ = false, finishing_ = false, ok_ = true;
  bool restart_written_ = false;  // BASE.UNRST holds a report
  RunFileGuard guard_;
  std::unique_ptr<Store> store_;
  SummaryWellNames names_;
};

// Everything collected during the run for the summary files, which are written only in Finish. The
// arrays have fixed maximum sizes, so the constructor allocates the store on the heap once.
struct EclipseFileWriter::Store {
  static constexpr int32_t kRows = MaxTimeSteps + 1;  // day 0 and every step

  // Summary rows.
  int32_t rows = 0;
  // These rows start uninitialised; AddRow clears the vectors of a row before filling it, so only
  // entries below `rows` may be read.
  float time[kRows];
  int32_t seq[kRows];
  float field[kRows][kFieldVectors];
  float wells[kRows][MaxWells][kWellVectors];
  // True once a well was active in any recorded step. It decides which wells get columns, and
  // those columns then run through all rows.
  bool well_seen[MaxWells];

  // The wells of the step in progress (from the well bookkeeping).
  int32_t well_step = -1;
  bool well_active[MaxWells];
  WellTotals well_totals[MaxWells];

  // Restart reports: the last report number written and the step of the
  // last summary report.
  int32_t reports = 0;
  int32_t report_step = -1;

  // The active blocks (pore volume above 0), in the natural order of the
  // files (I fastest, then J, then K): the active index of each block, -1
  // for an inactive one.
  bool active_map = false;
  int32_t nactive = 0;
  int32_t active_index[kMaxBlocks];
};

// The store's arrays have no initial values of their own; the well flags are set here because
// AddRow and WriteSummary test them before any step need have set them.
EclipseFileWriter::EclipseFileWriter(std::string base, Date start, std::ostream& console)
    : base_(std::move(base)), start_(start), console_(&console), store_(new Store) {
  store_->rows = 0;
  for (int32_t w = 0; w < MaxWells; ++w) {
    store_->well_seen[w] = false;
    store_->well_active[w] = false;
  }
  const std::filesystem::path path(base_);
  directory_ = path.parent_path().string();  // empty: the working directory
  name_ = path.filename().string();
}

EclipseFileWriter::~EclipseFileWriter() = default;

// Without a file name the library gets nothing to join, so the name is put together by hand.
std::string EclipseFileWriter::FileName(const char* extension) const {
  if (name_.empty()) return base_ + "." + extension;
  return OS::outputFileName(OS::ResultSet{directory_, name_}, extension);
}

// Only the first failure is printed, since the later ones usually follow from it. The ending
// depends on finishing_: during the run it says that the simulation continues, in Finish that the
// files are incomplete.
void EclipseFileWriter::Fail(const std::string& message) {
  if (ok_) {
    *console_ << message
              << (finishing_ ? " - the Eclipse files are incomplete"
                             : " - the run goes on without further Eclipse files")
              << std::endl;
  }
  ok_ = false;
}

void EclipseFileWriter::ProtectFile(const std::string& path, const char* role) {
  guard_.Protect(path, role);
}

bool EclipseFileWriter::CheckNotProtected(const std::string& path) {
  if (const char* role = guard_.RoleOf(path)) {
    Fail("Eclipse file '" + path + "' is the " + role + " of the run");
    return false;
  }
  return true;
}

// Append mode creates a missing file but leaves the contents of an existing one alone. A
// successful test of a new path therefore leaves an empty file behind, which WriteRestart has to
// remove.
bool EclipseFileWriter::CanCreate(const std::string& path) {
  // The library's streams do not report a file they cannot open: try first.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (f == nullptr) {
    const int error = errno;
    // errno was cleared before the call, so a value of 0 here means that fopen gave no reason; EIO
    // then stands in to keep the message meaningful.
    Fail("Cannot write Eclipse file '" + path + "': " + std::strerror(error != 0 ? error : EIO));
    return false;
  }
  std::fclose(f);
  return true;
}

// Checks the base name and creates its directory, but touches no output file yet; that waits for
// EnsureStarted. Files to be protected by ProtectFile must be registered before this call for the
// base name to be checked against them.
bool EclipseFileWriter::Open() {
  opened_ = true;
  if (name_.empty() || name_ == "." || name_ == "..") {
    Fail("Eclipse base name '" + base_ + "' names no file");
    return false;
  }
  if (const char* role = guard_.RoleOf(base_)) {
    Fail("Eclipse base name '" + base_ + "' is the " + role + " of the run");
    return false;
  }
  if (!directory_.empty()) {
    // CreateDirectory gives 0 on success and otherwise an error number that strerror can
    // translate.
    if (const int error = CreateDirectory(directory_)) {
      Fail("Cannot create Eclipse directory '" + directory_ + "': " + std::strerror(error));
      return false;
    }
  }
  return ok_;
}

bool EclipseFileWriter::EnsureStarted(const ReservoirState& s) {
  if (!opened_ || !ok_) return false;
  if (started_) return true;
  // Set before the checks so that they run once only. If one fails, ok_ is false and later calls
  // already return at the first test.
  started_ = true;
  // The restart files are named in the run head, read before the first step.
  guard_.ProtectRestartFiles(s);
  // All five names are checked before the loop below deletes anything, so a clash with a file of
  // the run leaves the old files in place.
  for (const char* ext : {"EGRID", "INIT", "UNRST", "SMSPEC", "UNSMRY"}) {
    if (!CheckNotProtected(FileName(ext))) return false;
  }
  // The summary and restart files of an earlier run of this BASE go: this
  // run's come in their place (the restart stream appends to a file it finds).
  for (const char* ext : {"UNRST", "SMSPEC", "UNSMRY"}) {
    const std::string path = FileName(ext);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::remove(path, ec)) {
      Fail("Cannot replace Eclipse file '" + path + "': " + ec.message());
      return false;
    }
  }
  return ok_;
}

// Numbers the active blocks in file order; pore volumes 5, 0, 3 give indices 0, -1, 1 and nactive
// = 2. The map is built once and kept, so every restart report has the same array length and order
// as INIT. Dimensions out of range return false without a message, because active_index could not
// hold them.
bool EclipseFileWriter::BuildActiveMap(const ReservoirState& s) {
  Store& st = *store_;
  if (st.active_map) return true;
  if (!GridDimensionsInRange(s)) return false;
  st.nactive = 0;
  int32_t g = 0;
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i, ++g) {
        st.active_index[g] = s.PV(i, j, k) > 0.0f ? st.nactive++ : -1;
      }
  st.active_map = true;
  return true;
}

namespace {

// Active-cell arrays in the files' order.
template <typename T, typename F>
std::vector<T> ActiveArray(const ReservoirState& s, const int32_t* active_index, int32_t nactive,
                           F value) {
  std::vector<T> out(static_cast<size_t>(nactive));
  int32_t g = 0;
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i, ++g) {
        const int32_t a = active_index[g];
        if (a >= 0) out[static_cast<size_t>(a)] = value(i, j, k);
      }
  return out;
}

// Block arrays written as they are, by keyword.
struct StoredArray {
  const char* keyword;
  const BlockArray ReservoirState::*array;
};

// The stream type is a template parameter because the INIT and the restart stream are different
// classes with the same write call.
template <typename Stream>
void WriteStoredArrays(Stream& out, const ReservoirState& s, const int32_t* active_index,
                       int32_t nactive, std::initializer_list<StoredArray> arrays) {
  for (const StoredArray& a : arrays) {
    const BlockArray& values = s.*a.array;
    out.write(a.keyword, ActiveArray<float>(s, active_index, nactive,
                                            [&](int32_t i, int32_t j, int32_t k) {
                                              return values(i, j, k);
                                            }));
  }
}

std::time_t StartTime(const EclipseWriter::Date& d) {
  return Opm::TimeService::mkdate(d.year, d.month, d.day);
}

// The header arrays of the INIT and restart files at `days` after the start.
struct Headers {
  std::vector<int> inte;
  std::vector<bool> logi;
  std::vector<double> doub;
};

// Builds the three header arrays from one elapsed time, so that the calendar date in INTEHEAD and
// the time in DOUBHEAD agree. Days become seconds first: 1.5 days are 129600 s. The units are
// declared as FIELD with all three phases active, and nactive must equal the length of the arrays
// that follow.
Headers MakeHeaders(const ReservoirState& s, int32_t nactive, std::time_t start, double days,
                    int32_t step, int32_t report) {
  namespace RIO = Opm::RestartIO;
  const double elapsed = days * kSecondsPerDay;
  Headers h;
  h.inte = RIO::InteHEAD{}
               .dimensions(s.NX, s.NY, s.NZ)
               .numActive(nactive)
               .unitConventions(Opm::UnitSystem::newFIELD())
               .activePhases(RIO::InteHEAD::Phases{1, 1, 1})
               .calendarDate(RIO::getSimulationTimePoint(start, elapsed))
               .stepParam(step, report)
               .variousParam(100, 100)
               .data();
  h.logi = RIO::LogiHEAD{}.data();
  RIO::DoubHEAD::TimeStamp ts;
  ts.start = std::chrono::system_clock::from_time_t(start);
  ts.elapsed = std::chrono::duration<double, std::chrono::seconds::period>(elapsed);
  h.doub = RIO::DoubHEAD{}.timeStamp(ts).data();
  return h;
}

}  // namespace

// Writes the files that describe the fixed grid. A restart run leaves here before the active map
// is built, which is why WriteRestart calls BuildActiveMap itself.
void EclipseFileWriter::Start(const ReservoirState& s) {
  if (!EnsureStarted(s)) return;
  if (s.IREOPT >= 1) {
    *console_ << "Restart run: no " << FileName("EGRID") << " and " << FileName("INIT")
              << " (a restart record holds no block sizes; the run that wrote the record has"
                 " them)"
              << std::endl;
    return;
  }
  if (!BuildActiveMap(s)) return;
  WriteGrid(s);
  WriteInit(s);
}

void EclipseFileWriter::WriteGrid(const ReservoirState& s) {
  if (!ok_) return;
  const std::string path = FileName("EGRID");
  if (!CanCreate(path)) return;
  const int32_t nx = s.NX, ny = s.NY, nz = s.NZ;
  // Pillars at the block edges: x from the lengths of row 1, y from the
  // widths of column 1 (layer 1), vertical from the shallowest top to the
  // deepest bottom. Depths are positive downwards, as the files keep them.
  std::vector<double> x(static_cast<size_t>(nx) + 1, 0.0), y(static_cast<size_t>(ny) + 1, 0.0);
  for (int32_t i = 1; i <= nx; ++i) x[i] = x[i - 1] + s.DX(i, 1, 1);
  for (int32_t j = 1; j <= ny; ++j) y[j] = y[j - 1] + s.DY(1, j, 1);
  // Eight corner depths per block, stored as a lattice of 2*nx by 2*ny by 2*nz values with x
  // fastest. Neighbouring blocks keep separate corners, so their tops may differ.
  std::vector<double> zcorn(static_cast<size_t>(8) * nx * ny * nz);
  double zmin = 0.0, zmax = 0.0;
  bool first = true;
  // Strides of that lattice: one step in y skips 2*nx values, one step in z skips 4*nx*ny.
  const size_t row = static_cast<size_t>(2) * nx;
  const size_t layer = row * 2 * ny;
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) {
        const float half = 0.5f * s.DZ(i, j, k);
        const double top = s.DEPTH(i, j, k) - half;
        const double bottom = s.DEPTH(i, j, k) + half;
        // The depth range covers inactive blocks too, since their corners are also in the grid.
        if (first || top < zmin) zmin = top;
        if (first || bottom > zmax) zmax = bottom;
        first = false;
        for (int t = 0; t < 2; ++t)
          for (int sj = 0; sj < 2; ++sj)
            for (int si = 0; si < 2; ++si) {
              // t selects top or bottom, sj and si the side in y and x. With nx = 2 and ny = 1,
              // row is 4 and layer 8; the bottom corner at t = 1, sj = 0, si = 1 of block (2,1,1)
              // lies at 8 + 0 + 2 + 1 = 11 of 16.
              const size_t at = (2 * static_cast<size_t>(k - 1) + t) * layer +
                                (2 * static_cast<size_t>(j - 1) + sj) * row +
                                2 * static_cast<size_t>(i - 1) + si;
              zcorn[at] = (t == 0 ? top : bottom) * kFeetToMetres;
            }
      }
  // With no vertical extent both ends of a pillar would coincide and define no line; one foot of
  // length keeps them apart.
  if (!(zmax > zmin)) zmax = zmin + 1.0;
  std::vector<double> coord;
  // Six numbers for each of the (nx+1)*(ny+1) pillars: x, y, z of the upper end, then of the lower
  // end. Both ends share x and y, so the pillars are vertical.
  coord.reserve(static_cast<size_t>(6) * (nx + 1) * (ny + 1));
  for (int32_t j = 0; j <= ny; ++j)
    for (int32_t i = 0; i <= nx; ++i) {
      for (double z : {zmin, zmax}) {
        coord.push_back(x[i] * kFeetToMetres);
        coord.push_back(y[j] * kFeetToMetres);
        coord.push_back(z * kFeetToMetres);
      }
    }
  std::vector<int> actnum(static_cast<size_t>(nx) * ny * nz);
  // The active map already has the order of ACTNUM; it must have been built, which Start does
  // before calling WriteGrid.
  for (size_t g = 0; g < actnum.size(); ++g) actnum[g] = store_->active_index[g] >= 0 ? 1 : 0;
  try {
    // The library's grid holds metres and writes the EGRID file in feet.
    const Opm::EclipseGrid grid(std::array<int, 3>{nx, ny, nz}, coord, zcorn, actnum.data());
    grid.save(path, false, std::vector<Opm::NNCdata>{}, Opm::UnitSystem::newFIELD());
  } catch (const std::exception& e) {
    Fail("Cannot write Eclipse file '" + path + "': " + e.what());
    return;
  }
  CheckFile(path);
}

// Writes the static block data. Like WriteGrid it needs the active map and does nothing once ok_
// is false, so a failed EGRID also means no INIT.
void EclipseFileWriter::WriteInit(const ReservoirState& s) {
  if (!ok_) return;
  const std::string path = FileName("INIT");
  if (!CanCreate(path)) return;
  const Store& st = *store_;
  const int32_t* act = st.active_index;
  const int32_t n = st.nactive;
  // INIT describes day 0, with step and report number 0.
  const Headers h = MakeHeaders(s, n, StartTime(start_), 0.0, 0, 0);
  try {
    OS::Init init(OS::ResultSet{directory_, name_}, OS::Formatted{false});
    init.write("INTEHEAD", h.inte);
    init.write("LOGIHEAD", h.logi);
    init.write("DOUBHEAD", h.doub);
    // Pore volumes of every block, in reservoir barrels; the other arrays
    // hold the active blocks only.
    std::vector<float> porv(static_cast<size_t>(s.NX) * s.NY * s.NZ, 0.0f);
    size_t g = 0;
    for (int32_t k = 1; k <= s.NZ; ++k)
      for (int32_t j = 1; j <= s.NY; ++j)
        for (int32_t i = 1; i <= s.NX; ++i, ++g) {
          if (act[g] >= 0) porv[g] = s.PV(i, j, k) * units::BarrelsPerCubicFoot;
        }
    init.write("PORV", porv);
    auto real = [&](const char* kw, auto value) {
      init.write(kw, ActiveArray<float>(s, act, n, value));
    };
    WriteStoredArrays(init, s, act, n,
                      {{"DEPTH", &ReservoirState::DEPTH},
                       {"DX", &ReservoirState::DX},
                       {"DY", &ReservoirState::DY},
                       {"DZ", &ReservoirState::DZ}});
    // Depths refer to block centres: a centre at 5000 ft with DZ = 20 ft has its top at 4990 ft.
    real("TOPS", [&](int32_t i, int32_t j, int32_t k) {
      return s.DEPTH(i, j, k) - 0.5f * s.DZ(i, j, k);
    });
    real("NTG", [&](int32_t i, int32_t j, int32_t k) {
      const float dz = s.DZ(i, j, k);
      // Net over gross thickness, 15 ft of 20 ft giving 0.75. A block without thickness gets 0 to
      // avoid the division.
      return dz > 0.0f ? s.DZNET(i, j, k) / dz : 0.0f;
    });
    WriteStoredArrays(init, s, act, n,
                      {{"PORO", &ReservoirState::PHI},
                       {"PERMX", &ReservoirState::KX},
                       {"PERMY", &ReservoirState::KY},
                       {"PERMZ", &ReservoirState::KZ}});
    // Transmissibility to the next block in +I, +J, +K (the face arrays hold
    // the face on the lower side of each block), RB.cp/D/psi.
    real("TRANX", [&](int32_t i, int32_t j, int32_t k) {
      // In the last block of a direction this reads the face one past the grid, NX + 1 here, so
      // the face arrays must have an entry there; TRANY and TRANZ rely on the same.
      return s.TX(i + 1, j, k) * units::BarrelsPerCubicFoot;
    });
    real("TRANY", [&](int32_t i, int32_t j, int32_t k) {
      return s.TY(i, j + 1, k) * units::BarrelsPerCubicFoot;
    });
    real("TRANZ", [&](int32_t i, int32_t j, int32_t k) {
      return s.TZ(i, j, k + 1) * units::BarrelsPerCubicFoot;
    });
    // The region numbers of the blocks serve as table numbers and are written as integers, rock
    // regions here and PVT regions below.
    init.write("SATNUM", ActiveArray<int>(s, act, n, [&](int32_t i, int32_t j, int32_t k) {
                 return static_cast<int>(s.IROCK(i, j, k));
               }));
    init.write("PVTNUM", ActiveArray<int>(s, act, n, [&](int32_t i, int32_t j, int32_t k) {
                 return static_cast<int>(s.IPVT(i, j, k));
               }));
  } catch (const std::exception& e) {
    Fail("Cannot write Eclipse file '" + path + "': " + e.what());
    return;
  }
  CheckFile(path);
}

// Adds one report to the unified restart file. The stream is opened anew for every report and
// closed when the try block ends, so earlier reports are already on disk while the run goes on.
void EclipseFileWriter::WriteRestart(const ReservoirState& s, int32_t step, int32_t report) {
  if (!EnsureStarted(s) || !BuildActiveMap(s)) return;
  const std::string path = FileName("UNRST");
  // Only the first report tests the path; afterwards the file holds reports of this run and is
  // appended to.
  if (!restart_written_ && !CanCreate(path)) return;
  const Store& st = *store_;
  const int32_t* act = st.active_index;
  const int32_t n = st.nactive;
  const Headers h = MakeHeaders(s, n, StartTime(start_), s.ETI, step, report);
  try {
    if (!restart_written_) {
      // The check above left an empty file: the stream starts a new one.
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
    OS::Restart rst(OS::ResultSet{directory_, name_}, report, OS::Formatted{false},
                    OS::Unified{true});
    rst.write("INTEHEAD", h.inte);
    rst.write("LOGIHEAD", h.logi);
    rst.write("DOUBHEAD", h.doub);
    rst.message("STARTSOL");
    WriteStoredArrays(rst, s, act, n,
                      {{"PRESSURE", &ReservoirState::P},
                       {"SWAT", &ReservoirState::SW},
                       {"SGAS", &ReservoirState::SG},
                       {"SOIL", &ReservoirState::SO}});
    // The solution gas/oil ratio of the block's oil (MSCF/STB): at the
    // bubble point where the oil is undersaturated.
    rst.write("RS", ActiveArray<float>(s, act, n, [&](int32_t i, int32_t j, int32_t k) {
      // RSO is stored in ft3 of gas per ft3 of oil: the input in SCF/STB
      // times SolutionRatioPerScfPerStb.
      const float rso =
          PvtTables(s).at<FluidPart::Rso>(s.P(i, j, k), s.IPVT(i, j, k), s.PBOT(i, j, k)).rso;
      // Two conversions: back to SCF/STB, then to thousands of cubic feet. An input ratio of 500
      // SCF/STB comes out as 0.5.
      return rso / units::SolutionRatioPerScfPerStb * 0.001f;
    }));
    WriteStoredArrays(rst, s, act, n, {{"PBUB", &ReservoirState::PBOT}});
    rst.message("ENDSOL");
  } catch (const std::exception& e) {
    Fail("Cannot write Eclipse file '" + path + "': " + e.what());
    return;
  }
  // Reached only when nothing was thrown. Finish reads the file back only if this is set.
  restart_written_ = true;
}

// Records the starting point as report 0 and as the first summary row, with sequence number 0; the
// reports of SummaryReport count from 1.
void EclipseFileWriter::InitialState(const ReservoirState& s) {
  if (!EnsureStarted(s)) return;
  WriteRestart(s, 0, 0);
  AddRow(s, 0, true);
}

// Keeps the well totals until CompletedStep puts them into a row, so it has to run before
// CompletedStep of the same NSTEP. Each call overwrites the totals of the step before.
void EclipseFileWriter::WellStep(const ReservoirState& s) {
  if (!EnsureStarted(s)) return;
  Store& st = *store_;
  st.well_step = s.NSTEP;
  for (int32_t w = 1; w <= MaxWells; ++w) {
    st.well_active[w - 1] = SumWellLayers(s, w, st.well_totals[w - 1]);
    // Names are recorded while the well is active, because WriteSummary needs them at the end of
    // the run.
    if (st.well_active[w - 1]) names_.Name(s, w);
  }
}

// Must come before CompletedStep of the same step: report_step is how that call learns that the
// step ends a report.
void EclipseFileWriter::SummaryReport(const ReservoirState& s) {
  if (!EnsureStarted(s)) return;
  Store& st = *store_;
  ++st.reports;
  st.report_step = s.NSTEP;
  WriteRestart(s, s.NSTEP, st.reports);
}

void EclipseFileWriter::CompletedStep(const ReservoirState& s) {
  if (!EnsureStarted(s)) return;
  const Store& st = *store_;
  // A step closes the report step of its summary report, or belongs to the
  // next one.
  const int32_t seq = st.report_step == s.NSTEP ? st.reports : st.reports + 1;
  AddRow(s, seq, false);
}

// Appends one summary row. Rows beyond the capacity are dropped silently.
void EclipseFileWriter::AddRow(const ReservoirState& s, int32_t seq, bool initial) {
  Store& st = *store_;
  if (st.rows >= Store::kRows) return;
  const int32_t n = s.NSTEP;
  // A step's values come from the history, so its last entry must be this very step; otherwise no
  // row is added and `rows` does not grow.
  if (!initial && (n < 1 || n > MaxTimeSteps || s.HistoryLength != n)) return;
  const int32_t r = st.rows++;
  st.seq[r] = seq;
  float* f = st.field[r];
  // Zero is the value of everything not set below: rates and totals in the initial row, and wells
  // that are not active. The sums of FWIR and FWIT also start from it.
  for (int32_t v = 0; v < kFieldVectors; ++v) f[v] = 0.0f;
  for (int32_t w = 0; w < MaxWells; ++w)
    for (int32_t v = 0; v < kWellVectors; ++v) st.wells[r][w][v] = 0.0f;
  f[kFOIP] = s.OilInPlace;
  f[kFGIP] = s.GasInPlace;
  f[kFWIP] = s.WaterInPlace;
  // Before the first step there is no history entry, so time and pressure come from the state
  // itself.
  if (initial) {
    st.time[r] = s.ETI;
    f[kFPR] = PoreVolumeAveragePressure(s);
    return;
  }
  const auto& h = s.StepHistory;
  st.time[r] = h[HistTime](n);
  // The history's rates and cumulatives in the summary's units (STB, MSCF),
  // injection and aquifer influx turned positive.
  f[kFOPR] = h[HistOilRate](n);
  f[kFWPR] = h[HistWaterRate](n);
  f[kFGPR] = h[HistGasRate](n);
  f[kFGIR] = -h[HistGasInjRate](n);
  // The history keeps oil and water totals in thousands of STB and gas in millions of SCF, so one
  // factor serves all: 1.25 becomes 1250 STB or 1250 MSCF.
  f[kFOPT] = h[HistCumOil](n) * 1000.0f;
  f[kFWPT] = h[HistCumWater](n) * 1000.0f;
  f[kFGPT] = h[HistCumGas](n) * 1000.0f;
  f[kFGIT] = -h[HistCumGasInj](n) * 1000.0f;
  // From SCF/STB to MSCF/STB: 800 becomes 0.8.
  f[kFGOR] = h[HistGOR](n) * 0.001f;
  f[kFWCT] = WaterCut(h[HistOilRate](n), h[HistWaterRate](n));
  f[kFPR] = h[HistPressure](n);
  // The aquifer rate is scaled from thousands of STB per day and the total below from millions of
  // STB; a stored rate of -0.35 is reported as an influx of 350 STB/D.
  f[kFAQR] = -h[HistAquiferRate](n) * 1000.0f;
  f[kFAQT] = -h[HistAquiferCum](n) * 1000000.0f;
  // The wells of the step; the field's water injection is theirs (the
  // history's water injection also holds the aquifer influx).
  if (st.well_step != n) return;
  for (int32_t w = 0; w < MaxWells; ++w) {
    if (!st.well_active[w]) continue;
    st.well_seen[w] = true;
    const WellTotals& t = st.well_totals[w];
    float* v = st.wells[r][w];
    // Well totals are positive for production and negative for injection. Each signed number feeds
    // two vectors, of which at most one is above 0.
    v[kWOPR] = Positive(t.oil);
    v[kWWPR] = Positive(t.water);
    v[kWGPR] = Positive(t.gas);
    v[kWGIR] = Positive(-t.gas);
    v[kWWIR] = Positive(-t.water);
    v[kWOPT] = Positive(t.cum_oil) * 1000.0f;
    v[kWWPT] = Positive(t.cum_water) * 1000.0f;
    v[kWGPT] = Positive(t.cum_gas) * 1000.0f;
    v[kWGIT] = Positive(-t.cum_gas) * 1000.0f;
    v[kWWIT] = Positive(-t.cum_water) * 1000.0f;
    v[kWBHP] = t.bhp;
    // Both ratios use the production rates just set, not the signed totals, so injection does not
    // enter them.
    v[kWGOR] = GasOilRatio(v[kWOPR], v[kWGPR]);
    v[kWWCT] = WaterCut(v[kWOPR], v[kWWPR]);
    f[kFWIR] += v[kWWIR];
    f[kFWIT] += v[kWWIT];
  }
}

// Writes the specification and then all rows. The parameters carry no index into the rows: the
// n-th value of a row belongs to the n-th parameter added, so both loops must keep the same order,
// which is the three times, the field vectors, then each well vector over all seen wells.
void EclipseFileWriter::WriteSummary(const ReservoirState& s) {
  const Store& st = *store_;
  const std::string smspec = FileName("SMSPEC"), unsmry = FileName("UNSMRY");
  if (!CanCreate(smspec) || !CanCreate(unsmry)) return;
  try {
    using Vectors = OS::SummarySpecification;
    Vectors::Parameters params;
    // The customary filler name for a vector that belongs to no well or group.
    const std::string none = ":+:+:+:+";
    params.add("TIME", none, 0, "DAYS");
    params.add("DAYS", none, 0, "DAYS");
    params.add("YEARS", none, 0, "YEARS");
    for (const VectorName& v : kField) params.add(v.keyword, "FIELD", 0, v.unit);
    for (const VectorName& v : kWell) {
      for (int32_t w = 1; w <= MaxWells; ++w) {
        // The test on well_seen must be the same as in the row loop below, or the columns of all
        // following wells shift.
        if (st.well_seen[w - 1]) params.add(v.keyword, std::string(names_.Given(w)), w, v.unit);
      }
    }
    const Opm::time_point start = Opm::TimeService::from_time_t(StartTime(start_));
    Vectors vectors(OS::ResultSet{directory_, name_}, OS::Formatted{false},
                    Vectors::UnitConvention::Field, std::array<int, 3>{s.NX, s.NY, s.NZ},
                    Vectors::RestartSpecification{"", 0}, start);
    vectors.write(params);

    auto data = OS::createSummaryFile(OS::ResultSet{directory_, name_}, 0, OS::Formatted{false},
                                      OS::Unified{true});
    std::vector<float> row;
    int32_t seq = -1;
    for (int32_t r = 0; r < st.rows; ++r) {
      row.clear();
      // Pushed twice on purpose, once for TIME and once for DAYS; YEARS follows, 730.5 days being
      // 2.
      row.push_back(st.time[r]);
      row.push_back(st.time[r]);
      row.push_back(st.time[r] / kDaysPerYear);
      for (int32_t v = 0; v < kFieldVectors; ++v) row.push_back(st.field[r][v]);
      for (int32_t v = 0; v < kWellVectors; ++v) {
        for (int32_t w = 0; w < MaxWells; ++w) {
          if (st.well_seen[w]) row.push_back(st.wells[r][w][v]);
        }
      }
      // A sequence header opens each new report step, and rows with the same number share it.
      // Numbers 0, 1, 1, 2 put headers before the first, second and fourth row; starting from -1
      // gives the initial row its own.
      if (st.seq[r] > seq) {
        seq = st.seq[r];
        data->write("SEQHDR", std::vector<int>{seq});
      }
      data->write("MINISTEP", std::vector<int>{r});
      data->write("PARAMS", row);
    }
  } catch (const std::exception& e) {
    Fail("Cannot write Eclipse file '" + smspec + "': " + e.what());
    return;
  }
  // Both streams were closed at the end of the try block, so the files are complete on disk when
  // they are read back.
  if (CheckFile(smspec)) CheckFile(unsmry);
}

bool EclipseFileWriter::CheckFile(const std::string& path) {
  // The library's streams do not report a failed write: read the file back.
  try {
    Opm::EclIO::EclFile file(path);
    // Opening the file builds its list of arrays; an exception or an empty list counts as a failed
    // write. The values themselves are not compared.
    if (!file.getList().empty()) return true;
  } catch (const std::exception&) {
  }
  Fail("Error writing Eclipse file '" + path + "'");
  return false;
}

// Ends the run's output and tells whether all of it succeeded. A writer that was never opened has
// nothing to finish and reports ok_ as it stands.
bool EclipseFileWriter::Finish(const ReservoirState& s) {
  if (!opened_) return ok_;
  finishing_ = true;
  if (!started_ || !ok_) return ok_;
  if (store_->rows == 0) {
    *console_ << "No time step: no " << FileName("SMSPEC") << ", " << FileName("UNSMRY")
              << " or " << FileName("UNRST") << std::endl;
    return ok_;
  }
  // The restart file is read back here once, not after every report. If that fails, the summary
  // files are not written.
  if (restart_written_) CheckFile(FileName("UNRST"));
  if (ok_) WriteSummary(s);
  return ok_;
}

}  // namespace quarling

// C linkage gives the function an unmangled name that can be looked up in the loaded module. The
// caller owns the returned writer and deletes it through the virtual destructor of EclipseWriter.
// Neither pointer may be null, and the console stream must outlive the writer, which keeps its
// address.
extern "C" quarling::EclipseWriter* QuarlingCreateEclipseWriter(const char* base, int32_t year,
                                                               int32_t month, int32_t day,
                                                               std::ostream* console) {
  return new quarling::EclipseFileWriter(base, quarling::EclipseWriter::Date{year, month, day},
                                         *console);
}
