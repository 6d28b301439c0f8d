#pragma once
// Character maps of block arrays: one symbol per block telling in which tenth
// of the array's range the block's value lies, printed one layer at a time.
#include <cstdint>

#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Array kinds of the map heading.
enum ArrayMapKind : int32_t {
  MapPressure = 1,     // "P "
  MapOilSat = 2,       // "SO"
  MapWaterSat = 3,     // "SW"
  MapGasSat = 4,       // "SG"
  MapBubblePoint = 5,  // "PB"
  MapAquiferCum = 6,   // "AQ"
};

// Prints the map of A over blocks 1..NX, 1..NY, 1..NZ of the state's grid:
//
//   (two empty lines)
//        P  ARRAY PLOT:
//             MINIMUM ARRAY VALUE =                    fix(10,4) at position 50
//             MAXIMUM ARRAY VALUE =                    ...
//             DIFFERENCE (MAX-MIN)=                    ...
//   then per layer: two empty lines, "LAYER K =" int(5), an empty line, the
//   column numbers, "J" and an empty line, and one row of symbols per J.
//
// The minimum and maximum run over every block of the grid, blocks without
// pore volume included. A block's symbol comes from f = (A - min) / (max - min):
// "-" below 0.05, "1" .. "9" for the tenths from 0.05 up to 0.95, "T" from
// 0.95; each band holds its lower limit. A range of 0.001 or less prints "-"
// everywhere. A kind outside 1..6 prints a blank name.
void PrintArrayMap(Listing& listing, const ReservoirState& state, const BlockArray& A,
                   int32_t kind);

}  // namespace quarling
