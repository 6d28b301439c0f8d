#pragma once
// Shared input helpers for per-block arrays: the option-code pattern, box
// modification records and the printed distribution of a block array.
#include <cstdint>
#include <string_view>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// I1 I2 J1 J2 K1 K2 of a box modification record, inclusive bounds.
struct BlockRange {
  int32_t I1 = 0, I2 = 0, J1 = 0, J2 = 0, K1 = 0, K2 = 0;
};

// True when the box lies inside the grid 1..NX, 1..NY, 1..NZ with each lower
// bound not above its upper bound. Otherwise reports a fatal input error
// naming the record and returns false; such a box is never applied.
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

}  // namespace quarling
