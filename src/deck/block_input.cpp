/*
 * Reads per-block arrays of the grid from the deck, echoes the stored values to the listing and
 * applies box modifications on top. An option code picks one value for the whole grid, one value
 * per index or a full distribution; a record count then drives the boxes, which overwrite parts of
 * the same array. Two sets of dimensions are at work: the deck's own decide how much is read,
 * while NX, NY and NZ decide how much is kept, so the reader stays in step when data is dropped.
 * The state must hold its dimensions before an array is read or printed.
 */
#include "deck/block_input.h"

#include <algorithm>

#include "deck/messages.h"

namespace quarling {

bool GridDimensionsInRange(const ReservoirState& state) {
  return state.NX >= 1 && state.NX <= MaxNX && state.NY >= 1 && state.NY <= MaxNY &&
         state.NZ >= 1 && state.NZ <= MaxNZ;
}

// Taking the larger of each pair keeps the number of values read at or above the number stored.
// With NX = 20, a DeckNX of 0 gives 20 and a DeckNX of 35 gives 35.
DeckGrid DeckGridOf(const ReservoirState& state) {
  return DeckGrid{std::max(state.DeckNX, state.NX), std::max(state.DeckNY, state.NY),
                  std::max(state.DeckNZ, state.NZ)};
}

// The whole deck row is consumed although only NX values are written. The clamp holds the writes
// to 0..MaxNX, the size of the row buffer in ReadLayerRows.
void ReadBlockRow(DeckReader& deck, const ReservoirState& state, float* row) {
  deck.ReadRecordArray(row, DeckGridOf(state).nx, std::clamp(state.NX, int32_t{0}, MaxNX));
}

void ReadBlockRow(DeckReader& deck, const ReservoirState& state, int32_t* row) {
  deck.ReadRecordArray(row, DeckGridOf(state).nx, std::clamp(state.NX, int32_t{0}, MaxNX));
}

// A box that sticks out is refused whole, not clipped: with NX = 10, the bounds I1 = 8 and I2 = 12
// fail although columns 8 to 10 exist.
bool CheckBlockRange(ReservoirState& state, Listing& listing, const BlockRange& r) {
  // The bounds are compared with the grid and, through GridDimensionsInRange,
  // with the array capacity, so an accepted box never leaves the arrays.
  const bool inside = GridDimensionsInRange(state) && r.I1 >= 1 && r.I1 <= r.I2 &&
                      r.I2 <= state.NX && r.J1 >= 1 && r.J1 <= r.J2 && r.J2 <= state.NY &&
                      r.K1 >= 1 && r.K1 <= r.K2 && r.K2 <= state.NZ;
  if (inside) return true;
  ReportFatal(state, listing, "BOX MODIFICATION RECORD OUTSIDE THE GRID:")
      .integer(r.I1, 5)
      .integer(r.I2, 5)
      .integer(r.J1, 5)
      .integer(r.J2, 5)
      .integer(r.K1, 5)
      .integer(r.K2, 5)
      .end();
  return false;
}

void PrintCell(Listing& listing, float value, CellLayout cell) {
  switch (cell.kind) {
    case CellLayout::Exp:
      listing.exp(value, cell.width, cell.decimals);
      break;
    case CellLayout::Fix:
    case CellLayout::Int:  // a real array has no integer cells: whole units
      listing.fix(value, cell.width, cell.kind == CellLayout::Fix ? cell.decimals : 0);
      break;
  }
}

void PrintCell(Listing& listing, int32_t value, CellLayout cell) {
  if (cell.kind == CellLayout::Int) {
    listing.integer(value, cell.width);
  } else {
    // The cast selects the float overload, so this is not a recursion. Integers up to 16777216 in
    // magnitude convert exactly; larger ones may be rounded in print.
    PrintCell(listing, static_cast<float>(value), cell);
  }
}

void PrintLayerLine(Listing& listing, int32_t k) {
  listing.nl().sp(1).text("K =").integer(k, 2).nl().end();
}

void PrintBlockLayer(Listing& listing, const ReservoirState& state, const BlockArray& array,
                     int32_t k, CellLayout cell) {
  PrintLayerOf(listing, state, array, k, cell);
}

void PrintBlockLayer(Listing& listing, const ReservoirState& state, const BlockIntArray& array,
                     int32_t k, CellLayout cell) {
  PrintLayerOf(listing, state, array, k, cell);
}

void PrintBlockArray(Listing& listing, const ReservoirState& state, const BlockArray& array,
                     CellLayout cell) {
  // PrintLayerOf makes the same test for each layer; making it here first avoids stepping through
  // a meaningless NZ.
  if (!GridDimensionsInRange(state)) return;
  for (int32_t k = 1; k <= state.NZ; ++k) PrintLayerOf(listing, state, array, k, cell);
}

void PrintBlockArray(Listing& listing, const ReservoirState& state, const BlockIntArray& array,
                     CellLayout cell) {
  if (!GridDimensionsInRange(state)) return;
  for (int32_t k = 1; k <= state.NZ; ++k) PrintLayerOf(listing, state, array, k, cell);
}

void PrintDistributionHeading(Listing& listing, std::string_view heading) {
  listing.nl().nl().at(15).text(heading).nl().end();
}

namespace {

// One buffer of this length serves a code-0 record along whichever axis the layout names.
constexpr int32_t kMaxAxisLength = std::max({MaxNX, MaxNY, MaxNZ});

// Reads the rows of layer k, printing each stored row as soon as it is read.
// A layer past NZ is read and neither stored nor printed.
void ReadLayer(DeckReader& deck, Listing& listing, const ReservoirState& state, BlockArray& array,
               int64_t k, CellLayout cell) {
  // k is 64 bits wide because the deck may announce more layers than NZ; the narrowing is exact
  // here since k <= NZ.
  if (k <= state.NZ) PrintLayerLine(listing, static_cast<int32_t>(k));
  ReadLayerRows<float>(deck, state, k, [&](int32_t j, const float* row) {
    const int32_t kk = static_cast<int32_t>(k);  // a kept row lies in layer 1..NZ
    // The row buffer counts from 0 and the block array from 1. Storing comes before printing
    // because PrintBlockRow takes its cells from the array.
    for (int32_t i = 1; i <= state.NX; ++i) array(i, j, kk) = row[i - 1];
    PrintBlockRow(listing, state, array, j, kk, cell);
  });
}

}  // namespace

void ReadBlockProperty(DeckReader& deck, Listing& listing, const ReservoirState& state,
                       int32_t code, BlockArray& array, const BlockPropertyLayout& layout) {
  if (!GridDimensionsInRange(state)) return;
  // This name stays in force for the whole call, and the narrower names below nest inside it, so
  // an error reads as the property name, a comma, then the record or row.
  DeckRecordName property(deck, layout.name, "");
  const int32_t nx = state.NX, ny = state.NY, nz = state.NZ;
  if (code < 0) {
    // A record holding just a slash leaves this zero in place, and zero then goes to every block.
    float v = 0.0f;
    DeckRecordName what(deck, "ONE VALUE FOR ALL BLOCKS");
    deck.ReadRecord(v);
    for (int32_t k = 1; k <= nz; ++k)
      for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i) array(i, j, k) = v;
    listing.nl().nl().end();
    listing.at(15)
        .text(layout.uniform_text)
        .fix(v, layout.uniform_width, layout.uniform_decimals)
        .text(" FOR ALL NODES")
        .nl()
        .nl()
        .end();
  } else if (code == 0) {
    const DeckGrid grid = DeckGridOf(state);
    // n is how many values are kept and echoed, n_deck how many the record holds. DeckGridOf makes
    // n_deck at least n.
    const int32_t n = layout.axis == BlockAxis::Column ? nx
                      : layout.axis == BlockAxis::Row  ? ny
                                                       : nz;
    const int32_t n_deck = layout.axis == BlockAxis::Column ? grid.nx
                           : layout.axis == BlockAxis::Row  ? grid.ny
                                                            : grid.nz;
    // Zeros stand for values that a slash cuts off: with four layers, the record 2*0.2 / yields
    // 0.2, 0.2, 0, 0.
    float values[kMaxAxisLength] = {};
    DeckRecordName what(deck,
                        layout.axis == BlockAxis::Column ? "ONE VALUE PER COLUMN (% VALUES)"
                        : layout.axis == BlockAxis::Row  ? "ONE VALUE PER ROW (% VALUES)"
                                                         : "ONE VALUE PER LAYER (% VALUES)",
                        n_deck);
    deck.ReadRecordArray(values, n_deck, n);
    for (int32_t k = 1; k <= nz; ++k)
      for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i) {
          // Blocks sharing the chosen index get the same value; with the Layer axis, block (3, 7,
          // 2) takes values[1].
          const int32_t index = layout.axis == BlockAxis::Column ? i
                                : layout.axis == BlockAxis::Row  ? j
                                                                 : k;
          array(i, j, k) = values[index - 1];
        }
    for (int32_t m = 1; m <= n; ++m) {
      if (layout.indexed_blank_lines_before) listing.nl().nl();
      listing.at(15)
          .text(layout.indexed_text)
          .integer(m, 5)
          .text(" IS INITIALLY SET AT")
          .fix(values[m - 1], layout.indexed_width, layout.indexed_decimals)
          .text(" FOR ALL NODES")
          .nl()
          .end();
    }
  } else {
    PrintDistributionHeading(listing, layout.distribution_heading);
    if (layout.layer_one_only) {
      // The deck holds the rows of a single layer in this case, so reading more would swallow the
      // records that follow.
      ReadLayer(deck, listing, state, array, 1, layout.cell);
      for (int32_t k = 2; k <= nz; ++k) {
        for (int32_t j = 1; j <= ny; ++j)
          for (int32_t i = 1; i <= nx; ++i) array(i, j, k) = array(i, j, 1);
        // Printed after the copy, so the listing shows what layer k now holds.
        PrintLayerOf(listing, state, array, k, layout.cell);
      }
    } else {
      const int32_t layers = DeckGridOf(state).nz;
      // Runs over the deck's layers, not NZ, to consume the surplus ones. The 64-bit counter can
      // step past the largest 32-bit layer count without overflow.
      for (int64_t k = 1; k <= layers; ++k) ReadLayer(deck, listing, state, array, k, layout.cell);
    }
  }
  listing.nl().nl().end();
}

bool BeginBlockRangeRecords(ReservoirState& state, Listing& listing, int32_t count,
                            const BlockModificationLayout& layout) {
  if (count == 0) return false;
  if (count < 0) {
    // The records such a count would announce are undefined; none is read.
    ReportFatal(state, listing, "NEGATIVE NUMBER OF ")
        .text(layout.name)
        .text(" MODIFICATION RECORDS =")
        .integer(count, 5)
        .end();
    return false;
  }
  listing.nl().nl().at(15).text(layout.heading).nl().nl().at(15).text(layout.titles).end();
  return true;
}

namespace {
// Leaves the line open and returns the listing, so that the caller can append the new value in its
// own format and end the line.
Listing& EchoBlockRange(Listing& listing, const BlockRange& r) {
  return listing.sp(15)
      .integer(r.I1, 4)
      .integer(r.I2, 4)
      .integer(r.J1, 4)
      .integer(r.J2, 4)
      .integer(r.K1, 4)
      .integer(r.K2, 4);
}
}  // namespace

bool ReadBlockRangeRecord(DeckReader& deck, Listing& listing, ReservoirState& state,
                          BlockRange& r, float& value) {
  // The leading colon makes ReadingText attach this item list directly to the record name outside
  // it, without a comma.
  DeckRecordName what(deck, ": I1 I2 J1 J2 K1 K2 VALUE");
  deck.ReadRecord(r.I1, r.I2, r.J1, r.J2, r.K1, r.K2, value);
  // Echoed before the check, so a refused box still appears in the listing.
  EchoBlockRange(listing, r).sp(2).exp(value, 10, 4).end();
  return CheckBlockRange(state, listing, r);
}

bool ReadBlockRangeRecord(DeckReader& deck, Listing& listing, ReservoirState& state,
                          BlockRange& r, int32_t& value) {
  DeckRecordName what(deck, ": I1 I2 J1 J2 K1 K2 REGION");
  deck.ReadRecord(r.I1, r.I2, r.J1, r.J2, r.K1, r.K2, value);
  // The value has been read as an integer by now; a decimal point in it would have stopped the
  // read.
  EchoBlockRange(listing, r).sp(3).integer(value, 3).end();
  return CheckBlockRange(state, listing, r);
}

bool ReadBlockRangeRecords(DeckReader& deck, Listing& listing, ReservoirState& state,
                           int32_t count, BlockArray& array,
                           const BlockModificationLayout& layout) {
  if (!BeginBlockRangeRecords(state, listing, count, layout)) return false;
  for (int32_t n = 1; n <= count; ++n) {
    DeckRecordName what(deck, layout.name, "MODIFICATION RECORD % OF %", n, count);
    // Fresh zeros for each record keep bounds from carrying over from the one before. A record cut
    // short by a slash leaves its remaining bounds at 0, which CheckBlockRange refuses.
    BlockRange range;
    float value = 0.0f;
    // A refused box is skipped and the loop goes on, since the remaining records still have to be
    // read.
    if (ReadBlockRangeRecord(deck, listing, state, range, value))
      ApplyBlockRange(array, range, value);
  }
  // True even if every box was refused: it reports that records were present, not that the array
  // changed.
  return true;
}

}  // namespace quarling
