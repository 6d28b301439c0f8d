// Arbitrary bytes as an input deck, run to its end: the head of the deck, the
// time-step loop with every recurrent-data group, and the end-of-run
// sequence with the run summary, all in memory.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "driver/deck_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream deck(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream listing;
  std::ostringstream console;
  quarling::RunDeckText(deck, listing, console);
  return 0;
}
