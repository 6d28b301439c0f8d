#include "driver/deck_check.h"

#include "driver/run.h"
#include "driver/run_files.h"

namespace quarling {

namespace {

int Run(std::istream& deck_text, std::ostream& listing_text, std::ostream& console,
        RunExtent extent) {
  RunFiles files;  // deck and listing stay unopened: the streams are the caller's
  const int status = RunOnStreams(deck_text, listing_text, files, console, extent);
  listing_text.flush();
  return listing_text.good() ? status : 1;
}

}  // namespace

int CheckDeck(std::istream& deck_text, std::ostream& listing_text, std::ostream& console) {
  return Run(deck_text, listing_text, console, RunExtent::FirstGroup);
}

int RunDeckText(std::istream& deck_text, std::ostream& listing_text, std::ostream& console) {
  return Run(deck_text, listing_text, console, RunExtent::WholeRun);
}

}  // namespace quarling
