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
#include <ostream>
#include <string_view>

#include <string>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"

namespace quarling {

// Indent of the card and guide lines under a message, so that the card's
// column 1 stands at a fixed place.
inline constexpr int kCardIndent = 5;

Listing& ReportFatal(ReservoirState& state, Listing& listing, std::string_view text);
Listing& ReportWarning(ReservoirState& state, Listing& listing, std::string_view text);

// Grid-block messages end in "AT IJK =" followed by I, J, K in 3 x int(5);
// text includes the "AT IJK =".
void ReportFatalAtBlock(ReservoirState& state, Listing& listing, std::string_view text,
                        int32_t i, int32_t j, int32_t k);
void ReportWarningAtBlock(ReservoirState& state, Listing& listing, std::string_view text,
                          int32_t i, int32_t j, int32_t k);

// A message naming entry n of a table of region ireg that failed a check:
//   text int(5) " AND ENTRY # " int(5)
// (fatal). deck_line is the line that held the entry (0: none, a generated
// table); the listing text does not show it, the console copy does.
void ReportFatalEntry(ReservoirState& state, Listing& listing, std::string_view text, int32_t ireg,
                      int32_t n, int32_t deck_line);

// While a MessageConsole lives, every message of ReportFatalEntry is also
// written to its stream, one line each, with the deck line of the entry:
//   OIL COMP ERROR FOR PVT REGION 1 AND ENTRY # 7 (DECK LINE 52)
// The program is single-threaded; the innermost one receives the copies.
class MessageConsole {
 public:
  explicit MessageConsole(std::ostream& out);
  ~MessageConsole();
  MessageConsole(const MessageConsole&) = delete;
  MessageConsole& operator=(const MessageConsole&) = delete;
  static std::ostream* Current();

 private:
  std::ostream* outer_;
};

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
// Lines after the first are written as ordinary lines sp(5) text; a card
// error shows the card and its columns there:
//   THE CARD IS READ BY COLUMNS:
//        CARD    INJ1 1 1 1 1 2
//        COLUMNS NAME...N..I..J.TOP.LAY
void ReportDeckError(ReservoirState& state, Listing& listing, const DeckError& error);

// The card and its guide as DeckErrorText shows them (three lines).
std::string CardLines(const std::string& card, const std::string& columns);

// A well card whose fields do not sit in their columns (CardInColumns): a
// warning naming the line and the card, with the card and its column guide
// under it, on the listing and (MessageConsole) the console. The card is read
// by its columns as before.
void ReportCardNotInColumns(ReservoirState& state, Listing& listing, int64_t deck_line,
                            std::string_view card_name, const std::string& card,
                            const CardLayout& layout);

}  // namespace quarling
