#pragma once
// The box records that modify one block array of an input section, then its
// reprint when asked for and when it had records.
#include <cstdint>

#include "deck/block_input.h"
#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

inline void ModifyBlockArray(DeckReader& deck, Listing& listing, ReservoirState& state,
                             int32_t count, int32_t print_flag, BlockArray& array,
                             const BlockModificationLayout& mods,
                             const BlockPropertyLayout& layout) {
  const bool had_records = ReadBlockRangeRecords(deck, listing, state, count, array, mods);
  if (had_records && print_flag == 1) {
    PrintDistributionHeading(listing, layout.distribution_heading);
    PrintBlockArray(listing, state, array, layout.cell);
  }
}

}  // namespace quarling
