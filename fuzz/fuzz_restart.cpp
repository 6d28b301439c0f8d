// Arbitrary bytes as the restart input file of a restart run: a small deck
// restarts at step 10 from file RSTIN, defines wells, runs steps 10 and 11
// and ends with the run summary and its plots (no record is written: that
// only encodes the state). The bytes are read as the run's restart records; a record
// the reader accepts is then run through the time-step loop and the reports.
//
// Every whole record of the input is first decoded and put to the record
// checks the reader applies; a record they accept must have every value in
// range by the separate statement of the ranges in
// tests/support/restart_values.h, or the target stops with the value named.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "../tests/support/restart_values.h"
#include "deck/listing.h"
#include "driver/deck_check.h"
#include "driver/restart.h"
#include "no_files.h"
#include "state/state.h"

namespace {

const char* const kRestartDeck =
    "FUZZ: RESTART RUN FROM THE RECORD OF STEP 10\n"
    "RUN HEAD: IREOPT POST-PLOT CODE; IRNUM IRSTRT NN TMAX; FILES; STEPS; TIMES; PLOTS\n"
    "1 1\n"
    "1 10 11 365.0\n"
    "RSTIN     RSTOUT\n"
    "0\n"
    "0.0\n"
    "3 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "RECURRENT DATA\n"
    "GROUP: STEPS TO CHANGE, WELL DATA FLAG, NUMBER OF CHANGE TIMES\n"
    "100 1 0\n"
    "1 1                                      WELL REPORT AND SUMMARY EVERY\n"
    "1 1 1 1 1 1                              MAPS: P SO SW SG PBOT AQUIFER\n"
    "1.0 0.1 10.0                             DELT INITIAL, MINIMUM, MAXIMUM\n"
    "WELL UPDATE: NNEW NCHG\n"
    "3 1\n"
    "NEW WELLS\n"
    "INJ1   1  1  1  1  2\n"
    "1.0 1.0\n"
    "5000.0 5000.0\n"
    "INJ1   1  2       0.0    -500.0       0.0       0.0\n"
    "PROD1  2  5  5  1  2\n"
    "1.0 1.0\n"
    "500.0 500.0\n"
    "PROD1  2  1     400.0       0.0       0.0       0.0\n"
    "IMPL   3  3  3  1  1\n"
    "0.5\n"
    "2500.0\n"
    "IMPL   3-11       0.0       0.0       0.0       0.0\n"
    "RATE CHANGES\n"
    "PROD1  2 -1     100.0     250.0       0.0     600.0\n";

// The records the reader would read (at most one per try), each decoded and
// checked; an accepted record out of range is a finding.
void CheckAcceptedRecords(const uint8_t* data, size_t size) {
  static auto record = std::make_unique<quarling::RestartRecord>();
  static std::unique_ptr<quarling::ReservoirState> values = quarling::NewReservoirState();
  static std::unique_ptr<quarling::ReservoirState> messages = quarling::NewReservoirState();
  constexpr size_t kBytes = sizeof record->bytes;
  for (size_t n = 0; n < static_cast<size_t>(quarling::MaxRestartRecords); ++n) {
    if ((n + 1) * kBytes > size) return;
    if (!quarling::RestartRecordCapacitiesMatch(data + n * kBytes, kBytes)) return;
    std::memcpy(record->bytes, data + n * kBytes, kBytes);
    quarling::DecodeRestartRecord(*record, *values);
    messages->NSTEP = 10;
    messages->FatalErrorCount = 0;
    std::ostringstream listing_text;
    quarling::Listing listing(listing_text);
    if (!quarling::CheckRestartRecord(listing, *messages, *values)) return;
    const std::string bad = quarling::testing_support::ValueOutOfRange(*values);
    if (!bad.empty()) {
      std::fprintf(stderr, "restart record %zu accepted with a value out of range: %s\n", n + 1,
                   bad.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckAcceptedRecords(data, size);
  quarling_fuzz::ServeFile("RSTIN", data, size);
  std::istringstream deck(kRestartDeck);
  std::ostringstream listing;
  std::ostringstream console;
  quarling::RunDeckText(deck, listing, console);
  return 0;
}
