#include "input/table_section.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "deck/block_input.h"
#include "deck/messages.h"
#include "input/gas_table.h"
#include "state/fluid.h"
#include "state/table_order.h"
#include "state/units.h"

namespace quarling {

bool UsableViscosity(float cp) { return std::isfinite(cp) && cp >= SmallestViscosity; }
bool UsableVolumeFactor(float b) { return std::isfinite(b) && b >= SmallestVolumeFactor; }

namespace {

// A rock table ends with its first entry whose saturation reaches this.
constexpr float kLastSaturation = 1.0001f;

// Entry N of a table that failed a check: text int(5) " AND ENTRY # " int(5);
// lines holds the deck line of every entry of the table.
void ReportEntry(ReservoirState& s, Listing& L, std::string_view text, int32_t ireg, int32_t n,
                 const RegionLineTable& lines) {
  ReportFatalEntry(s, L, text, ireg, n, lines(ireg, n));
}

// The deck line of the record just read, kept with its table entry.
int32_t EntryLine(const DeckReader& deck) {
  return static_cast<int32_t>(std::min<int64_t>(deck.LineNumber(), INT32_MAX));
}

// A table of the capacity whose last row did not end it: the rows that follow
// cannot be told from the next records, so the section stops reading.
void ReportUnendedTable(ReservoirState& s, Listing& L, std::string_view table, int32_t ireg) {
  ReportFatal(s, L, table)
      .integer(ireg, 5)
      .text(" NOT ENDED WITHIN")
      .integer(MaxTableEntries, 5)
      .text(" ENTRIES")
      .end();
  s.InputAborted = true;
}

// ---------------------------------------------------------------------------
// Region distributions.

struct RegionLayout {
  std::string_view name;          // for the negative-count message
  std::string_view modifications; // heading of the box records
  std::string_view titles;        // column titles of the box records
  std::string_view distribution;  // heading of the printed distribution
  std::string_view range_error;   // block message for a region number out of range
};

constexpr RegionLayout kRockRegions = {
    "ROCK REGION",
    "***** ROCK REGION MODIFICATIONS *****",
    "   I1  I2  J1  J2  K1  K2  IROCK",
    "***** ROCK REGION DISTRIBUTION *****",
    "ROCK REGION NUMBER",
};

constexpr RegionLayout kPvtRegions = {
    "PVT REGION",
    "***** PVT REGION MODIFICATIONS *****",
    "   I1  I2  J1  J2  K1  K2  IPVT",
    "***** PVT REGION DISTRIBUTION *****",
    "PVT REGION NUMBER",
};

// Region numbers by box records (count > 0) or as a full distribution
// (count = 0), then the printed distribution.
void ReadRegionDistribution(DeckReader& deck, Listing& L, ReservoirState& s, BlockIntArray& region,
                            const RegionLayout& layout) {
  DeckRecordName what(deck, layout.name, "NUMBERS");
  int32_t count = 0;
  {
    DeckRecordName count_name(deck, "MODIFICATION COUNT");
    deck.SkipCommentCard();
    deck.ReadRecord(count);
  }
  const BlockModificationLayout header = {layout.name, layout.modifications, layout.titles};
  if (BeginBlockRangeRecords(s, L, count, header)) {
    for (int32_t n = 1; n <= count; ++n) {
      DeckRecordName record(deck, "MODIFICATION RECORD % OF %", n, count);
      BlockRange r;
      int32_t value = 0;
      if (ReadBlockRangeRecord(deck, L, s, r, value)) ApplyBlockRange(region, r, value);
    }
  }
  PrintDistributionHeading(L, layout.distribution);
  const CellLayout cell = {CellLayout::Int, 6, 0};
  // The deck's rows of every layer are read; those within the arrays are
  // stored and printed.
  const int32_t layers = count == 0 ? DeckGridOf(s).nz : s.NZ;
  for (int64_t k = 1; k <= layers; ++k) {
    if (k > s.NZ) {
      ReadLayerRows<int32_t>(deck, s, k, [](int32_t, const int32_t*) {});
      continue;
    }
    const int32_t kk = static_cast<int32_t>(k);
    L.nl().sp(1).text("K =").integer(kk, 4).nl().end();
    if (count == 0) {
      ReadLayerRows<int32_t>(deck, s, k, [&](int32_t j, const int32_t* row) {
        for (int32_t i = 1; i <= s.NX; ++i) region(i, j, kk) = row[i - 1];
        PrintBlockRow(L, s, region, j, kk, cell);
      });
    } else {
      for (int32_t j = 1; j <= s.NY; ++j) PrintBlockRow(L, s, region, j, kk, cell);
    }
  }
}

// Every block's region number must name one of the tables read, or every
// later lookup of the block would read outside them.
void CheckRegionNumbers(Listing& L, ReservoirState& s, const BlockIntArray& region,
                        int32_t regions, const RegionLayout& layout) {
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i) {
        const int32_t v = region(i, j, k);
        if (v >= 1 && v <= regions) continue;
        ReportFatal(s, L, layout.range_error)
            .integer(v, 5)
            .text(" OUT OF RANGE AT IJK =")
            .integer(i, 5)
            .integer(j, 5)
            .integer(k, 5)
            .end();
      }
}

// ---------------------------------------------------------------------------
// Rock tables.

// Reads the table of one rock region and its KR3P, SWR record. False when the
// table reached the capacity without its end row.
bool ReadRockTable(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg) {
  {
    DeckRecordName what(deck, "ROCK TABLE OF REGION %", ireg);
    deck.SkipCommentCard();
  }
  L.text("1")
      .nl()
      .at(15)
      .text("ROCK REGION # ")
      .integer(ireg, 5)
      .nl()
      .nl()
      .sp(2)
      .text("SATURATION")
      .sp(4)
      .text("KROT")
      .sp(6)
      .text("KRW")
      .sp(7)
      .text("KRG")
      .sp(8)
      .text("KROG")
      .sp(5)
      .text("PCOW")
      .sp(6)
      .text("PCGO")
      .nl()
      .at(57)
      .text("(PSI)")
      .at(67)
      .text("(PSI)")
      .nl()
      .end();
  bool ended = false;
  int32_t n = 0;
  while (!ended && n < MaxTableEntries) {
    ++n;
    {
      DeckRecordName what(deck, "ROCK TABLE OF REGION %, ROW %: SAT KROW KRW KRG KROG PCOW PCGO",
                          ireg, n);
      deck.ReadRecord(s.SAT(ireg, n), s.KROW(ireg, n), s.KRW(ireg, n), s.KRG(ireg, n),
                      s.KROG(ireg, n), s.PCOW(ireg, n), s.PCGO(ireg, n));
    }
    s.SATLINE(ireg, n) = EntryLine(deck);
    L.sp(1)
        .fix(s.SAT(ireg, n), 10, 4)
        .fix(s.KROW(ireg, n), 10, 4)
        .fix(s.KRW(ireg, n), 10, 4)
        .fix(s.KRG(ireg, n), 10, 4)
        .fix(s.KROG(ireg, n), 10, 4)
        .fix(s.PCOW(ireg, n), 10, 4)
        .fix(s.PCGO(ireg, n), 10, 4)
        .end();
    ended = s.SAT(ireg, n) >= kLastSaturation;
  }
  s.NSAT(ireg) = n;
  if (!ended) {
    ReportUnendedTable(s, L, "ROCK TABLE FOR ROCK REGION", ireg);
    return false;
  }
  {
    DeckRecordName what(deck, "KR3P SWR OF ROCK REGION %", ireg);
    deck.SkipCommentCard();
    deck.ReadRecord(s.KR3P(ireg), s.SWR(ireg));
  }
  L.nl()
      .nl()
      .sp(10)
      .text(s.KR3P(ireg) == 0 ? "THE THREE-PHASE REL. PERM. CALC. IS NOT USED."
                              : "THE THREE-PHASE REL. PERM. CALC. IS USED.")
      .nl()
      .sp(10)
      .text("IRREDUCIBLE WATER SATURATION IS ")
      .fix(s.SWR(ireg), 6, 4)
      .end();
  return true;
}

bool OutsideUnit(float v) { return v < 0.0f || v > 1.0f; }

// The entry checks of every rock region first, then the end-point checks
// region by region.
void ValidateRockTables(Listing& L, ReservoirState& s) {
  for (int32_t ireg = 1; ireg <= s.NROCK; ++ireg) {
    for (int32_t n = 1; n <= s.NSAT(ireg); ++n) {
      const float sat = s.SAT(ireg, n);
      if (sat < -0.1f || sat > 1.1f) ReportEntry(s, L, "SAT ERROR FOR ROCK REGION", ireg, n, s.SATLINE);
      if (OutsideUnit(s.KROW(ireg, n))) ReportEntry(s, L, "KROW ERROR FOR ROCK REGION", ireg, n, s.SATLINE);
      if (OutsideUnit(s.KRW(ireg, n))) ReportEntry(s, L, "KRW ERROR FOR ROCK REGION", ireg, n, s.SATLINE);
      if (OutsideUnit(s.KRG(ireg, n))) ReportEntry(s, L, "KRG ERROR FOR ROCK REGION", ireg, n, s.SATLINE);
      if (OutsideUnit(s.KROG(ireg, n))) ReportEntry(s, L, "KROG ERROR FOR ROCK REGION", ireg, n, s.SATLINE);
      if (s.PCOW(ireg, n) < 0.0f) ReportEntry(s, L, "PCOW ERROR FOR ROCK REGION", ireg, n, s.SATLINE);
      if (s.PCGO(ireg, n) < 0.0f) ReportEntry(s, L, "PCGO ERROR FOR ROCK REGION", ireg, n, s.SATLINE);
    }
  }
  for (int32_t ireg = 1; ireg <= s.NROCK; ++ireg) {
    if (s.SAT(ireg, 1) >= 0.0f) {
      ReportFatal(s, L, "FIRST SAT ENTRY FOR ROCK REGION")
          .integer(ireg, 5)
          .text(" SHOULD EQUAL -0.10.")
          .nl()
          .sp(10)
          .text("ADJUST REL PERM AND CAP PRESS CURVES ALSO.")
          .nl()
          .end();
    }
    if (s.SAT(ireg, s.NSAT(ireg)) < 1.05f) {
      ReportFatal(s, L, "LAST SAT ENTRY FOR ROCK REGION")
          .integer(ireg, 5)
          .text(" SHOULD EQUAL 1.10.")
          .nl()
          .sp(10)
          .text("ADJUST REL PERM AND CAP PRESS CURVES ALSO.")
          .nl()
          .end();
    }
    if (OutsideUnit(s.SWR(ireg))) {
      ReportFatal(s, L, "3-PHASE SWR ERROR FOR ROCK REGION").integer(ireg, 5).end();
    }
  }
}

// ---------------------------------------------------------------------------
// PVT tables.

// PBOT = PBO + (DBP - DEPTH) * GBP for every block of the region, and its
// old-time copy.
void SetBubblePoints(Listing& L, ReservoirState& s, int32_t ireg, float pbo, float dbp,
                     float gbp) {
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i) {
        if (s.IPVT(i, j, k) != ireg) continue;
        const float below_reference = dbp - s.DEPTH(i, j, k);
        const float change = below_reference * gbp;
        s.PBOT(i, j, k) = pbo + change;
        s.PBOTOLD(i, j, k) = s.PBOT(i, j, k);
        if (s.PBOT(i, j, k) < 0.0f) {
          ReportFatal(s, L, "BUBBLE POINT PRESSURE ERROR IN")
              .text(" GRID BLOCK IJK = ")
              .integer(i, 5)
              .integer(j, 5)
              .integer(k, 5)
              .end();
        }
      }
}

// The two title lines shared by the oil and water tables.
Listing& OilWaterTitles(Listing& L) {
  return L.at(5)
      .sp(1)
      .text("PRESSURE")
      .sp(2)
      .text("VISCOSITY")
      .sp(4)
      .text("FVF")
      .sp(4)
      .text("SOLN. GAS")
      .nl()
      .at(5)
      .sp(2)
      .text("(PSI)")
      .sp(7)
      .text("(CP)")
      .sp(4)
      .text("(RB/STB)")
      .sp(2)
      .text("(SCF/STB)")
      .nl();
}

// The columns of the oil or water table of one region.
struct LiquidTable {
  RegionTable& p;
  RegionTable& mu;
  RegionTable& b;
  RegionTable& rs;
  RegionIntVector& count;
  RegionLineTable& line;
};

// Reads the rows of an oil or water table (the last row being the first whose
// pressure reaches PMAX), echoing each with the solution ratio in SCF/STB and
// storing that ratio in ft3/ft3. False when the capacity was reached first.
bool ReadLiquidRows(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg,
                    const LiquidTable& t, std::string_view table_name, const char* row_name) {
  bool ended = false;
  int32_t n = 0;
  while (!ended && n < MaxTableEntries) {
    ++n;
    {
      DeckRecordName what(deck, row_name, ireg, n);
      deck.ReadRecord(t.p(ireg, n), t.mu(ireg, n), t.b(ireg, n), t.rs(ireg, n));
    }
    t.line(ireg, n) = EntryLine(deck);
    L.sp(3)
        .fix(t.p(ireg, n), 10, 1)
        .sp(1)
        .fix(t.mu(ireg, n), 8, 4)
        .sp(2)
        .fix(t.b(ireg, n), 8, 4)
        .sp(2)
        .fix(t.rs(ireg, n), 8, 2)
        .end();
    t.rs(ireg, n) = units::SolutionRatioPerScfPerStb * t.rs(ireg, n);
    ended = t.p(ireg, n) >= s.PMAX;
  }
  t.count(ireg) = n;
  if (!ended) {
    ReportUnendedTable(s, L, table_name, ireg);
    return false;
  }
  return true;
}

struct LiquidMessages {
  std::string_view p, mu, b, rs;
};

// Pressures from 0 up to PMAX, never decreasing; viscosity and volume factor
// usable; solution ratio not negative.
void ValidateLiquidTable(Listing& L, ReservoirState& s, int32_t ireg, const LiquidTable& t,
                         const LiquidMessages& m) {
  for (int32_t n = 1; n <= t.count(ireg); ++n) {
    const float p = t.p(ireg, n);
    const bool bad_p = n == 1 ? (p < 0.0f || p > s.PMAX) : (t.p(ireg, n - 1) > p || p > s.PMAX);
    if (bad_p) ReportEntry(s, L, m.p, ireg, n, t.line);
    if (!UsableViscosity(t.mu(ireg, n))) ReportEntry(s, L, m.mu, ireg, n, t.line);
    if (!UsableVolumeFactor(t.b(ireg, n))) ReportEntry(s, L, m.b, ireg, n, t.line);
    if (t.rs(ireg, n) < 0.0f) ReportEntry(s, L, m.rs, ireg, n, t.line);
  }
}

// Reads the gas table with its rock compressibility column. False when the
// capacity was reached first.
bool ReadGasTable(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg) {
  L.nl()
      .nl()
      .at(6)
      .sp(2)
      .text("****  GAS  PVT AND ROCK COMP. ****")
      .nl()
      .at(5)
      .sp(1)
      .text("PRESSURE")
      .sp(2)
      .text("VISCOSITY")
      .sp(4)
      .text("FVF")
      .sp(5)
      .text("PSEUDO-PRS")
      .sp(2)
      .text("ROCK COMP.")
      .nl()
      .at(5)
      .sp(2)
      .text("(PSI)")
      .sp(7)
      .text("(CP)")
      .sp(3)
      .text("(RCF/SCF)")
      .text(" (PSIA**2/CP)")
      .sp(2)
      .text("(1/PSI)")
      .nl()
      .end();
  bool ended = false;
  int32_t n = 0;
  while (!ended && n < MaxTableEntries) {
    ++n;
    {
      DeckRecordName what(deck, "GAS TABLE OF PVT REGION %, ROW %: PGT MUG BG PSP CR", ireg, n);
      deck.ReadRecord(s.PGT(ireg, n), s.MUG(ireg, n), s.BG(ireg, n), s.PSP(ireg, n),
                      s.CR(ireg, n));
    }
    s.PGTLINE(ireg, n) = EntryLine(deck);
    s.PRTLINE(ireg, n) = s.PGTLINE(ireg, n);
    L.sp(3)
        .fix(s.PGT(ireg, n), 10, 1)
        .sp(1)
        .fix(s.MUG(ireg, n), 8, 4)
        .sp(2)
        .exp(s.BG(ireg, n), 10, 4)
        .sp(2)
        .exp(s.PSP(ireg, n), 10, 4)
        .sp(2)
        .exp(s.CR(ireg, n), 10, 3)
        .end();
    s.PRT(ireg, n) = s.PGT(ireg, n);
    ended = s.PGT(ireg, n) >= s.PMAX;
  }
  s.NGAS(ireg) = n;
  if (!ended) {
    ReportUnendedTable(s, L, "GAS TABLE FOR PVT REGION", ireg);
    return false;
  }
  return true;
}

// After a generated gas table: the rock-compressibility records, NGAS rows or
// a single row at PMAX standing for a constant compressibility at every
// generated gas pressure.
void ReadRockCompressibility(DeckReader& deck, Listing& L, TableState& s, int32_t ireg) {
  L.nl()
      .nl()
      .at(6)
      .sp(2)
      .text("**** ROCK COMPRESSIBILITY ****")
      .nl()
      .at(5)
      .sp(1)
      .text("PRESSURE")
      .sp(4)
      .text("ROCK COMP.")
      .nl()
      .at(5)
      .sp(2)
      .text("(PSI)")
      .sp(6)
      .text("(1/PSI)")
      .nl()
      .end();
  {
    DeckRecordName what(deck, "ROCK COMPRESSIBILITY OF PVT REGION %", ireg);
    deck.SkipCommentCard();
  }
  int32_t ngas = s.NGAS(ireg);
  if (ngas > MaxTableEntries) ngas = MaxTableEntries;
  for (int32_t n = 1; n <= ngas; ++n) {
    if (n == 1 || s.PRT(ireg, 1) != s.PMAX) {
      {
        DeckRecordName what(deck, "ROCK COMPRESSIBILITY OF PVT REGION %, ROW %: PRT CR", ireg, n);
        deck.ReadRecord(s.PRT(ireg, n), s.CR(ireg, n));
      }
      s.PRTLINE(ireg, n) = EntryLine(deck);
      L.sp(3).fix(s.PRT(ireg, n), 10, 1).sp(2).exp(s.CR(ireg, n), 10, 3).end();
    } else {
      s.PRT(ireg, n) = s.PGT(ireg, n);
      s.CR(ireg, n) = s.CR(ireg, 1);
      s.PRTLINE(ireg, n) = s.PRTLINE(ireg, 1);
      if (n == ngas) s.PRT(ireg, 1) = s.PGT(ireg, 1);
    }
  }
}

// Entries beyond the first may lie up to 0.1 psi above PMAX (a generated or
// rounded last pressure).
bool AbovePmax(const TableState& s, float p) {
  const float excess = p - s.PMAX;
  return excess > 0.1f;
}

void ValidateGasTable(Listing& L, ReservoirState& s, int32_t ireg) {
  for (int32_t n = 1; n <= s.NGAS(ireg); ++n) {
    const float pgt = s.PGT(ireg, n);
    const bool bad_pgt = n == 1 ? (pgt < 0.0f || pgt > s.PMAX)
                                : (s.PGT(ireg, n - 1) > pgt || AbovePmax(s, pgt));
    if (bad_pgt) ReportEntry(s, L, "PGT ERROR FOR PVT REGION", ireg, n, s.PGTLINE);
    if (!UsableViscosity(s.MUG(ireg, n))) ReportEntry(s, L, "MUG ERROR FOR PVT REGION", ireg, n, s.PGTLINE);
    if (!UsableVolumeFactor(s.BG(ireg, n))) ReportEntry(s, L, "BG ERROR FOR PVT REGION", ireg, n, s.PGTLINE);
    if (s.CR(ireg, n) < 0.0f) ReportEntry(s, L, "CR ERROR FOR PVT REGION", ireg, n, s.PRTLINE);
    const float prt = s.PRT(ireg, n);
    if (prt < 0.0f || AbovePmax(s, prt)) {
      ReportEntry(s, L, "ROCK PRES ERROR FOR PVT REGION", ireg, n, s.PRTLINE);
    }
    if (s.PSP(ireg, n) < 0.0f) ReportEntry(s, L, "PSEUDO-PRES ERROR FOR PVT REGION", ireg, n, s.PGTLINE);
    if (n > 1 && (s.PRT(ireg, n - 1) > prt || AbovePmax(s, prt))) {
      ReportEntry(s, L, "ROCK PRES ERROR FOR PVT REGION", ireg, n, s.PRTLINE);
    }
  }
}

void ReadDensities(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg) {
  DeckRecordName what(deck, "DENSITIES OF PVT REGION %: RHOSCO RHOSCW RHOSCG", ireg);
  deck.SkipCommentCard();
  L.nl()
      .nl()
      .at(8)
      .text("*** DENSITIES AT STD. CONDITIONS ***")
      .nl()
      .sp(14)
      .text("OIL")
      .sp(6)
      .text("WATER")
      .sp(6)
      .text("GAS")
      .nl()
      .sp(10)
      .sp(1)
      .text("(LBM/SCF)")
      .sp(1)
      .text("(LBM/SCF)")
      .sp(1)
      .text("(LBM/SCF)")
      .nl()
      .end();
  deck.ReadRecord(s.RHOSCO(ireg), s.RHOSCW(ireg), s.RHOSCG(ireg));
  L.sp(9).fix(s.RHOSCO(ireg), 10, 4).fix(s.RHOSCW(ireg), 10, 4).fix(s.RHOSCG(ireg), 10, 4).end();
  if (s.RHOSCO(ireg) <= 0.0f) {
    ReportFatal(s, L, "OIL DENSITY FOR PVT REGION").integer(ireg, 5).text(" IN ERROR").end();
  }
  if (s.RHOSCW(ireg) <= 0.0f) {
    ReportFatal(s, L, "WATER DENSITY FOR PVT REGION").integer(ireg, 5).text(" IN ERROR").end();
  }
  if (s.RHOSCG(ireg) <= 0.0f) {
    ReportFatal(s, L, "GAS DENSITY  FOR PVT REGION").integer(ireg, 5).text(" IN ERROR").end();
  }
}

// Slopes of the volume factor and solution ratio of an oil or water table per
// pressure interval; entry 1 stays 0. Two equal pressures bound an interval of
// no width, whose slope is left at 0 rather than divided by zero (the step
// lookup never selects such an interval inside the table).
void LiquidSlopes(Listing& L, int32_t ireg, const LiquidTable& t,
                  RegionTable& dbdp, RegionTable& drsdp, std::string_view b_name,
                  std::string_view dbdp_name, std::string_view rs_name,
                  std::string_view drsdp_name) {
  L.nl()
      .nl()
      .at(12)
      .text("PRESSURE")
      .at(25)
      .text(b_name)
      .at(34)
      .text(dbdp_name)
      .at(47)
      .text(rs_name)
      .at(55)
      .text(drsdp_name)
      .nl()
      .at(13)
      .text("(PSI)")
      .at(22)
      .text("(RB/STB)")
      .at(31)
      .text("(RB/STB/PSI)")
      .at(45)
      .text("(CF/CF)")
      .at(55)
      .text("(1/PSI)")
      .nl()
      .end();
  dbdp(ireg, 1) = 0.0f;
  drsdp(ireg, 1) = 0.0f;
  for (int32_t n = 2; n <= t.count(ireg); ++n) {
    const float width = t.p(ireg, n) - t.p(ireg, n - 1);
    if (width != 0.0f) {
      const float r = 1.0f / width;
      const float db = t.b(ireg, n) - t.b(ireg, n - 1);
      dbdp(ireg, n) = db * r;
      const float drs = t.rs(ireg, n) - t.rs(ireg, n - 1);
      drsdp(ireg, n) = drs * r;
    } else {
      dbdp(ireg, n) = 0.0f;
      drsdp(ireg, n) = 0.0f;
    }
    L.at(12)
        .fix(t.p(ireg, n), 7, 1)
        .fix(t.b(ireg, n), 10, 4)
        .sp(2)
        .exp(dbdp(ireg, n), 11, 4)
        .fix(t.rs(ireg, n), 9, 1)
        .sp(2)
        .exp(drsdp(ireg, n), 11, 4)
        .end();
  }
}

void GasSlopes(Listing& L, TableState& s, int32_t ireg) {
  L.nl()
      .nl()
      .sp(12)
      .text("PRESSURE")
      .sp(9)
      .text("BG")
      .sp(12)
      .text("DBG/DP")
      .nl()
      .at(14)
      .text("(PSI)")
      .at(27)
      .text("(RCF/SCF)")
      .at(40)
      .text("(RCF/SCF/PSI)")
      .nl()
      .end();
  s.DBGDP(ireg, 1) = 0.0f;
  for (int32_t n = 2; n <= s.NGAS(ireg); ++n) {
    const float width = s.PGT(ireg, n) - s.PGT(ireg, n - 1);
    const float dbg = s.BG(ireg, n) - s.BG(ireg, n - 1);
    s.DBGDP(ireg, n) = width != 0.0f ? dbg / width : 0.0f;
    L.sp(10)
        .fix(s.PGT(ireg, n), 9, 1)
        .sp(1)
        .exp(s.BG(ireg, n), 15, 4)
        .exp(s.DBGDP(ireg, n), 15, 4)
        .end();
  }
}

// Each fluid must grow in volume as its pressure falls: for the liquids the
// liberated gas, BG * dRs/dp, must outweigh the shrinkage dB/dp; for gas
// dBG/dp must not be positive. Checked at each table pressure after the first.
bool LiquidCompressibilityNegative(float bg, float drsdp, float dbdp) {
  const float gas = bg * drsdp;
  const float c = gas - dbdp;
  return c < 0.0f;
}

void CheckCompressibilities(Listing& L, ReservoirState& s, int32_t ireg) {
  using F = FluidPart;
  const PvtTables pvt(s);
  for (int32_t n = 2; n <= s.NOIL(ireg); ++n) {
    const Fluid f = pvt.atSaturated<F::Bg | F::OilSlopes>(s.POT(ireg, n), ireg);
    if (LiquidCompressibilityNegative(f.bg, f.drsodp, f.dbodp)) {
      ReportEntry(s, L, "OIL COMP ERROR FOR PVT REGION", ireg, n, s.POTLINE);
    }
  }
  for (int32_t n = 2; n <= s.NWAT(ireg); ++n) {
    const Fluid f = pvt.atSaturated<F::Bg | F::WaterSlopes>(s.PWT(ireg, n), ireg);
    if (LiquidCompressibilityNegative(f.bg, f.drswdp, f.dbwdp)) {
      ReportEntry(s, L, "WATER COMP ERROR FOR PVT REGION", ireg, n, s.PWTLINE);
    }
  }
  for (int32_t n = 2; n <= s.NGAS(ireg); ++n) {
    const float dbgdp = pvt.atSaturated<F::GasSlope>(s.PGT(ireg, n), ireg).dbgdp;
    if (-dbgdp < 0.0f) ReportEntry(s, L, "GAS COMP ERROR FOR PVT REGION", ireg, n, s.PGTLINE);
  }
}

// Bubble-point parameters and the block bubble points.
void ReadBubblePointParameters(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg) {
  float pbo = 0.0f, dbp = 0.0f, gbp = 0.0f;
  {
    DeckRecordName what(deck, "BUBBLE POINT OF PVT REGION %: PBO DBP GBP", ireg);
    deck.SkipCommentCard();
    deck.ReadRecord(pbo, dbp, gbp);
  }
  L.text("1")
      .nl()
      .at(15)
      .text("PVT REGION # ")
      .integer(ireg, 5)
      .nl()
      .nl()
      .nl()
      .nl()
      .at(10)
      .text("BUBBLE POINT PARAMETERS:")
      .nl()
      .at(5)
      .text("BUBBLE POINT PRESSURE (PSI)")
      .at(35)
      .fix(pbo, 10, 3)
      .nl()
      .at(5)
      .text("BUBBLE POINT DEPTH (FT)")
      .at(35)
      .fix(dbp, 10, 3)
      .nl()
      .at(5)
      .text("BUBBLE POINT GRADIENT (PSI/FT)")
      .at(35)
      .fix(gbp, 10, 3)
      .end();
  SetBubblePoints(L, s, ireg, pbo, dbp, gbp);
}

// Undersaturated slopes, PMAX and the repressurisation switch, with a warning
// for each slope of unusual sign.
void ReadUndersaturatedSlopes(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg) {
  DeckRecordName what(deck, "UNDERSATURATED SLOPES OF PVT REGION %: VSLOPE BSLOPE RSLOPE PMAX REPRS",
                      ireg);
  deck.SkipCommentCard();
  L.nl()
      .nl()
      .sp(3)
      .text("VSLOPE")
      .sp(5)
      .text("BSLOPE")
      .sp(7)
      .text("RSLOPE")
      .sp(5)
      .text("PMAX")
      .sp(2)
      .text("REPRS")
      .nl()
      .sp(2)
      .text("(CP/PSI)")
      .sp(1)
      .text("(RB/STB/PSI)")
      .sp(4)
      .text("(1/PSI)")
      .sp(3)
      .text("(PSI)")
      .nl()
      .end();
  deck.ReadRecord(s.VSLOPE(ireg), s.BSLOPE(ireg), s.RSLOPE(ireg), s.PMAX, s.REPRS);
  L.sp(1)
      .exp(s.VSLOPE(ireg), 10, 3)
      .sp(1)
      .exp(s.BSLOPE(ireg), 10, 3)
      .sp(1)
      .fix(s.RSLOPE(ireg), 10, 2)
      .fix(s.PMAX, 10, 2)
      .sp(1)
      .integer(s.REPRS, 5)
      .end();
  if (s.REPRS == 2) {
    L.sp(1).text("REPRS 2: FREE GAS RE-DISSOLVES CONSERVING OIL, WATER AND GAS").end();
  }
  if (s.VSLOPE(ireg) < 0.0f) {
    ReportWarning(s, L, "VSLOPE FOR PVT REGION").integer(ireg, 5).text(" IS NEGATIVE").end();
  }
  if (s.BSLOPE(ireg) > 0.0f) {
    ReportWarning(s, L, "BSLOPE FOR PVT REGION").integer(ireg, 5).text(" IS POSITIVE").end();
  }
  if (s.RSLOPE(ireg) != 0.0f) {
    ReportWarning(s, L, "RSLOPE FOR PVT REGION").integer(ireg, 5).text("IS NOT ZERO").end();
  }
}

// The titles and messages of the oil or the water table.
struct LiquidLayout {
  int32_t indent;             // blanks after column 5 before the heading
  std::string_view heading;
  std::string_view unended;   // message of a table without its end row
  LiquidMessages messages;
  const char* comment_name;   // the comment card before the table, for reading errors
  const char* row_name;       // a row of the table, for reading errors
};

constexpr LiquidLayout kOilLayout = {
    1, "**** SATURATED OIL PVT PROPERTIES ****", "OIL TABLE FOR PVT REGION",
    {"POT ERROR FOR PVT REGION", "MUO ERROR FOR PVT REGION", "BO ERROR FOR PVT REGION",
     "RSO ERROR FOR PVT REGION"},
    "OIL TABLE OF PVT REGION %",
    "OIL TABLE OF PVT REGION %, ROW %: POT MUO BO RSO"};

constexpr LiquidLayout kWaterLayout = {
    5, "**** WATER PVT PROPERTIES ***", "WATER TABLE FOR PVT REGION",
    {"PWT ERROR FOR PVT REGION", "MUW ERROR FOR PVT REGION", "BW ERROR FOR PVT REGION",
     "RSW ERROR FOR PVT REGION"},
    "WATER TABLE OF PVT REGION %",
    "WATER TABLE OF PVT REGION %, ROW %: PWT MUW BW RSW"};

// The oil or water table: heading, rows and their checks. False when the
// section has to stop reading.
bool ReadLiquidTable(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg,
                     const LiquidTable& table, const LiquidLayout& layout) {
  {
    DeckRecordName what(deck, layout.comment_name, ireg);
    deck.SkipCommentCard();
  }
  L.nl().nl().at(5).sp(layout.indent).text(layout.heading).nl();
  OilWaterTitles(L).end();
  if (!ReadLiquidRows(deck, L, s, ireg, table, layout.unended, layout.row_name)) return false;
  ValidateLiquidTable(L, s, ireg, table, layout.messages);
  return true;
}

// Gas, read or generated, with rock compressibility. False when the section
// has to stop reading.
bool ReadGasTables(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg) {
  int32_t gas_option = 0;
  {
    DeckRecordName what(deck, "GAS OPTION OF PVT REGION %", ireg);
    deck.SkipCommentCard();
    deck.ReadRecord(gas_option);
  }
  {
    DeckRecordName what(deck, "GAS DATA OF PVT REGION %", ireg);
    deck.SkipCommentCard();
  }
  if (gas_option != 1) {
    if (!ReadGasTable(deck, L, s, ireg)) return false;
  } else {
    GenerateGasTable(deck, L, s, ireg);
    if (s.InputAborted) return false;
    ReadRockCompressibility(deck, L, s, ireg);
  }
  ValidateGasTable(L, s, ireg);
  return true;
}

// All tables of one PVT region. False when the section has to stop reading.
bool ReadPvtRegion(DeckReader& deck, Listing& L, ReservoirState& s, int32_t ireg) {
  ReadBubblePointParameters(deck, L, s, ireg);
  ReadUndersaturatedSlopes(deck, L, s, ireg);
  const LiquidTable oil = {s.POT, s.MUO, s.BO, s.RSO, s.NOIL, s.POTLINE};
  if (!ReadLiquidTable(deck, L, s, ireg, oil, kOilLayout)) return false;
  const LiquidTable water = {s.PWT, s.MUW, s.BW, s.RSW, s.NWAT, s.PWTLINE};
  if (!ReadLiquidTable(deck, L, s, ireg, water, kWaterLayout)) return false;
  if (!ReadGasTables(deck, L, s, ireg)) return false;
  ReadDensities(deck, L, s, ireg);

  // Slope tables and the compressibility checks.
  L.nl().nl().at(15).text("***** SLOPES FOR COMPRESSIBILITY CALCULATIONS").text(" ****").end();
  LiquidSlopes(L, ireg, oil, s.DBODP, s.DRSODP, "BO", "DBO/DP", "RSO", "DRSO/DP");
  LiquidSlopes(L, ireg, water, s.DBWDP, s.DRSWDP, "BW", "DBW/DP", "RSW", "DRSW/DP");
  GasSlopes(L, s, ireg);
  CheckCompressibilities(L, s, ireg);
  return true;
}

// NROCK and NPVT must name at least one table and no more than the capacity.
bool RegionCountsInRange(Listing& L, ReservoirState& s) {
  bool good = true;
  if (s.NROCK < 1 || s.NROCK > MaxRockRegions) {
    ReportFatal(s, L, "NUMBER OF ROCK REGIONS OUT OF RANGE 1 TO")
        .integer(MaxRockRegions, 2)
        .text(":")
        .integer(s.NROCK, 5)
        .end();
    good = false;
  }
  if (s.NPVT < 1 || s.NPVT > MaxPvtRegions) {
    ReportFatal(s, L, "NUMBER OF PVT REGIONS OUT OF RANGE 1 TO")
        .integer(MaxPvtRegions, 2)
        .text(":")
        .integer(s.NPVT, 5)
        .end();
    good = false;
  }
  return good;
}

void ReadTables(DeckReader& deck, Listing& L, ReservoirState& s) {
  // Every block loop below relies on the grid dimensions; the driver never
  // calls this section after the grid section refused them.
  if (!GridDimensionsInRange(s)) return;

  L.text("1").nl().at(15).text("***** EMPIRICAL DATA TABLES *****").end();
  {
    DeckRecordName what(deck, "NUMBER OF REGIONS: NROCK NPVT");
    deck.SkipCommentCard();
    deck.ReadRecord(s.NROCK, s.NPVT);
  }
  L.nl()
      .nl()
      .at(15)
      .text("*** NUMBER OF REGIONS ***")
      .nl()
      .at(20)
      .text("ROCK")
      .at(30)
      .integer(s.NROCK, 5)
      .nl()
      .at(20)
      .text("PVT")
      .at(30)
      .integer(s.NPVT, 5)
      .nl()
      .nl()
      .end();
  if (!RegionCountsInRange(L, s)) {
    // The number of tables that follow is unknown: the rest of the deck
    // cannot be read in step.
    s.InputAborted = true;
    return;
  }

  if (s.NROCK > 1) ReadRegionDistribution(deck, L, s, s.IROCK, kRockRegions);
  CheckRegionNumbers(L, s, s.IROCK, s.NROCK, kRockRegions);
  if (s.NPVT > 1) ReadRegionDistribution(deck, L, s, s.IPVT, kPvtRegions);
  CheckRegionNumbers(L, s, s.IPVT, s.NPVT, kPvtRegions);

  for (int32_t ireg = 1; ireg <= s.NROCK; ++ireg) {
    if (!ReadRockTable(deck, L, s, ireg)) return;
  }
  ValidateRockTables(L, s);

  for (int32_t ireg = 1; ireg <= s.NPVT; ++ireg) {
    if (!ReadPvtRegion(deck, L, s, ireg)) return;
  }
}

}  // namespace

void ReadTableSection(DeckReader& deck, Listing& L, ReservoirState& s) {
  ReadTables(deck, L, s);
  // However far the section got: the record follows the tables as read.
  RecordTableOrder(s);
}

}  // namespace quarling
