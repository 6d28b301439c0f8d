#include "wells/well_input.h"

#include <cstring>
#include <string>
#include <string_view>

#include "deck/messages.h"
#include "wells/well_layers.h"

namespace quarling {

namespace {

// Entries of the node-message list of one group: every slot defined and
// changed several times over.
inline constexpr int32_t MaxUpdateEntries = 8 * MaxWells;
// Values a per-layer record may hold while a faulty location card is read
// past: far more than any grid column, so a mistyped layer count still keeps
// the deck in step.
inline constexpr int32_t MaxLayerValues = MaxBlocks;

// Decimals implied by the 12-column back-pressure fields written without a point.
inline constexpr int kBackPressureImpliedDecimals = 5;

// The columns of the three well cards.
constexpr CardField kLocationFields[] = {
    {1, 5, "NAME", false}, {6, 8, "N", true},    {9, 11, "I", true},
    {12, 14, "J", true},   {15, 17, "K", true},   {18, 20, "L", true}};
constexpr CardLayout kLocationCard = {kLocationFields, 6};
constexpr CardField kRateFields[] = {
    {1, 5, "NAME", false},  {6, 8, "N", true},       {9, 11, "C", true},
    {12, 21, "OIL", true},  {22, 31, "WATER", true}, {32, 41, "GAS", true},
    {42, 51, "TOTAL", true}};
constexpr CardLayout kRateCard = {kRateFields, 7};
constexpr CardField kBackPressureFields[] = {
    {1, 5, "NAME", false}, {6, 8, "N", true}, {9, 20, "ALIT", true}, {21, 32, "BLIT", true}};
constexpr CardLayout kBackPressureCard = {kBackPressureFields, 4};

// Reads one fixed-column card named what, laid out as layout; a card that
// does not keep to its columns gets a warning with the columns under it.
std::string ReadWellCard(DeckReader& deck, Listing& L, ReservoirState& s, DeckRecordName& what,
                         const CardLayout& layout, std::string_view name) {
  what.Card(layout);
  std::string card = deck.ReadFixedCard();
  if (!CardInColumns(card, layout))
    ReportCardNotInColumns(s, L, deck.LineNumber(), name, card, layout);
  return card;
}

struct RateCard {
  int32_t number = 0;
  int32_t kind = 0;
  float qo = 0.0f, qw = 0.0f, qg = 0.0f, qt = 0.0f;
};

RateCard ReadRateCard(DeckReader& deck, Listing& L, ReservoirState& s) {
  DeckRecordName what(deck, "RATE CARD");
  const std::string card = ReadWellCard(deck, L, s, what, kRateCard, "RATE CARD");
  RateCard r;
  r.number = FixedInt(deck, card, 6, 8);
  r.kind = FixedInt(deck, card, 9, 11);
  r.qo = FixedReal(deck, card, 12, 21, 0);
  r.qw = FixedReal(deck, card, 22, 31, 0);
  r.qg = FixedReal(deck, card, 32, 41, 0);
  r.qt = FixedReal(deck, card, 42, 51, 0);
  return r;
}

bool InWellTable(int32_t n) { return n >= 1 && n <= MaxWells; }
// A rate or back-pressure card may also give 0, which leaves the well inactive.
bool UsableWellNumber(int32_t n) { return n >= 0 && n <= MaxWells; }

void ReportCardNumberError(ReservoirState& s, Listing& L, std::string_view card, int32_t well,
                           int32_t number) {
  ReportFatal(s, L, card).integer(well, 5).text(", NUMBER =").integer(number, 5).end();
}

// Node message text of a kind that prints exactly one message per node.
const char* SingleKindText(int32_t kind) {
  switch (kind) {
    case KindRateWaterInjector: return "RATE SPECIFIED WATER INJECTION WELL";
    case KindRateGasInjector: return "RATE SPECIFIED GAS INJECTION WELL";
    case KindExplicitProducer: return "EXPLICIT PRESSURE SPECIFIED PRODUCING WELL";
    case KindExplicitWaterInjector: return "EXPLICIT PRESSURE SPECIFIED WATER INJECTION WELL";
    case KindExplicitGasInjector: return "EXPLICIT PRESSURE SPECIFIED GAS INJECTION WELL";
    case KindBackPressureGasWell: return "EXPLICIT PRESSURE SPECIFIED GAS PRODUCTION WELL";
    case KindImplicitProducer: return "IMPLICIT PRESSURE SPECIFIED PRODUCING WELL";
    case KindImplicitWaterInjector: return "IMPLICIT PRESSURE SPECIFIED WATER INJECTION WELL";
    case KindImplicitGasInjector: return "IMPLICIT PRESSURE SPECIFIED GAS INJECTION WELL";
    default: return nullptr;
  }
}

void PrintPageHeading(Listing& L) {
  L.text("1").nl()
      .at(55).rep('*', 21).nl()
      .at(55).text("*   WELL   UPDATE   *").nl()
      .at(55).rep('*', 21).nl()
      .nl()
      .at(20).text("RESERVOIR CONTAINS THE FOLLOWING RATE NODES:").nl()
      .end();
  L.at(3).text(" WELL  NO.     NODE   ").sp(3).text("  OIL(STBD)").sp(3).text("WATER(RBD)")
      .sp(3).text("GAS(MCFD)").sp(3).text("TOTAL(RBD)").sp(3).text("BHFP(PSIA)")
      .sp(6).text("PID").sp(6).text("ALIT").sp(6).text("BLIT").end();
}

// One table line per completed layer of slot n, with the rate fields as
// entered. The water field of an explicit producer holds its maximum oil rate,
// so that column shows 0 for it.
void PrintNodeLines(Listing& L, const WellState& s, const GridState& grid, int32_t n) {
  WellLayers w;
  if (!CompletedLayers(s, grid, n, w)) return;
  const float water = s.WELLKIND(n) == KindExplicitProducer ? 0.0f : s.QWSPEC(n);
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    L.sp(2).chars(StoredWellName(s, n), WellNameLength)
        .integer(s.WELLNUM(n), 5).sp(1)
        .integer(w.i, 3).integer(w.j, 3).integer(k, 3).sp(3)
        .fix(s.QOSPEC(n), 11, 2).fix(water, 13, 2).fix(s.QGSPEC(n), 13, 2)
        .fix(s.QTSPEC(n), 13, 2).fix(s.BHFP(n, k), 13, 2).fix(s.PID(n, k), 10, 4)
        .exp(s.ALIT(n), 10, 3).exp(s.BLIT(n), 10, 3).end();
  }
}

void PrintNodeMessage(Listing& L, const WellState& s, int32_t n, const WellLayers& w,
                      int32_t k, const char* text) {
  L.at(15).text("BLOCK ").integer(w.i, 3).integer(w.j, 3).integer(k, 3).text(" CONTAINS THE ")
      .text(text).text(" NUMBER ").integer(s.WELLNUM(n), 5).end();
}

// The node messages of the well whose number is the list entry n. A rate
// producer gets one line for each of its oil, total, water and gas fields that
// is greater than 0, in that order; every other listed kind one line per node.
// An entry of 0 (a well left inactive) names no slot and prints nothing.
void PrintNodeMessages(Listing& L, const WellState& s, const GridState& grid, int32_t n) {
  WellLayers w;
  if (!CompletedLayers(s, grid, n, w)) return;
  const int32_t kind = s.WELLKIND(n);
  for (int32_t k = w.top; k <= w.bottom; ++k) {
    if (kind == KindRateProducer) {
      if (s.QOSPEC(n) > 0.0f) PrintNodeMessage(L, s, n, w, k, "OIL RATE SPECIFIED PRODUCING WELL");
      if (s.QTSPEC(n) > 0.0f) PrintNodeMessage(L, s, n, w, k, "OIL RATE SPECIFIED PRODUCING WELL");
      if (s.QWSPEC(n) > 0.0f)
        PrintNodeMessage(L, s, n, w, k, "WATER RATE SPECIFIED PRODUCING WELL");
      if (s.QGSPEC(n) > 0.0f) PrintNodeMessage(L, s, n, w, k, "GAS RATE SPECIFIED PRODUCING WELL");
    } else if (const char* text = SingleKindText(kind)) {
      PrintNodeMessage(L, s, n, w, k, text);
    }
  }
}

struct UpdateList {
  int32_t entries[MaxUpdateEntries];
  int32_t count = 0;
  bool overflow_reported = false;
  // Slots given a new definition in this group, in deck order.
  int32_t defined[MaxUpdateEntries];
  int32_t defined_count = 0;
};

// A completed layer in a block without pore volume exchanges nothing with the
// reservoir: its rates stay 0 for the whole run. A warning per such layer of
// every well defined in the group.
void WarnLayersWithoutPoreVolume(Listing& L, ReservoirState& s, const UpdateList& list) {
  for (int32_t e = 0; e < list.defined_count; ++e) {
    const int32_t n = list.defined[e];
    WellLayers w;
    if (!CompletedLayers(s, n, w)) continue;
    for (int32_t k = w.top; k <= w.bottom; ++k) {
      if (s.PV(w.i, w.j, k) > 0.0f) continue;
      ReportWarning(s, L, "WELL ")
          .chars(StoredWellName(s, n), WellNameLength)
          .text(" (NUMBER")
          .integer(n, 4)
          .text(") LAYER")
          .integer(k, 3)
          .text(" IS IN A BLOCK WITHOUT PORE VOLUME, IJK =")
          .integer(w.i, 5)
          .integer(w.j, 5)
          .integer(k, 5)
          .text(": IT WILL NOT FLOW")
          .end();
    }
  }
}

void Append(ReservoirState& s, Listing& L, UpdateList& list, int32_t number) {
  if (list.count < MaxUpdateEntries) {
    list.entries[list.count++] = number;
    return;
  }
  if (!list.overflow_reported) {
    ReportFatal(s, L, "TOO MANY WELL CARDS IN ONE WELL UPDATE, LIMIT =")
        .integer(MaxUpdateEntries, 5).end();
    list.overflow_reported = true;
  }
}

// The location card of a new well: name, number, column, top layer and layer
// count. The layer loops run at least once: a count of 0 completes the top
// layer.
struct LocationCard {
  std::string name;
  int32_t n = 0, i = 0, j = 0, top = 0;
  int32_t layers_read = 0;  // as written
  int32_t layers = 1;       // at least 1
};

LocationCard ReadLocationCard(DeckReader& deck, Listing& L, ReservoirState& s) {
  DeckRecordName what(deck, "LOCATION CARD");
  const std::string card = ReadWellCard(deck, L, s, what, kLocationCard, "LOCATION CARD");
  LocationCard c;
  c.name = FixedText(card, 1, WellNameLength);
  c.n = FixedInt(deck, card, 6, 8);
  c.i = FixedInt(deck, card, 9, 11);
  c.j = FixedInt(deck, card, 12, 14);
  c.top = FixedInt(deck, card, 15, 17);
  c.layers_read = FixedInt(deck, card, 18, 20);
  c.layers = c.layers_read < 1 ? 1 : c.layers_read;
  return c;
}

// Reports a location card that places the well outside the well table or the
// grid; true when it is usable.
bool CheckLocation(ReservoirState& s, Listing& L, const LocationCard& c) {
  bool usable = true;
  if (!InWellTable(c.n)) {
    ReportFatal(s, L, "WELL NUMBER ERROR, WELL").integer(c.n, 5).end();
    usable = false;
  }
  if (c.i < 1 || c.i > s.NX || c.j < 1 || c.j > s.NY) {
    ReportFatal(s, L, "WELL LOCATION ERROR FOR WELL").integer(c.n, 5).text(", I, J =")
        .integer(c.i, 5).integer(c.j, 5).end();
    usable = false;
  }
  if (c.layers_read < 0 || c.top < 1 || c.layers > s.NZ || c.top > s.NZ - c.layers + 1) {
    ReportFatal(s, L, "WELL LAYER ERROR FOR WELL").integer(c.n, 5).text(", TOP LAYER =")
        .integer(c.top, 5).text(", LAYERS =").integer(c.layers_read, 5).end();
    usable = false;
  }
  return usable;
}

// The back-pressure card of a kind -4 well: its well number and coefficients.
struct BackPressureCard {
  int32_t number = 0;
  float alit = 0.0f, blit = 0.0f;
};

BackPressureCard ReadBackPressureCard(DeckReader& deck, Listing& L, ReservoirState& s) {
  DeckRecordName what(deck, "BACK-PRESSURE CARD");
  const std::string card =
      ReadWellCard(deck, L, s, what, kBackPressureCard, "BACK-PRESSURE CARD");
  BackPressureCard b;
  b.number = FixedInt(deck, card, 6, 8);
  b.alit = FixedReal(deck, card, 9, 20, kBackPressureImpliedDecimals);
  b.blit = FixedReal(deck, card, 21, 32, kBackPressureImpliedDecimals);
  return b;
}

// Stores a checked new-well definition in slot c.n of the well table.
void StoreWell(WellState& s, const LocationCard& c, const float* pid, const float* bhfp,
               const RateCard& rate, const BackPressureCard& bp) {
  const int32_t n = c.n;
  std::memset(s.WELLNAME[n - 1].text, ' ', WellNameLength);
  std::memcpy(s.WELLNAME[n - 1].text, c.name.data(),
              c.name.size() < static_cast<size_t>(WellNameLength) ? c.name.size() : WellNameLength);
  s.WELLNAME[n - 1].text[WellNameLength] = '\0';
  s.WELLNUM(n) = n;
  s.WELLI(n) = c.i;
  s.WELLJ(n) = c.j;
  s.TOPLAYER(n) = c.top;
  s.NUMLAYERS(n) = c.layers;
  for (int32_t l = 0; l < c.layers; ++l) {
    s.PID(n, c.top + l) = pid[l];
    s.BHFP(n, c.top + l) = bhfp[l];
  }
  s.WELLNUM(n) = rate.number;
  s.WELLKIND(n) = rate.kind;
  s.QOSPEC(n) = rate.qo;
  s.QWSPEC(n) = rate.qw;
  s.QGSPEC(n) = rate.qg;
  s.QTSPEC(n) = rate.qt;
  if (rate.kind == KindBackPressureGasWell) {
    s.WELLNUM(n) = bp.number;
    s.ALIT(n) = bp.alit;
    s.BLIT(n) = bp.blit;
  }
  if (n > s.NWELLMAX) s.NWELLMAX = n;
}

// One new-well definition: location card, PID and BHFP records, rate card and,
// for the back-pressure kind, the back-pressure card. Stored only when every
// card is usable.
void ReadWellDefinition(DeckReader& deck, Listing& L, ReservoirState& s, UpdateList& list,
                        int32_t w, int32_t nnew) {
  DeckRecordName what(deck, "NEW WELL % OF %", w, nnew);
  const LocationCard c = ReadLocationCard(deck, L, s);
  bool usable = CheckLocation(s, L, c);

  const int32_t values = c.layers < MaxLayerValues ? c.layers : MaxLayerValues;
  // The two records go to the state's work arrays (MaxLayerValues floats each).
  static_assert(MaxLayerValues <= BlockArray::kSize);
  float* const pid = s.Work1.data;
  float* const bhfp = s.Work2.data;
  std::memset(pid, 0, sizeof(float) * static_cast<size_t>(values));
  std::memset(bhfp, 0, sizeof(float) * static_cast<size_t>(values));
  {
    DeckRecordName record(deck, "PID OF WELL %: % VALUES (ONE PER LAYER)", c.n, values);
    deck.ReadRecordArray(pid, values);
  }
  {
    DeckRecordName record(deck, "BHFP OF WELL %: % VALUES (ONE PER LAYER)", c.n, values);
    deck.ReadRecordArray(bhfp, values);
  }

  const RateCard rate = ReadRateCard(deck, L, s);
  if (!UsableWellNumber(rate.number)) {
    ReportCardNumberError(s, L, "WELL NUMBER ERROR ON RATE CARD OF WELL", c.n, rate.number);
    usable = false;
  }
  BackPressureCard bp;
  if (rate.kind == KindBackPressureGasWell) {
    bp = ReadBackPressureCard(deck, L, s);
    if (!UsableWellNumber(bp.number)) {
      ReportCardNumberError(s, L, "WELL NUMBER ERROR ON BACK-PRESSURE CARD OF WELL", c.n,
                            bp.number);
      usable = false;
    }
  }
  if (!usable) return;

  StoreWell(s, c, pid, bhfp, rate, bp);
  const int32_t n = c.n;
  if (list.defined_count < MaxUpdateEntries) list.defined[list.defined_count++] = n;
  Append(s, L, list, s.WELLNUM(n));
  PrintNodeLines(L, s, s, n);
}

// One rate change: the card's number selects the well and becomes its WELLNUM;
// location, layers, PID, BHFP and the back-pressure coefficients stay.
void ReadRateChange(DeckReader& deck, Listing& L, ReservoirState& s, UpdateList& list,
                    int32_t change, int32_t nchg) {
  DeckRecordName what(deck, "WELL RATE CHANGE % OF %", change, nchg);
  const RateCard rate = ReadRateCard(deck, L, s);
  const int32_t n = rate.number;
  WellLayers w;
  if (!InWellTable(n)) {
    ReportFatal(s, L, "WELL NUMBER ERROR ON RATE CHANGE CARD, NUMBER =").integer(n, 5).end();
    return;
  }
  if (!CompletedLayers(s, n, w)) {
    ReportFatal(s, L, "RATE CHANGE FOR A WELL NOT DEFINED, NUMBER =").integer(n, 5).end();
    return;
  }
  s.WELLNUM(n) = n;
  s.WELLKIND(n) = rate.kind;
  s.QOSPEC(n) = rate.qo;
  s.QWSPEC(n) = rate.qw;
  s.QGSPEC(n) = rate.qg;
  s.QTSPEC(n) = rate.qt;
  Append(s, L, list, n);
  PrintNodeLines(L, s, s, n);
}

}  // namespace

void ReadWellUpdate(DeckReader& deck, Listing& L, ReservoirState& s) {
  DeckRecordName group(deck, "WELL UPDATE GROUP");
  int32_t nnew = 0, nchg = 0;
  {
    DeckRecordName what(deck, ": NNEW NCHG");
    deck.SkipCommentCard();
    deck.ReadRecord(nnew, nchg);
  }
  if (nnew == 0 && nchg == 0) return;
  // A negative count announces no cards.
  if (nnew < 0) {
    ReportFatal(s, L, "NUMBER OF NEW WELLS ERROR, NNEW =").integer(nnew, 5).end();
    nnew = 0;
  }
  if (nchg < 0) {
    ReportFatal(s, L, "NUMBER OF WELL RATE CHANGES ERROR, NCHG =").integer(nchg, 5).end();
    nchg = 0;
  }
  if (nnew == 0 && nchg == 0) return;

  PrintPageHeading(L);
  UpdateList list;
  if (nnew != 0) {
    deck.SkipCommentCard();
    for (int32_t w = 1; w <= nnew; ++w) ReadWellDefinition(deck, L, s, list, w, nnew);
  }
  if (nchg != 0) {
    deck.SkipCommentCard();
    for (int32_t w = 1; w <= nchg; ++w) ReadRateChange(deck, L, s, list, w, nchg);
  }
  L.end();
  for (int32_t e = 0; e < list.count; ++e) PrintNodeMessages(L, s, s, list.entries[e]);
  WarnLayersWithoutPoreVolume(L, s, list);
}

}  // namespace quarling
