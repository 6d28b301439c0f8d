#pragma once
// The debug line of a block: sp(1) 3 x int(3) with I, J, K, then the values in
// exp(15,6), eight to a line. The compressibility, density and saturation
// dumps of the time step print their values this way.
#include <cstdint>
#include <initializer_list>

#include "deck/listing.h"

namespace quarling {

void PrintDebugLine(Listing& listing, int32_t i, int32_t j, int32_t k, const float* values,
                    int count);

inline void PrintDebugLine(Listing& listing, int32_t i, int32_t j, int32_t k,
                           std::initializer_list<float> values) {
  PrintDebugLine(listing, i, j, k, values.begin(), static_cast<int>(values.size()));
}

}  // namespace quarling
