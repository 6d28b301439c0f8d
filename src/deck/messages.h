#pragma once
// Validation messages: an empty line, then sp(5) "-----" and the message text,
// then the message's values. Each fatal message adds one to FatalErrorCount,
// each warning one to WarningCount.
//
//   ReportFatal(state, L, "GRID BLOCK DX ERROR AT IJK =").integer(i, 5)...end();
//
// ReportFatal and ReportWarning leave the message line open for its values;
// the caller ends it with end().
#include <cstdint>
#include <string_view>

#include <string>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

Listing& ReportFatal(ReservoirState& state, Listing& listing, std::string_view text);
Listing& ReportWarning(ReservoirState& state, Listing& listing, std::string_view text);

// Grid-block messages end in "AT IJK =" followed by I, J, K in 3 x int(5);
// text includes the "AT IJK =".
void ReportFatalAtBlock(ReservoirState& state, Listing& listing, std::string_view text,
                        int32_t i, int32_t j, int32_t k);
void ReportWarningAtBlock(ReservoirState& state, Listing& listing, std::string_view text,
                          int32_t i, int32_t j, int32_t k);

// Text copied from the deck or typed on the console, as a message shows it:
// every byte that is not a printable ASCII character (control characters,
// escape sequences, bytes of other encodings) becomes '?', so that neither the
// console nor the listing receives control characters from the input.
std::string PrintableText(std::string_view text);

// A deck reading error: the message text names the deck line and shows what
// was found there (as PrintableText shows it). ReportDeckError writes it in
// the message layout and counts it as a fatal error; the driver also shows
// DeckErrorText on the console.
std::string DeckErrorText(const DeckError& error);
void ReportDeckError(ReservoirState& state, Listing& listing, const DeckError& error);

}  // namespace quarling
