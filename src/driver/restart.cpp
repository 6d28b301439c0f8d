#include "driver/restart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

#include "deck/file_identity.h"
#include "deck/messages.h"
#include "driver/run_head.h"
#include "input/table_section.h"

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

  void operator()(const int32_t& v, const char* = nullptr) { Word(static_cast<uint32_t>(v)); }
  void operator()(const float& v, const char* = nullptr) { Word(std::bit_cast<uint32_t>(v)); }
  template <typename T, int32_t N1, int32_t N2, int32_t N3>
  void operator()(const Array<T, N1, N2, N3>& a, const char*) {
    for (int32_t n = 0; n < a.kSize; ++n) (*this)(a.data[n]);
  }
  template <int32_t N, int32_t M>
  void operator()(const FixedName<N> (&names)[M], const char*) {
    for (int32_t m = 0; m < M; ++m)
      for (int32_t c = 0; c < N; ++c) Byte(static_cast<uint8_t>(names[m].text[c]));
  }
  void StepNumbers(const HistoryArray& h, const char*) {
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

  void operator()(int32_t& v, const char* = nullptr) { v = static_cast<int32_t>(Word()); }
  void operator()(float& v, const char* = nullptr) { v = std::bit_cast<float>(Word()); }
  template <typename T, int32_t N1, int32_t N2, int32_t N3>
  void operator()(Array<T, N1, N2, N3>& a, const char*) {
    for (int32_t n = 0; n < a.kSize; ++n) (*this)(a.data[n]);
  }
  template <int32_t N, int32_t M>
  void operator()(FixedName<N> (&names)[M], const char*) {
    for (int32_t m = 0; m < M; ++m) {
      for (int32_t c = 0; c < N; ++c) names[m].text[c] = static_cast<char>(Byte());
      names[m].text[N] = '\0';
    }
  }
  void StepNumbers(HistoryArray& h, const char*) {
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

// The three blocks, item by item in record order, each item with the name
// the record checks give it. State is ReservoirState for reading and const
// ReservoirState for writing and checking.
template <typename Codec, typename State>
void CodeBlock1(Codec& c, State& s) {
  c(s.AQPAR1, "AQPAR1"); c(s.AQPAR2, "AQPAR2"); c(s.AQCOEF, "AQCOEF"); c(s.AQCONST, "AQCONST");
  c(s.AQRATE, "AQRATE"); c(s.AQCUMSTB, "AQCUMSTB"); c(s.AQRATESTB, "AQRATESTB"); c(s.AQCUM, "AQCUM");
  c(s.AQCODE, "AQCODE");
  c(s.AQPREF, "AQPREF"); c(s.AQPINIT, "AQPINIT");
  c(s.P, "P"); c(s.SO, "SO"); c(s.SW, "SW"); c(s.SG, "SG");
  c(s.POLD, "POLD"); c(s.SOOLD, "SOOLD"); c(s.SWOLD, "SWOLD"); c(s.SGOLD, "SGOLD");
  c(s.LayerCumOil, "LAYER CUM OIL"); c(s.LayerCumWater, "LAYER CUM WATER");
  c(s.LayerCumGas, "LAYER CUM GAS");
  c(s.TX, "TX"); c(s.TY, "TY"); c(s.TZ, "TZ");
  c(s.QOLAYER, "QOLAYER"); c(s.QWLAYER, "QWLAYER"); c(s.QGLAYER, "QGLAYER");
  c(s.PID, "PID"); c(s.BHFP, "BHFP"); c(s.BHFPCALC, "BHFPCALC");
  c(s.MOBO, "MOBO"); c(s.MOBW, "MOBW"); c(s.MOBG, "MOBG");
  c(s.BOBLOCK, "BOBLOCK"); c(s.BWBLOCK, "BWBLOCK"); c(s.BGBLOCK, "BGBLOCK");
  c(s.PV, "PV");
  c(s.CT, "CT");
  c(s.DEPTH, "DEPTH");
  c(s.PBOT, "PBOT"); c(s.PBOTOLD, "PBOTOLD");
}

// Names of the step history arrays, in their storage order.
constexpr const char* kHistoryNames[HistoryQuantities] = {
    "HISTORY STEP",          "HISTORY TIME",          "HISTORY OIL RATE",
    "HISTORY GAS RATE",      "HISTORY WATER RATE",    "HISTORY GOR",
    "HISTORY WOR",           "HISTORY GAS INJ RATE",  "HISTORY WATER INJ RATE",
    "HISTORY PRESSURE",      "HISTORY CUM OIL",       "HISTORY CUM WATER",
    "HISTORY CUM GAS",       "HISTORY CUM GAS INJ",   "HISTORY CUM WATER INJ",
    "HISTORY AQUIFER RATE",  "HISTORY AQUIFER CUM",
};

template <typename Codec, typename State>
void CodeBlock2(Codec& c, State& s) {
  c(s.AQREGRATE, "AQREGRATE"); c(s.AQREGCUM, "AQREGCUM");
  c.StepNumbers(s.StepHistory[HistStep], kHistoryNames[HistStep]);
  for (int32_t h = HistStep + 1; h < HistoryQuantities; ++h) c(s.StepHistory[h], kHistoryNames[h]);
  c(s.GORLIMIT, "GORLIMIT"); c(s.WORLIMIT, "WORLIMIT"); c(s.LAYERGOR, "LAYERGOR");
  c(s.LAYERWOR, "LAYERWOR");
  c(s.LIMITCHECK, "LIMITCHECK");
  c(s.WELLKIND, "WELLKIND");
  c(s.WELLNAME, "WELLNAME");
  c(s.NUMLAYERS, "NUMLAYERS"); c(s.WELLNUM, "WELLNUM");
  c(s.QOSPEC, "QOSPEC"); c(s.QGSPEC, "QGSPEC"); c(s.QWSPEC, "QWSPEC"); c(s.QTSPEC, "QTSPEC");
  c(s.WELLI, "WELLI"); c(s.WELLJ, "WELLJ"); c(s.TOPLAYER, "TOPLAYER");
  c(s.NSAT, "NSAT"); c(s.NOIL, "NOIL"); c(s.NWAT, "NWAT"); c(s.NGAS, "NGAS");
  c(s.RHOSCO, "RHOSCO"); c(s.RHOSCW, "RHOSCW"); c(s.RHOSCG, "RHOSCG");
  c(s.VSLOPE, "VSLOPE"); c(s.BSLOPE, "BSLOPE"); c(s.RSLOPE, "RSLOPE");
  c(s.SAT, "SAT"); c(s.KROW, "KROW"); c(s.KRW, "KRW"); c(s.KRG, "KRG"); c(s.KROG, "KROG");
  c(s.PCOW, "PCOW"); c(s.PCGO, "PCGO");
  c(s.POT, "POT"); c(s.MUO, "MUO"); c(s.BO, "BO"); c(s.DBODP, "DBODP"); c(s.RSO, "RSO");
  c(s.DRSODP, "DRSODP");
  c(s.PWT, "PWT"); c(s.MUW, "MUW"); c(s.BW, "BW"); c(s.DBWDP, "DBWDP"); c(s.RSW, "RSW");
  c(s.DRSWDP, "DRSWDP"); c(s.PGT, "PGT"); c(s.PSP, "PSP"); c(s.MUG, "MUG"); c(s.BG, "BG");
  c(s.DBGDP, "DBGDP"); c(s.PRT, "PRT"); c(s.CR, "CR");
}

template <typename Codec, typename State>
void CodeBlock3(Codec& c, State& s) {
  c(s.NX, "NX"); c(s.NY, "NY"); c(s.NZ, "NZ");
  c(s.DEBUGSOLN, "DEBUGSOLN"); c(s.DEBUGLSOR, "DEBUGLSOR"); c(s.DEBUGCOMP, "DEBUGCOMP");
  c(s.KSOL, "KSOL"); c(s.MITER, "MITER");
  c(s.UPSTREAMOPTION, "UPSTREAMOPTION"); c(s.FORMULATIONOPTION, "FORMULATIONOPTION");
  c(s.THRUIN, "THRUIN");
  c(s.FACT1, "FACT1"); c(s.FACT2, "FACT2"); c(s.OMEGA, "OMEGA"); c(s.TOL, "TOL"); c(s.TOL1, "TOL1");
  c(s.WORMAX, "WORMAX"); c(s.GORMAX, "GORMAX"); c(s.PAMIN, "PAMIN"); c(s.PAMAX, "PAMAX");
  c(s.NWELLMAX, "NWELLMAX");
  c(s.CumWaterInjected, "CUM WATER INJECTED"); c(s.CumGasInjected, "CUM GAS INJECTED");
  c(s.ETI, "ETI");
  // The oil bubble-point pressure of the tables section is used there only to
  // set PBOT and is not kept; PBOT itself is in block 1.
  c.UnkeptReal();
  c(s.PMAX, "PMAX");
  c(s.OilInPlace, "OIL IN PLACE"); c(s.OilInPlacePrev, "PREVIOUS OIL IN PLACE");
  c(s.WaterInPlace, "WATER IN PLACE"); c(s.WaterInPlacePrev, "PREVIOUS WATER IN PLACE");
  c(s.FreeGasInPlace, "FREE GAS IN PLACE"); c(s.GasInPlacePrev, "PREVIOUS GAS IN PLACE");
  c(s.OilBalance, "OIL BALANCE"); c(s.WaterBalance, "WATER BALANCE"); c(s.GasBalance, "GAS BALANCE");
  c(s.CumOilBalance, "CUM OIL BALANCE"); c(s.CumWaterBalance, "CUM WATER BALANCE");
  c(s.CumGasBalance, "CUM GAS BALANCE");
  c(s.InitialOil, "INITIAL OIL"); c(s.InitialWater, "INITIAL WATER"); c(s.InitialGas, "INITIAL GAS");
  c(s.InitialSolutionGas, "INITIAL SOLUTION GAS");
  c(s.InitialFreeGas, "INITIAL FREE GAS");
  c(s.PrevDelt, "PREVIOUS DELT"); c(s.TotalPoreVolume, "TOTAL PORE VOLUME");
  c(s.StepOilProduced, "STEP OIL PRODUCED"); c(s.StepWaterProduced, "STEP WATER PRODUCED");
  c(s.StepGasProduced, "STEP GAS PRODUCED");
  c(s.StepWaterInjected, "STEP WATER INJECTED"); c(s.StepGasInjected, "STEP GAS INJECTED");
  c(s.PrevAveragePressure, "PREVIOUS AVERAGE PRESSURE"); c(s.AveragePressure, "AVERAGE PRESSURE");
  c(s.OilRate, "OIL RATE"); c(s.WaterRate, "WATER RATE"); c(s.GasRate, "GAS RATE");
  c(s.WaterInjectionRate, "WATER INJECTION RATE"); c(s.GasInjectionRate, "GAS INJECTION RATE");
  c(s.CumOil, "CUM OIL"); c(s.CumWater, "CUM WATER"); c(s.CumGas, "CUM GAS");
  c(s.SolutionGasInPlace, "SOLUTION GAS IN PLACE"); c(s.GasInPlace, "GAS IN PLACE");
  c(s.CumWOR, "CUM WOR"); c(s.ProducingWOR, "PRODUCING WOR"); c(s.CumGOR, "CUM GOR");
  c(s.ProducingGOR, "PRODUCING GOR");
  c(s.DSMAX, "DSMAX"); c(s.DPMAX, "DPMAX");
  c(s.DEBUGDENSAT, "DEBUGDENSAT"); c(s.NextLsorDebugStep, "NEXT LSOR DEBUG STEP");
  c(s.NextSolnDebugStep, "NEXT SOLN DEBUG STEP"); c(s.NextCompDebugStep, "NEXT COMP DEBUG STEP");
  c(s.SWR, "SWR");
  c(s.DATUMDEPTH, "DATUMDEPTH"); c(s.DATUMGRAD, "DATUMGRAD");
  c(s.MaxSatChange, "MAX SAT CHANGE"); c(s.MaxPresChange, "MAX PRES CHANGE");
  c(s.AQMODEL, "AQMODEL");
  c(s.NTSTEP, "NTSTEP");
  c(s.REPRS, "REPRS");
  c(s.KR3P, "KR3P");
  c(s.NROCK, "NROCK"); c(s.NPVT, "NPVT");
  c(s.IROCK, "IROCK"); c(s.IPVT, "IPVT");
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

// Where a checked value sits: a single value, an element of a vector or a
// table (named by its indices, "(3)" or "(1,4)"), or a block or face element
// ("AT IJK =" and its indices).
struct Where {
  enum Kind { Single, Vector, Table, Block } kind = Single;
  int32_t a = 0, b = 0, c = 0;
};

Where AtIndex(int32_t a) { return {Where::Vector, a, 0, 0}; }
Where AtEntry(int32_t a, int32_t b) { return {Where::Table, a, b, 0}; }
Where AtBlock(int32_t i, int32_t j, int32_t k) { return {Where::Block, i, j, k}; }

// The place of element n (0-based, first index fastest) of an array of the
// given shape.
template <int32_t N1, int32_t N2, int32_t N3>
Where ElementAt(int32_t n) {
  const int32_t i = n % N1 + 1, j = (n / N1) % N2 + 1, k = n / (N1 * N2) + 1;
  if constexpr (N3 > 1) return AtBlock(i, j, k);
  if constexpr (N2 > 1) return AtEntry(i, j);
  return AtIndex(i);
}

// Field width of an integer bound: five positions as long as it fits.
int BoundWidth(int64_t v) { return v > -10000 && v < 100000 ? 5 : 11; }

// The checks of a decoded record. Each refuses the record with one fatal
// message naming the value; once one has failed the others do nothing, so
// the message names the first bad value in the order of the checks.
class RecordCheck {
 public:
  RecordCheck(Listing& listing, ReservoirState& s) : L_(listing), s_(s) {}
  bool Ok() const { return ok_; }

  // An integer in low..high.
  void Int(std::string_view name, int64_t value, int32_t low, int32_t high, Where at = {}) {
    if (!ok_ || (value >= low && value <= high)) return;
    Begin(name, at).text(" =").integer(value, 11).text(" IS OUTSIDE").integer(low, BoundWidth(low))
        .text(" TO").integer(high, BoundWidth(high));
    Finish(at);
  }
  // A real that is a finite number.
  void Finite(std::string_view name, float value, Where at = {}) {
    if (!ok_ || std::isfinite(value)) return;
    Begin(name, at).text(" IS NOT A FINITE NUMBER");
    Finish(at);
  }
  // Reals against a bound (the value itself already known to be finite).
  void AtLeast(std::string_view name, float value, float low, Where at = {}) {
    if (ok_ && !(value >= low)) Refuse(name, value, " IS BELOW", low, at);
  }
  void Above(std::string_view name, float value, float low, Where at = {}) {
    if (ok_ && !(value > low)) Refuse(name, value, " IS NOT ABOVE", low, at);
  }
  void Below(std::string_view name, float value, float high, Where at = {}) {
    if (ok_ && !(value < high)) Refuse(name, value, " IS NOT BELOW", high, at);
  }
  void AtMost(std::string_view name, float value, float high, Where at = {}) {
    if (ok_ && !(value <= high)) Refuse(name, value, " IS ABOVE", high, at);
  }
  // A gas or rock-compressibility pressure may lie up to 0.1 psi above PMAX
  // (a generated or rounded last pressure), measured as the table check does.
  void NearPmax(std::string_view name, float value, float pmax, Where at = {}) {
    const float excess = value - pmax;
    if (ok_ && excess > 0.1f) Refuse(name, value, " IS MORE THAN 0.1 ABOVE PMAX =", pmax, at);
  }
  void Between(std::string_view name, float value, float low, float high, Where at = {}) {
    AtLeast(name, value, low, at);
    AtMost(name, value, high, at);
  }
  // A refusal with a text of its own after the name.
  void Fail(std::string_view name, std::string_view text, Where at = {}) {
    if (!ok_) return;
    Begin(name, at).text(text);
    Finish(at);
  }

 private:
  Listing& Begin(std::string_view name, const Where& at) {
    ok_ = false;
    Listing& line = ReportFatal(s_, L_, "RESTART RECORD REFUSED AT TIME STEP")
                        .integer(s_.NSTEP, 5)
                        .text(": ")
                        .text(name);
    if (at.kind == Where::Vector) line.text("(").integer(at.a, 1).text(")");
    if (at.kind == Where::Table) line.text("(").integer(at.a, 1).text(",").integer(at.b, 1).text(")");
    return line;
  }
  void Finish(const Where& at) {
    if (at.kind == Where::Block) L_.text(" AT IJK =").integer(at.a, 5).integer(at.b, 5).integer(at.c, 5);
    L_.end();
  }
  void Refuse(std::string_view name, float value, std::string_view rule, float bound,
              const Where& at) {
    Begin(name, at).text(" =").exp(value, 12, 4).text(rule).exp(bound, 12, 4);
    Finish(at);
  }

  Listing& L_;
  ReservoirState& s_;
  bool ok_ = true;
};

// Walks the record in its order and checks that every real it holds is a
// finite number (integers and names are checked by their ranges below).
class FiniteWalk {
 public:
  explicit FiniteWalk(RecordCheck& check) : check_(check) {}

  void operator()(const int32_t&, const char*) {}
  void operator()(const float& v, const char* name) { check_.Finite(name, v); }
  template <typename T, int32_t N1, int32_t N2, int32_t N3>
  void operator()(const Array<T, N1, N2, N3>& a, const char* name) {
    if constexpr (std::is_same_v<T, float>) {
      for (int32_t n = 0; n < a.kSize && check_.Ok(); ++n) {
        check_.Finite(name, a.data[n], ElementAt<N1, N2, N3>(n));
      }
    }
  }
  template <int32_t N, int32_t M>
  void operator()(const FixedName<N> (&)[M], const char*) {}
  void StepNumbers(const HistoryArray&, const char*) {}
  void UnkeptReal() {}

 private:
  RecordCheck& check_;
};

// The shape of the record: dimensions, region and well counts, table entry
// counts and the region maps, which every other check and every later loop
// relies on. A region in use needs a table to look up: two rock table entries
// at least (the first below 0, the last at 1.05 or above), one PVT entry.
void CheckShape(RecordCheck& c, const ReservoirState& v) {
  c.Int("NX", v.NX, 1, MaxNX);
  c.Int("NY", v.NY, 1, MaxNY);
  c.Int("NZ", v.NZ, 1, MaxNZ);
  c.Int("NROCK", v.NROCK, 1, MaxRockRegions);
  c.Int("NPVT", v.NPVT, 1, MaxPvtRegions);
  c.Int("NWELLMAX", v.NWELLMAX, 0, MaxWells);
  for (int32_t r = 1; r <= MaxRegions; ++r) {
    const bool rock = r <= v.NROCK, pvt = r <= v.NPVT;
    c.Int("NSAT", v.NSAT(r), rock ? 2 : 0, MaxTableEntries, AtIndex(r));
    c.Int("NOIL", v.NOIL(r), pvt ? 1 : 0, MaxTableEntries, AtIndex(r));
    c.Int("NWAT", v.NWAT(r), pvt ? 1 : 0, MaxTableEntries, AtIndex(r));
    c.Int("NGAS", v.NGAS(r), pvt ? 1 : 0, MaxTableEntries, AtIndex(r));
  }
  if (!c.Ok()) return;
  for (int32_t k = 1; k <= v.NZ; ++k)
    for (int32_t j = 1; j <= v.NY; ++j)
      for (int32_t i = 1; i <= v.NX; ++i) {
        c.Int("IROCK", v.IROCK(i, j, k), 1, v.NROCK, AtBlock(i, j, k));
        c.Int("IPVT", v.IPVT(i, j, k), 1, v.NPVT, AtBlock(i, j, k));
      }
}

// Block values with a range of their own, inside the grid.
void CheckBlocks(RecordCheck& c, const ReservoirState& v) {
  if (!c.Ok()) return;  // the loops below rely on the shape
  // Codes 1 to 11 are the aquifer models; a block carries its run's model or none.
  c.Int("AQMODEL", v.AQMODEL, 0, 11);
  bool aquifer_block = false;
  for (int32_t k = 1; k <= v.NZ; ++k)
    for (int32_t j = 1; j <= v.NY; ++j)
      for (int32_t i = 1; i <= v.NX; ++i) {
        const int32_t code = v.AQCODE(i, j, k);
        if (code != 0 && code != v.AQMODEL) {
          c.Int("AQCODE", code, v.AQMODEL, v.AQMODEL, AtBlock(i, j, k));
        }
        aquifer_block = aquifer_block || (code != 0 && code == v.AQMODEL);
        c.AtLeast("PV", v.PV(i, j, k), 0.0f, AtBlock(i, j, k));
      }
  if (v.AQMODEL != 0 && !aquifer_block) {
    c.Fail("AQMODEL", " IS SET BUT NO GRID BLOCK CARRIES ITS AQUIFER CODE");
  }
  // Transmissibilities are never negative (the input refuses them).
  for (int32_t n = 0; n < FaceXArray::kSize; ++n) {
    c.AtLeast("TX", v.TX.data[n], 0.0f,
              ElementAt<FaceXArray::kDim1, FaceXArray::kDim2, FaceXArray::kDim3>(n));
  }
  for (int32_t n = 0; n < FaceYArray::kSize; ++n) {
    c.AtLeast("TY", v.TY.data[n], 0.0f,
              ElementAt<FaceYArray::kDim1, FaceYArray::kDim2, FaceYArray::kDim3>(n));
  }
  for (int32_t n = 0; n < FaceZArray::kSize; ++n) {
    c.AtLeast("TZ", v.TZ.data[n], 0.0f,
              ElementAt<FaceZArray::kDim1, FaceZArray::kDim2, FaceZArray::kDim3>(n));
  }
}

// The step history holds step numbers (0 before an entry is filled) and
// elapsed times. A step number decoded from the record is a whole number
// within the integer range, so it converts exactly.
void CheckHistory(RecordCheck& c, const ReservoirState& v) {
  for (int32_t n = 0; n < HistoryArray::kSize; ++n) {
    c.Int(kHistoryNames[HistStep], static_cast<int64_t>(v.StepHistory[HistStep].data[n]), 0,
          MaxTimeSteps, AtIndex(n + 1));
    c.AtLeast(kHistoryNames[HistTime], v.StepHistory[HistTime].data[n], 0.0f, AtIndex(n + 1));
  }
}

// The well table as a well update stores it: numbers within the table, kind
// codes that fit the three columns of the rate card, and a slot either never
// placed (location 0) or completed in a column of the grid over layers 1..NZ.
void CheckWells(RecordCheck& c, const ReservoirState& v) {
  if (!c.Ok()) return;  // the loops below rely on the shape
  for (int32_t w = 1; w <= MaxWells; ++w) {
    c.Int("LIMITCHECK", v.LIMITCHECK(w), 0, 1, AtIndex(w));
    c.Int("WELLKIND", v.WELLKIND(w), -99, 999, AtIndex(w));
    c.Int("WELLNUM", v.WELLNUM(w), 0, MaxWells, AtIndex(w));
    for (int32_t ch = 0; ch < WellNameLength; ++ch) {
      // A name is text of a deck line (a slot never named holds zero bytes).
      const unsigned char b = static_cast<unsigned char>(v.WELLNAME[w - 1].text[ch]);
      if (b == '\n' || b == '\r' || b == '\f' || b == '\v') {
        c.Fail("WELLNAME", " HOLDS A LINE END", AtIndex(w));
      }
    }
    const bool placed = v.WELLI(w) != 0 || v.WELLJ(w) != 0 || v.TOPLAYER(w) != 0 ||
                        v.NUMLAYERS(w) != 0;
    if (!placed) continue;
    c.Int("WELLI", v.WELLI(w), 1, v.NX, AtIndex(w));
    c.Int("WELLJ", v.WELLJ(w), 1, v.NY, AtIndex(w));
    c.Int("NUMLAYERS", v.NUMLAYERS(w), 1, v.NZ, AtIndex(w));
    if (c.Ok()) c.Int("TOPLAYER", v.TOPLAYER(w), 1, v.NZ - v.NUMLAYERS(w) + 1, AtIndex(w));
  }
}

struct LiquidNames {
  const char *p, *mu, *b, *rs;
};

// An oil or water table of one region: pressures from 0 up to PMAX, never
// decreasing; viscosity and volume factor usable; solution ratio not negative.
void CheckLiquidTable(RecordCheck& c, const LiquidNames& names, const RegionTable& p,
                      const RegionTable& mu, const RegionTable& b, const RegionTable& rs,
                      int32_t r, int32_t count, float pmax) {
  for (int32_t n = 1; n <= count; ++n) {
    const Where at = AtEntry(r, n);
    c.Between(names.p, p(r, n), n == 1 ? 0.0f : p(r, n - 1), pmax, at);
    c.AtLeast(names.mu, mu(r, n), SmallestViscosity, at);
    c.AtLeast(names.b, b(r, n), SmallestVolumeFactor, at);
    c.AtLeast(names.rs, rs(r, n), 0.0f, at);
  }
}

// The tables of the regions in use, entry by entry, with the ranges the
// table section enforces; densities of the PVT regions in use positive.
void CheckTables(RecordCheck& c, const ReservoirState& v) {
  if (!c.Ok()) return;  // the loops below rely on the shape
  for (int32_t r = 1; r <= v.NROCK; ++r) {
    for (int32_t n = 1; n <= v.NSAT(r); ++n) {
      const Where at = AtEntry(r, n);
      c.Between("SAT", v.SAT(r, n), -0.1f, 1.1f, at);
      c.Between("KROW", v.KROW(r, n), 0.0f, 1.0f, at);
      c.Between("KRW", v.KRW(r, n), 0.0f, 1.0f, at);
      c.Between("KRG", v.KRG(r, n), 0.0f, 1.0f, at);
      c.Between("KROG", v.KROG(r, n), 0.0f, 1.0f, at);
      c.AtLeast("PCOW", v.PCOW(r, n), 0.0f, at);
      c.AtLeast("PCGO", v.PCGO(r, n), 0.0f, at);
    }
    c.Below("SAT", v.SAT(r, 1), 0.0f, AtEntry(r, 1));
    c.AtLeast("SAT", v.SAT(r, v.NSAT(r)), 1.05f, AtEntry(r, v.NSAT(r)));
    c.Between("SWR", v.SWR(r), 0.0f, 1.0f, AtIndex(r));
  }
  c.AtLeast("PMAX", v.PMAX, 0.0f);
  for (int32_t r = 1; r <= v.NPVT; ++r) {
    CheckLiquidTable(c, {"POT", "MUO", "BO", "RSO"}, v.POT, v.MUO, v.BO, v.RSO, r, v.NOIL(r), v.PMAX);
    CheckLiquidTable(c, {"PWT", "MUW", "BW", "RSW"}, v.PWT, v.MUW, v.BW, v.RSW, r, v.NWAT(r), v.PMAX);
    for (int32_t n = 1; n <= v.NGAS(r); ++n) {
      const Where at = AtEntry(r, n);
      c.AtLeast("PGT", v.PGT(r, n), n == 1 ? 0.0f : v.PGT(r, n - 1), at);
      if (n == 1) {
        c.AtMost("PGT", v.PGT(r, n), v.PMAX, at);
      } else {
        c.NearPmax("PGT", v.PGT(r, n), v.PMAX, at);
      }
      c.AtLeast("MUG", v.MUG(r, n), SmallestViscosity, at);
      c.AtLeast("BG", v.BG(r, n), SmallestVolumeFactor, at);
      c.AtLeast("PSP", v.PSP(r, n), 0.0f, at);
      c.AtLeast("PRT", v.PRT(r, n), n == 1 ? 0.0f : v.PRT(r, n - 1), at);
      c.NearPmax("PRT", v.PRT(r, n), v.PMAX, at);
      c.AtLeast("CR", v.CR(r, n), 0.0f, at);
    }
    c.Above("RHOSCO", v.RHOSCO(r), 0.0f, AtIndex(r));
    c.Above("RHOSCW", v.RHOSCW(r), 0.0f, AtIndex(r));
    c.Above("RHOSCG", v.RHOSCG(r), 0.0f, AtIndex(r));
  }
}

// A debug step that the loop can reach is advanced by its interval; the sum
// must stay an integer (the input gives the interval as the first such step,
// so only a damaged record comes near the limit).
void CheckDebugStep(RecordCheck& c, const char* interval_name, int32_t interval, int32_t next) {
  if (next < 1 || next > MaxTimeSteps + 1) return;
  c.Int(interval_name, interval, std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max() - next);
}

// Run control, times and sizes with the ranges run control enforces (its
// warnings only ask for finite values).
void CheckRunControl(RecordCheck& c, const ReservoirState& v) {
  CheckDebugStep(c, "DEBUGSOLN", v.DEBUGSOLN, v.NextSolnDebugStep);
  CheckDebugStep(c, "DEBUGLSOR", v.DEBUGLSOR, v.NextLsorDebugStep);
  CheckDebugStep(c, "DEBUGCOMP", v.DEBUGCOMP, v.NextCompDebugStep);
  c.Int("KSOL", v.KSOL, 1, 4);
  c.Int("UPSTREAMOPTION", v.UPSTREAMOPTION, 0, 1);
  c.Int("FORMULATIONOPTION", v.FORMULATIONOPTION, 0, std::numeric_limits<int32_t>::max());
  // The stabilised formulation divides by its throughput fraction.
  if (v.FORMULATIONOPTION != 0) c.Above("THRUIN", v.THRUIN, 0.0f);
  c.AtLeast("FACT1", v.FACT1, 1.0f);
  c.Above("FACT2", v.FACT2, 0.0f);
  c.AtMost("FACT2", v.FACT2, 1.0f);
  c.AtLeast("WORMAX", v.WORMAX, 0.0f);
  c.AtLeast("GORMAX", v.GORMAX, 0.0f);
  c.Above("PAMIN", v.PAMIN, 0.0f);
  c.Above("PAMAX", v.PAMAX, v.PAMIN);
  c.AtLeast("ETI", v.ETI, 0.0f);
  c.AtLeast("INITIAL OIL", v.InitialOil, 0.0f);
  c.AtLeast("INITIAL WATER", v.InitialWater, 0.0f);
  c.AtLeast("INITIAL GAS", v.InitialGas, 0.0f);
  c.AtLeast("INITIAL SOLUTION GAS", v.InitialSolutionGas, 0.0f);
  c.AtLeast("INITIAL FREE GAS", v.InitialFreeGas, 0.0f);
  c.AtLeast("PREVIOUS DELT", v.PrevDelt, 0.0f);
  c.AtLeast("TOTAL PORE VOLUME", v.TotalPoreVolume, 0.0f);
  c.Above("DSMAX", v.DSMAX, 0.0f);
  c.AtMost("DSMAX", v.DSMAX, 1.0f);
  c.Above("DPMAX", v.DPMAX, 0.0f);
  c.AtLeast("MAX SAT CHANGE", v.MaxSatChange, 0.0f);
  c.AtLeast("MAX PRES CHANGE", v.MaxPresChange, 0.0f);
  c.Int("NTSTEP", v.NTSTEP, 1, MaxTimeSteps + 1);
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
  // The shape first: the later checks loop over the grid, the wells and the
  // tables it gives, and run only once it is known to be usable.
  RecordCheck check(L, s);
  CheckShape(check, v);
  FiniteWalk finite(check);
  CodeRecord(finite, v);
  CheckBlocks(check, v);
  CheckHistory(check, v);
  CheckWells(check, v);
  CheckTables(check, v);
  CheckRunControl(check, v);
  return check.Ok();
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
  return SameFile(in_name, out_name);
}

}  // namespace quarling
