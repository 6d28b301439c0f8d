// Arbitrary bytes as an input deck: the start-up listing, the run head, every
// input section and the first recurrent-data group, read into an in-memory
// listing, then the end-of-run sequence.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "driver/deck_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream deck(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream listing;
  std::ostringstream console;
  quarling::CheckDeck(deck, listing, console);
  return 0;
}
