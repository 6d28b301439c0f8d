#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

#include "deck/messages.h"
#include "driver/restart.h"
#include "driver/restart_items.h"
#include "input/table_section.h"

namespace quarling {

using restart_items::kHistoryNames;

namespace {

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
  // Codes 1 to 12 are the aquifer models (12 the infinite radial aquifer); a
  // block carries its run's model or none.
  c.Int("AQMODEL", v.AQMODEL, 0, 12);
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

}  // namespace

bool CheckRestartRecord(Listing& L, ReservoirState& s, const ReservoirState& v) {
  // The shape first: the later checks loop over the grid, the wells and the
  // tables it gives, and run only once it is known to be usable.
  RecordCheck check(L, s);
  CheckShape(check, v);
  FiniteWalk finite(check);
  restart_items::CodeRecord(finite, v);
  CheckBlocks(check, v);
  CheckHistory(check, v);
  CheckWells(check, v);
  CheckTables(check, v);
  CheckRunControl(check, v);
  return check.Ok();
}

}  // namespace quarling
