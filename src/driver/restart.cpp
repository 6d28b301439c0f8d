#include "driver/restart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <string_view>

#include "deck/messages.h"
#include "driver/run_head.h"

namespace quarling {

// At the capacities the program is released with (13 x 10 x 4 blocks, 25 table
// entries, 3 regions, 50 wells of 4 layers, 1000 steps) a record is
// 156 590 bytes in blocks of 72 888, 79 194 and 4 508 bytes; other builds
// derive their own sizes from the capacities.
inline constexpr bool kReleasedCapacities = ReleasedCapacities && HistoryQuantities == 17;
static_assert(!kReleasedCapacities || RestartBlock1Bytes == 72888);
static_assert(!kReleasedCapacities || RestartBlock2Bytes == 79194);
static_assert(!kReleasedCapacities || RestartBlock3Bytes == 4508);
static_assert(!kReleasedCapacities || RestartRecordBytes == 156590);

namespace {

// The mark of a record header: the bytes "QCAP". Read as the first value of a
// record of the released layout (AQPAR1 of block 1, 1, 1) it would be a real
// of about 1.3E10, which no aquifer parameter takes.
constexpr uint32_t kCapacityMark = 0x50414351u;
constexpr int32_t kCapacities[RestartCapacityCount] = {
    MaxNX, MaxNY, MaxNZ, MaxTableEntries, MaxRegions, MaxWells, MaxWellLayers, MaxTimeSteps,
    MaxRestartRecords};

uint32_t WordAt(const uint8_t* b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The history array of step numbers is written as integers; it holds whole
// step numbers (or 0 beyond the last step), so the conversion is exact.
int32_t StepNumberOf(float v) {
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<int32_t>(v);
}

// Writes the record's values in order, byte by byte, little-endian.
class RecordWriter {
 public:
  explicit RecordWriter(RestartRecord& record) : bytes_(record.bytes) {}

  void operator()(const int32_t& v) { Word(static_cast<uint32_t>(v)); }
  void operator()(const float& v) { Word(std::bit_cast<uint32_t>(v)); }
  template <typename T, int32_t N1, int32_t N2, int32_t N3>
  void operator()(const Array<T, N1, N2, N3>& a) {
    for (int32_t n = 0; n < a.kSize; ++n) (*this)(a.data[n]);
  }
  template <int32_t N, int32_t M>
  void operator()(const FixedName<N> (&names)[M]) {
    for (int32_t m = 0; m < M; ++m)
      for (int32_t c = 0; c < N; ++c) Byte(static_cast<uint8_t>(names[m].text[c]));
  }
  void StepNumbers(const HistoryArray& h) {
    for (int32_t n = 0; n < h.kSize; ++n) (*this)(StepNumberOf(h.data[n]));
  }
  // A value the record holds but this program does not keep.
  void UnkeptReal() { (*this)(0.0f); }
  // The capacity header of a build with other than the released capacities.
  void Header() {
    if (RestartHeaderBytes == 0) return;
    Word(kCapacityMark);
    for (int32_t c : kCapacities) (*this)(c);
  }

  int32_t Position() const { return position_; }

 private:
  void Byte(uint8_t b) {
    if (position_ < RestartRecordBytes) bytes_[position_] = b;
    ++position_;
  }
  void Word(uint32_t u) {
    Byte(static_cast<uint8_t>(u & 0xFFu));
    Byte(static_cast<uint8_t>((u >> 8) & 0xFFu));
    Byte(static_cast<uint8_t>((u >> 16) & 0xFFu));
    Byte(static_cast<uint8_t>((u >> 24) & 0xFFu));
  }

  uint8_t* bytes_;
  int32_t position_ = 0;
};

// Reads the record's values in the same order into the state.
class RecordReader {
 public:
  explicit RecordReader(const RestartRecord& record) : bytes_(record.bytes) {}

  void operator()(int32_t& v) { v = static_cast<int32_t>(Word()); }
  void operator()(float& v) { v = std::bit_cast<float>(Word()); }
  template <typename T, int32_t N1, int32_t N2, int32_t N3>
  void operator()(Array<T, N1, N2, N3>& a) {
    for (int32_t n = 0; n < a.kSize; ++n) (*this)(a.data[n]);
  }
  template <int32_t N, int32_t M>
  void operator()(FixedName<N> (&names)[M]) {
    for (int32_t m = 0; m < M; ++m) {
      for (int32_t c = 0; c < N; ++c) names[m].text[c] = static_cast<char>(Byte());
      names[m].text[N] = '\0';
    }
  }
  void StepNumbers(HistoryArray& h) {
    for (int32_t n = 0; n < h.kSize; ++n) {
      int32_t step = 0;
      (*this)(step);
      h.data[n] = static_cast<float>(step);
    }
  }
  void UnkeptReal() { (void)Word(); }
  void Header() {
    for (int32_t n = 0; n < RestartHeaderBytes; ++n) (void)Byte();
  }

  int32_t Position() const { return position_; }

 private:
  uint8_t Byte() {
    const uint8_t b = position_ < RestartRecordBytes ? bytes_[position_] : 0;
    ++position_;
    return b;
  }
  uint32_t Word() {
    const uint32_t b0 = Byte(), b1 = Byte(), b2 = Byte(), b3 = Byte();
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
  }

  const uint8_t* bytes_;
  int32_t position_ = 0;
};

// The three blocks, item by item in record order. State is ReservoirState for
// reading and const ReservoirState for writing.
template <typename Codec, typename State>
void CodeBlock1(Codec& c, State& s) {
  c(s.AQPAR1); c(s.AQPAR2); c(s.AQCOEF); c(s.AQCONST);
  c(s.AQRATE); c(s.AQCUMSTB); c(s.AQRATESTB); c(s.AQCUM);
  c(s.AQCODE);
  c(s.AQPREF); c(s.AQPINIT);
  c(s.P); c(s.SO); c(s.SW); c(s.SG);
  c(s.POLD); c(s.SOOLD); c(s.SWOLD); c(s.SGOLD);
  c(s.LayerCumOil); c(s.LayerCumWater); c(s.LayerCumGas);
  c(s.TX); c(s.TY); c(s.TZ);
  c(s.QOLAYER); c(s.QWLAYER); c(s.QGLAYER);
  c(s.PID); c(s.BHFP); c(s.BHFPCALC);
  c(s.MOBO); c(s.MOBW); c(s.MOBG);
  c(s.BOBLOCK); c(s.BWBLOCK); c(s.BGBLOCK);
  c(s.PV);
  c(s.CT);
  c(s.DEPTH);
  c(s.PBOT); c(s.PBOTOLD);
}

template <typename Codec, typename State>
void CodeBlock2(Codec& c, State& s) {
  c(s.AQREGRATE); c(s.AQREGCUM);
  c.StepNumbers(s.StepHistory[HistStep]);
  for (int32_t h = HistStep + 1; h < HistoryQuantities; ++h) c(s.StepHistory[h]);
  c(s.GORLIMIT); c(s.WORLIMIT); c(s.LAYERGOR); c(s.LAYERWOR);
  c(s.LIMITCHECK);
  c(s.WELLKIND);
  c(s.WELLNAME);
  c(s.NUMLAYERS); c(s.WELLNUM);
  c(s.QOSPEC); c(s.QGSPEC); c(s.QWSPEC); c(s.QTSPEC);
  c(s.WELLI); c(s.WELLJ); c(s.TOPLAYER);
  c(s.NSAT); c(s.NOIL); c(s.NWAT); c(s.NGAS);
  c(s.RHOSCO); c(s.RHOSCW); c(s.RHOSCG);
  c(s.VSLOPE); c(s.BSLOPE); c(s.RSLOPE);
  c(s.SAT); c(s.KROW); c(s.KRW); c(s.KRG); c(s.KROG); c(s.PCOW); c(s.PCGO);
  c(s.POT); c(s.MUO); c(s.BO); c(s.DBODP); c(s.RSO); c(s.DRSODP);
  c(s.PWT); c(s.MUW); c(s.BW); c(s.DBWDP); c(s.RSW);
  c(s.DRSWDP); c(s.PGT); c(s.PSP); c(s.MUG); c(s.BG); c(s.DBGDP); c(s.PRT); c(s.CR);
}

template <typename Codec, typename State>
void CodeBlock3(Codec& c, State& s) {
  c(s.NX); c(s.NY); c(s.NZ);
  c(s.DEBUGSOLN); c(s.DEBUGLSOR); c(s.DEBUGCOMP); c(s.KSOL); c(s.MITER);
  c(s.UPSTREAMOPTION); c(s.FORMULATIONOPTION); c(s.THRUIN);
  c(s.FACT1); c(s.FACT2); c(s.OMEGA); c(s.TOL); c(s.TOL1);
  c(s.WORMAX); c(s.GORMAX); c(s.PAMIN); c(s.PAMAX);
  c(s.NWELLMAX);
  c(s.CumWaterInjected); c(s.CumGasInjected);
  c(s.ETI);
  // The oil bubble-point pressure of the tables section is used there only to
  // set PBOT and is not kept; PBOT itself is in block 1.
  c.UnkeptReal();
  c(s.PMAX);
  c(s.OilInPlace); c(s.OilInPlacePrev); c(s.WaterInPlace); c(s.WaterInPlacePrev);
  c(s.FreeGasInPlace); c(s.GasInPlacePrev);
  c(s.OilBalance); c(s.WaterBalance); c(s.GasBalance);
  c(s.CumOilBalance); c(s.CumWaterBalance); c(s.CumGasBalance);
  c(s.InitialOil); c(s.InitialWater); c(s.InitialGas); c(s.InitialSolutionGas);
  c(s.InitialFreeGas);
  c(s.PrevDelt); c(s.TotalPoreVolume);
  c(s.StepOilProduced); c(s.StepWaterProduced); c(s.StepGasProduced);
  c(s.StepWaterInjected); c(s.StepGasInjected);
  c(s.PrevAveragePressure); c(s.AveragePressure);
  c(s.OilRate); c(s.WaterRate); c(s.GasRate); c(s.WaterInjectionRate); c(s.GasInjectionRate);
  c(s.CumOil); c(s.CumWater); c(s.CumGas);
  c(s.SolutionGasInPlace); c(s.GasInPlace);
  c(s.CumWOR); c(s.ProducingWOR); c(s.CumGOR); c(s.ProducingGOR);
  c(s.DSMAX); c(s.DPMAX);
  c(s.DEBUGDENSAT); c(s.NextLsorDebugStep); c(s.NextSolnDebugStep); c(s.NextCompDebugStep);
  c(s.SWR);
  c(s.DATUMDEPTH); c(s.DATUMGRAD);
  c(s.MaxSatChange); c(s.MaxPresChange);
  c(s.AQMODEL);
  c(s.NTSTEP);
  c(s.REPRS);
  c(s.KR3P);
  c(s.NROCK); c(s.NPVT);
  c(s.IROCK); c(s.IPVT);
}

template <typename Codec, typename State>
void CodeRecord(Codec& c, State& s) {
  CodeBlock1(c, s);
  CodeBlock2(c, s);
  CodeBlock3(c, s);
}

// Scratch storage of the reading and writing (static: nothing is allocated
// once the time-step loop runs). A record read is first decoded into the
// scratch state and checked; only a usable record is decoded into the run's
// state.
RestartRecord g_record;
ReservoirState g_scratch;

void Dashes(Listing& L, int count) { L.at(10).rep('-', count); }

constexpr int kReadRuleLength = 110;
constexpr int kWriteRuleLength = 100;

// One value of a record against its allowed range; a fatal message when
// outside. A region vector names its region (region 0: a single value).
bool InRange(Listing& L, ReservoirState& s, std::string_view name, int32_t region, int32_t value,
             int32_t low, int32_t high) {
  if (value >= low && value <= high) return true;
  Listing& line = ReportFatal(s, L, "RESTART RECORD REFUSED AT TIME STEP")
                      .integer(s.NSTEP, 5)
                      .text(": ")
                      .text(name);
  if (region > 0) line.text("(").integer(region, 1).text(")");
  line.text(" =").integer(value, 11).text(" IS OUTSIDE").integer(low, 5).text(" TO").integer(high, 5).end();
  return false;
}

bool RegionCountsInRange(Listing& L, ReservoirState& s, std::string_view name,
                         const RegionIntVector& counts) {
  bool ok = true;
  for (int32_t r = 1; r <= MaxRegions; ++r) {
    ok = InRange(L, s, name, r, counts(r), 0, MaxTableEntries) && ok;
  }
  return ok;
}

// The region number of every active block; one message for the first block
// outside 1..regions.
bool BlockRegionsInRange(Listing& L, ReservoirState& s, const char* name,
                         const BlockIntArray& regions, const ReservoirState& v, int32_t count) {
  for (int32_t k = 1; k <= v.NZ; ++k)
    for (int32_t j = 1; j <= v.NY; ++j)
      for (int32_t i = 1; i <= v.NX; ++i) {
        const int32_t r = regions(i, j, k);
        if (r >= 1 && r <= count) continue;
        ReportFatal(s, L, "RESTART RECORD REFUSED AT TIME STEP")
            .integer(s.NSTEP, 5)
            .text(": ")
            .text(name)
            .text(" =")
            .integer(r, 11)
            .text(" IS OUTSIDE")
            .integer(1, 5)
            .text(" TO")
            .integer(count, 5)
            .text(" AT IJK =")
            .integer(i, 5)
            .integer(j, 5)
            .integer(k, 5)
            .end();
        return false;
      }
  return true;
}

enum class RecordRead { Whole, EndOfFile, Partial, Error };

RecordRead ReadRecordBytes(std::FILE* in, RestartRecord& record, size_t& got) {
  got = 0;
  if (in == nullptr) return RecordRead::Error;
  got = std::fread(record.bytes, 1, sizeof record.bytes, in);
  if (got == sizeof record.bytes) return RecordRead::Whole;
  if (std::ferror(in)) return RecordRead::Error;
  return got == 0 ? RecordRead::EndOfFile : RecordRead::Partial;
}

// Makes the record about to be written the last one of the file: whatever a
// file held beyond the write position belongs to an earlier series of
// records and must not be read after the new ones. Only regular files are
// cut; a device or pipe has nothing to cut.
bool CutFileAtPosition(std::FILE* out) {
  if (std::fflush(out) != 0) return false;
  const int fd = ::fileno(out);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return true;
  const off_t position = ::ftello(out);
  if (position < 0) return false;
  return ::ftruncate(fd, position) == 0;
}

}  // namespace

bool RestartRecordCapacitiesMatch(const uint8_t* bytes, size_t size) {
  const bool marked = size >= 4 && WordAt(bytes, 0) == kCapacityMark;
  if (RestartHeaderBytes == 0) return !marked;
  if (!marked || size < static_cast<size_t>(RestartHeaderBytes)) return false;
  for (int32_t n = 0; n < RestartCapacityCount; ++n) {
    if (static_cast<int32_t>(WordAt(bytes, 4 + 4 * static_cast<size_t>(n))) != kCapacities[n])
      return false;
  }
  return true;
}

void EncodeRestartRecord(const ReservoirState& s, RestartRecord& record) {
  RecordWriter w(record);
  w.Header();
  CodeRecord(w, s);
}

void DecodeRestartRecord(const RestartRecord& record, ReservoirState& s) {
  RecordReader r(record);
  r.Header();
  CodeRecord(r, s);
}

bool CheckRestartRecord(Listing& L, ReservoirState& s, const ReservoirState& v) {
  bool ok = true;
  const bool nx = InRange(L, s, "NX", 0, v.NX, 1, MaxNX);
  const bool ny = InRange(L, s, "NY", 0, v.NY, 1, MaxNY);
  const bool nz = InRange(L, s, "NZ", 0, v.NZ, 1, MaxNZ);
  const bool nrock = InRange(L, s, "NROCK", 0, v.NROCK, 1, MaxRockRegions);
  const bool npvt = InRange(L, s, "NPVT", 0, v.NPVT, 1, MaxPvtRegions);
  ok = nx && ny && nz && nrock && npvt;
  ok = InRange(L, s, "NWELLMAX", 0, v.NWELLMAX, 0, MaxWells) && ok;
  // The stabilised formulation divides by its throughput fraction.
  if (v.FORMULATIONOPTION != 0 && !(v.THRUIN > 0.0f)) {
    ReportFatal(s, L, "RESTART RECORD REFUSED AT TIME STEP")
        .integer(s.NSTEP, 5)
        .text(": THRUIN =")
        .exp(v.THRUIN, 11, 4)
        .text(" IS NOT GREATER THAN 0 WITH THE STABILISED FORMULATION")
        .end();
    ok = false;
  }
  ok = RegionCountsInRange(L, s, "NSAT", v.NSAT) && ok;
  ok = RegionCountsInRange(L, s, "NOIL", v.NOIL) && ok;
  ok = RegionCountsInRange(L, s, "NWAT", v.NWAT) && ok;
  ok = RegionCountsInRange(L, s, "NGAS", v.NGAS) && ok;
  // The region maps index the tables; they can only be checked inside a grid
  // and against region counts that are themselves usable.
  if (nx && ny && nz && nrock) ok = BlockRegionsInRange(L, s, "IROCK", v.IROCK, v, v.NROCK) && ok;
  if (nx && ny && nz && npvt) ok = BlockRegionsInRange(L, s, "IPVT", v.IPVT, v, v.NPVT) && ok;
  return ok;
}

bool ReadRestart(std::FILE* in, Listing& L, ReservoirState& s) {
  s.RestartReadTries = 0;
  for (;;) {
    s.RestartReadTries += 1;
    size_t got = 0;
    const RecordRead read = ReadRecordBytes(in, g_record, got);
    // A piece that ends before a whole record is refused as foreign only when
    // it says so: a capacity mark (or, in an enlarged build, the size of
    // whole records of the released layout); otherwise it is incomplete.
    constexpr size_t kReleasedRecordBytes = 156590;
    const bool marked = got >= 4 && WordAt(g_record.bytes, 0) == kCapacityMark;
    const bool foreign =
        read == RecordRead::Whole
            ? !RestartRecordCapacitiesMatch(g_record.bytes, got)
            : read == RecordRead::Partial &&
                  ((marked && !RestartRecordCapacitiesMatch(g_record.bytes, got)) ||
                   (RestartHeaderBytes != 0 && !marked && got % kReleasedRecordBytes == 0));
    if (foreign) {
      ReportFatal(s, L, "RESTART RECORD")
          .integer(s.RestartReadTries, 3)
          .text(" WAS WRITTEN BY A BUILD WITH OTHER CAPACITIES; IT IS NOT USED (TIME STEP")
          .integer(s.NSTEP, 5)
          .text(")")
          .end();
      return false;
    }
    switch (read) {
      case RecordRead::Whole:
        break;
      case RecordRead::EndOfFile:
        ReportFatal(s, L, "RESTART INPUT FILE ENDS AFTER")
            .integer(s.RestartReadTries - 1, 3)
            .text(" RECORDS WITHOUT THE RECORD FOR TIME STEP")
            .integer(s.NSTEP, 5)
            .end();
        return false;
      case RecordRead::Partial:
        ReportFatal(s, L, "RESTART INPUT FILE ENDS WITHIN RECORD")
            .integer(s.RestartReadTries, 3)
            .text(", AFTER")
            .integer(static_cast<int64_t>(got), RestartByteCountWidth)
            .text(" OF")
            .integer(RestartRecordBytes, RestartByteCountWidth)
            .text(" BYTES (TIME STEP")
            .integer(s.NSTEP, 5)
            .text(")")
            .end();
        return false;
      case RecordRead::Error:
        ReportFatal(s, L, "RESTART INPUT FILE CANNOT BE READ (RECORD")
            .integer(s.RestartReadTries, 3)
            .text(", TIME STEP")
            .integer(s.NSTEP, 5)
            .text(")")
            .end();
        return false;
    }
    DecodeRestartRecord(g_record, g_scratch);
    if (!CheckRestartRecord(L, s, g_scratch)) return false;
    DecodeRestartRecord(g_record, s);

    L.nl();
    Dashes(L, kReadRuleLength);
    L.nl().at(10).text("RESTART DATA READ AT BEGINNING OF TIME STEP ").integer(s.NSTEP, 5)
        .text("; NTSTEP =").integer(s.NTSTEP, 5)
        .text(" AND ELAPSED TIME (ETI) =").fix(s.ETI, 10, 2).text(" DAYS.").nl();
    Dashes(L, kReadRuleLength);
    L.nl().end();

    if (s.NTSTEP == s.NSTEP) return true;
    if (s.RestartReadTries < MaxRestartRecords) continue;

    L.nl();
    Dashes(L, kReadRuleLength);
    L.nl().at(10).text("ATTEMPT TO READ RESTART DATA FAILED AFTER").integer(s.RestartReadTries, 3)
        .text(" TRIES AT TIME STEP").integer(s.NSTEP, 5)
        .text(" (TIME =").fix(s.ETI, 10, 2).text(" DAYS).").nl()
        .at(10).text("LAST RESTART TIME STEP READ =").integer(s.NTSTEP, 5).nl();
    Dashes(L, kReadRuleLength);
    L.nl().end();
    return false;
  }
}

bool WriteRestartIfDue(std::FILE* out, Listing& L, ReservoirState& s) {
  const int32_t c = s.RestartWriteIndex;
  // The schedule holds MaxRestartRecords entries (a longer one is refused in
  // the run head): once they are all written nothing more can become due.
  if (c < 1 || c > MaxRestartRecords) return true;
  const int32_t step = s.RestartSteps[c - 1];
  const float time = s.RestartTimes[c - 1];
  const bool step_matches = !(step > 0) || step == s.NSTEP;
  const bool time_matches = !(time > 0.0f) || time == s.ETI;
  const bool empty_entry = step == 0 && time == 0.0f;
  if (!step_matches || !time_matches || empty_entry) return true;

  s.NTSTEP = s.NSTEP;
  EncodeRestartRecord(s, g_record);
  bool written = out != nullptr;
  if (written && c == 1) written = CutFileAtPosition(out);
  if (written) {
    written = std::fwrite(g_record.bytes, 1, sizeof g_record.bytes, out) == sizeof g_record.bytes;
  }
  if (written) written = std::fflush(out) == 0;
  if (!written) {
    ReportFatal(s, L, "RESTART RECORD COULD NOT BE WRITTEN AT BEGINNING OF TIME STEP")
        .integer(s.NSTEP, 5)
        .text(" (TIME =")
        .fix(s.ETI, 10, 2)
        .text(" DAYS)")
        .end();
    return false;
  }

  L.nl();
  Dashes(L, kWriteRuleLength);
  L.nl().at(10).text("RESTART RECORD WRITTEN").text(" AT BEGINNING OF TIME STEP").integer(s.NTSTEP, 5)
      .text(" (TIME =").fix(s.ETI, 10, 2).text(" DAYS)").nl();
  Dashes(L, kWriteRuleLength);
  L.nl().nl().end();
  s.RestartWriteIndex = c + 1;
  return true;
}

bool CheckRestartRunLimits(Listing& L, ReservoirState& s) {
  const int32_t errors = s.FatalErrorCount;
  const bool nn_usable = s.NN >= 1 && s.NN <= MaxTimeSteps;
  if (!nn_usable) ReportFatal(s, L, "MAX # OF TIME STEPS ERROR").end();
  if (!(s.TMAX > 0.0f)) ReportFatal(s, L, "TMAX ERROR").end();
  if (nn_usable && s.IRSTRT > s.NN) {
    ReportFatal(s, L,
                "RESTART TIME STEP (IRSTRT) OF A RESTART RUN MUST NOT EXCEED THE MAXIMUM NUMBER OF"
                " TIME STEPS (NN), IRSTRT =")
        .integer(s.IRSTRT, 11)
        .text(", NN =")
        .integer(s.NN, 11)
        .end();
  }
  return s.FatalErrorCount == errors;
}

RestartStepStart ReadRestartAtStepStart(RunFiles& files, Listing& L, ReservoirState& s) {
  if (!IsRestartRun(s)) return RestartStepStart::Continue;
  if (s.NSTEP < s.IRSTRT) return RestartStepStart::SkipStep;
  if (s.NSTEP > s.IRSTRT) return RestartStepStart::Continue;
  return ReadRestart(files.restart_in, L, s) ? RestartStepStart::Continue
                                             : RestartStepStart::Failed;
}

bool WriteRestartAtStepStart(RunFiles& files, Listing& L, ReservoirState& s) {
  if (!UsesRestartFiles(s)) return true;
  return WriteRestartIfDue(files.restart_out, L, s);
}

bool SameRestartFile(const std::string& in_name, const std::string& out_name) {
  if (in_name.empty() || out_name.empty()) return false;  // the open reports a blank name
  if (in_name == out_name) return true;
  struct stat a, b;
  const bool in_exists = ::stat(in_name.c_str(), &a) == 0;
  const bool out_exists = ::stat(out_name.c_str(), &b) == 0;
  if (in_exists && out_exists) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  if (in_exists || out_exists) return false;
  // Neither exists yet: the same file when both name the same entry of the
  // same directory ("r1" and "./r1").
  auto split = [](const std::string& name, std::string& dir, std::string& base) {
    const size_t slash = name.find_last_of('/');
    dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
    base = slash == std::string::npos ? name : name.substr(slash + 1);
  };
  std::string in_dir, in_base, out_dir, out_base;
  split(in_name, in_dir, in_base);
  split(out_name, out_dir, out_base);
  if (in_base != out_base) return false;
  struct stat da, db;
  if (::stat(in_dir.c_str(), &da) != 0 || ::stat(out_dir.c_str(), &db) != 0) return false;
  return da.st_dev == db.st_dev && da.st_ino == db.st_ino;
}

}  // namespace quarling
