#pragma once
// Shared input helpers for per-block arrays: the option-code pattern, box
// modification records and the printed distribution of a block array.
#include <cstdint>
#include <string_view>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// True when 1 <= NX <= MaxNX, 1 <= NY <= MaxNY and 1 <= NZ <= MaxNZ. Every
// block loop relies on it; the grid section keeps NX, NY, NZ so.
bool GridDimensionsInRange(const ReservoirState& state);

// The grid as the deck lays out its records: a record of one value per
// column, row or layer holds nx, ny or nz values, and a distribution ny rows
// of nx values per layer. These are the deck's own dimensions (DeckNX, DeckNY,
// DeckNZ) where they exceed the capacity, and NX, NY, NZ otherwise; only the
// first NX, NY, NZ of them are stored.
struct DeckGrid {
  int32_t nx, ny, nz;
};
DeckGrid DeckGridOf(const ReservoirState& state);

// One distribution row of the deck: a record of DeckGrid nx values, of which
// the first NX go into row[0..NX-1].
void ReadBlockRow(DeckReader& deck, const ReservoirState& state, float* row);
void ReadBlockRow(DeckReader& deck, const ReservoirState& state, int32_t* row);

// Reads the deck's rows of layer k (DeckGrid ny rows) and hands each row that
// lies within the arrays to keep(j, row), J = 1 first. Rows past NY, and every
// row of a layer past NZ, are read and passed over, so the deck stays in step.
template <typename T, typename Keep>
void ReadLayerRows(DeckReader& deck, const ReservoirState& state, int64_t k, Keep keep) {
  const DeckGrid grid = DeckGridOf(state);
  for (int64_t j = 1; j <= grid.ny; ++j) {
    T row[MaxNX] = {};
    DeckRecordName what(deck, "LAYER %, ROW %: % VALUES", static_cast<int32_t>(k),
                        static_cast<int32_t>(j), grid.nx);
    ReadBlockRow(deck, state, row);
    if (k <= state.NZ && j <= state.NY) keep(static_cast<int32_t>(j), static_cast<const T*>(row));
  }
}

// I1 I2 J1 J2 K1 K2 of a box modification record, inclusive bounds.
struct BlockRange {
  int32_t I1 = 0, I2 = 0, J1 = 0, J2 = 0, K1 = 0, K2 = 0;
};

// True when the box lies inside the grid 1..NX, 1..NY, 1..NZ with each lower
// bound not above its upper bound. Otherwise reports a fatal input error
// naming the record and returns false; such a box is never applied.
//
//   -----BOX MODIFICATION RECORD OUTSIDE THE GRID:   I1   I2   J1   J2   K1   K2
//
// (the six bounds in 6 x int(5)). A grid whose dimensions exceed the array
// capacity accepts no box at all.
bool CheckBlockRange(ReservoirState& state, Listing& listing, const BlockRange& range);

// Sets value over the box, K outermost, then J, then I. The box must have
// passed CheckBlockRange.
template <typename ArrayT, typename T>
void ApplyBlockRange(ArrayT& array, const BlockRange& r, T value) {
  for (int32_t k = r.K1; k <= r.K2; ++k)
    for (int32_t j = r.J1; j <= r.J2; ++j)
      for (int32_t i = r.I1; i <= r.I2; ++i) array(i, j, k) = value;
}

// Cell layout of a printed distribution row.
struct CellLayout {
  enum Kind { Fix, Exp, Int } kind = Fix;
  int width = 8;
  int decimals = 0;
};

// One cell of a distribution row in the given layout.
void PrintCell(Listing& listing, float value, CellLayout cell);
void PrintCell(Listing& listing, int32_t value, CellLayout cell);

// The layer line: / sp(1) "K =" int(2) / (an empty line, the layer number,
// an empty line).
void PrintLayerLine(Listing& listing, int32_t k);

// One distribution row: sp(1) followed by array(1..NX, j, k). Works for block
// and face arrays alike (a face array prints the face on each block's
// lower-index side).
template <typename ArrayT>
void PrintBlockRow(Listing& listing, const ReservoirState& state, const ArrayT& array, int32_t j,
                   int32_t k, CellLayout cell) {
  listing.sp(1);
  for (int32_t i = 1; i <= state.NX; ++i) PrintCell(listing, array(i, j, k), cell);
  listing.end();
}

// The layer line and the NY rows of layer k, for any array addressed by the
// block indices.
template <typename ArrayT>
void PrintLayerOf(Listing& listing, const ReservoirState& state, const ArrayT& array, int32_t k,
                  CellLayout cell) {
  if (!GridDimensionsInRange(state)) return;
  PrintLayerLine(listing, k);
  for (int32_t j = 1; j <= state.NY; ++j) PrintBlockRow(listing, state, array, j, k, cell);
}

// The layer line (/ sp(1) "K =" int(2) /) and the NY rows of layer k, each row
// sp(1) followed by the NX cells.
void PrintBlockLayer(Listing& listing, const ReservoirState& state, const BlockArray& array,
                     int32_t k, CellLayout cell);
void PrintBlockLayer(Listing& listing, const ReservoirState& state, const BlockIntArray& array,
                     int32_t k, CellLayout cell);
// Every layer K = 1..NZ as above; the caller prints the heading first.
void PrintBlockArray(Listing& listing, const ReservoirState& state, const BlockArray& array,
                     CellLayout cell);
void PrintBlockArray(Listing& listing, const ReservoirState& state, const BlockIntArray& array,
                     CellLayout cell);

// The distribution heading: / / at(15) heading / (two empty lines, the
// heading, one empty line).
void PrintDistributionHeading(Listing& listing, std::string_view heading);

// ---------------------------------------------------------------------------
// The option-code pattern for one per-block real property.

// What a code-0 record holds: one value per column (I), row (J) or layer (K).
enum class BlockAxis { Column, Row, Layer };

// How one property is read and echoed.
struct BlockPropertyLayout {
  // The property's short name, naming its records in reading errors.
  std::string_view name;
  // code < 0: after three empty lines, at(15) uniform_text fix(w,d) " FOR ALL NODES" / /.
  std::string_view uniform_text;
  int uniform_width = 10;
  int uniform_decimals = 4;
  // code = 0: per index n, [/ /] at(15) indexed_text int(5) " IS INITIALLY SET AT"
  // fix(w,d) " FOR ALL NODES" /.
  BlockAxis axis = BlockAxis::Layer;
  std::string_view indexed_text;
  int indexed_width = 8;
  int indexed_decimals = 2;
  bool indexed_blank_lines_before = false;  // the / / in front of each indexed line
  // code > 0: the distribution heading and the cell layout of its rows.
  std::string_view distribution_heading;
  CellLayout cell;
  bool layer_one_only = false;  // read layer 1 and copy it to layers 2..NZ
};

// Reads the property's data by its option code into array, writes its echo
// and ends with three empty lines (/ /) whatever the code.
//   code < 0: one value for every block;
//   code = 0: one record of NX, NY or NZ values by layout.axis;
//   code > 0: the heading, then per layer the layer line and NY rows of NX
//             values, each row printed as soon as it is read; with
//             layer_one_only, layer 1 is read and layers 2..NZ are printed
//             copies of it.
// Records, rows and layers are read as the deck lays them out (DeckGrid);
// values past the capacity are neither stored nor echoed.
void ReadBlockProperty(DeckReader& deck, Listing& listing, const ReservoirState& state,
                       int32_t code, BlockArray& array, const BlockPropertyLayout& layout);

// ---------------------------------------------------------------------------
// Box modification records.

// The header of one array's modification records.
struct BlockModificationLayout {
  std::string_view name;     // the array's short name, for the negative-count message
  std::string_view heading;  // / / at(15) heading
  std::string_view titles;   // / / at(15) titles
};

// Starts one array's modification records. count > 0: writes the header and
// returns true. count = 0: writes nothing, returns false. count < 0: a fatal
// input error "NEGATIVE NUMBER OF <name> MODIFICATION RECORDS =" int(5);
// returns false, so no record is read.
bool BeginBlockRangeRecords(ReservoirState& state, Listing& listing, int32_t count,
                            const BlockModificationLayout& layout);

// Reads one box record I1 I2 J1 J2 K1 K2 value, echoes it as sp(15) 6 x int(4)
// sp(2) exp(10,4), and checks the box (CheckBlockRange). True when the box
// may be applied.
bool ReadBlockRangeRecord(DeckReader& deck, Listing& listing, ReservoirState& state,
                          BlockRange& range, float& value);
// The same for a record whose new value is an integer (a region number),
// echoed as sp(15) 6 x int(4) sp(3) int(3).
bool ReadBlockRangeRecord(DeckReader& deck, Listing& listing, ReservoirState& state,
                          BlockRange& range, int32_t& value);

// The whole modification step of one real block array: header, then count
// records, each echoed and applied in the order read (a later box wins where
// boxes overlap). Returns true when the array had records (count > 0), so the
// caller knows whether to reprint it.
bool ReadBlockRangeRecords(DeckReader& deck, Listing& listing, ReservoirState& state,
                           int32_t count, BlockArray& array, const BlockModificationLayout& layout);

}  // namespace quarling
