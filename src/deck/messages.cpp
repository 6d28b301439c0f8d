#include "deck/messages.h"

namespace quarling {

namespace {
Listing& BeginMessage(Listing& listing, std::string_view text) {
  return listing.nl().sp(5).text("-----").text(text);
}
}  // namespace

Listing& ReportFatal(ReservoirState& state, Listing& listing, std::string_view text) {
  ++state.FatalErrorCount;
  return BeginMessage(listing, text);
}

Listing& ReportWarning(ReservoirState& state, Listing& listing, std::string_view text) {
  ++state.WarningCount;
  return BeginMessage(listing, text);
}

void ReportFatalAtBlock(ReservoirState& state, Listing& listing, std::string_view text,
                        int32_t i, int32_t j, int32_t k) {
  ReportFatal(state, listing, text).integer(i, 5).integer(j, 5).integer(k, 5).end();
}

void ReportWarningAtBlock(ReservoirState& state, Listing& listing, std::string_view text,
                          int32_t i, int32_t j, int32_t k) {
  ReportWarning(state, listing, text).integer(i, 5).integer(j, 5).integer(k, 5).end();
}

std::string PrintableText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (c < ' ' || c > '~') c = '?';
  }
  return shown;
}

std::string DeckErrorText(const DeckError& error) {
  std::string s;
  if (error.at_end) {
    s = "DECK READING ERROR: THE DECK ENDS AFTER LINE " + std::to_string(error.line) + ": " +
        error.description;
  } else {
    s = "DECK READING ERROR AT LINE " + std::to_string(error.line) + ": " + error.description;
    if (!error.found.empty()) s += ": \"" + PrintableText(error.found) + "\"";
  }
  return s;
}

void ReportDeckError(ReservoirState& state, Listing& listing, const DeckError& error) {
  ReportFatal(state, listing, DeckErrorText(error)).end();
}

}  // namespace quarling
