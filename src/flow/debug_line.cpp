/*
 * Writes one block's indices and values to the listing.
 */
#include "flow/debug_line.h"

namespace quarling {

void PrintDebugLine(Listing& listing, int32_t i, int32_t j, int32_t k, const float* values,
                    int count) {
  listing.sp(1).integer(i, 3).integer(j, 3).integer(k, 3);
  for (int n = 0; n < count; ++n) {
    // Breaks before the ninth value, so exactly eight leave no empty line.
    if (n > 0 && n % 8 == 0) listing.nl();
    listing.exp(values[n], 15, 6);
  }
  listing.end();
}

}  // namespace quarling
