/*
 * Builds the validation and deck-reading messages, counts them in the reservoir state and writes
 * them to the listing. Each message starts in ReportFatal or ReportWarning, which raise their
 * count and hand back a line that is still open, so the caller or a helper has to finish it with
 * end(). Messages of several lines are first composed as one string with newlines, which
 * WriteMessageLines then splits into listing lines. Table entry errors and card warnings are also
 * copied to the stream of the innermost MessageConsole, when one lives.
 */
#include "deck/messages.h"

namespace quarling {

namespace {
// The nl() ends a line on which nothing was written yet, which gives the empty line before the
// message. The five blanks include the control character, so the dashes start in position 6.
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

namespace {
std::ostream* g_message_console = nullptr;
}  // namespace

// Each console remembers the one before it and the destructor puts that one back, so consoles must
// be destroyed in the reverse order of their creation. Only a pointer to the stream is kept: the
// stream must outlive the object.
MessageConsole::MessageConsole(std::ostream& out) : outer_(g_message_console) {
  g_message_console = &out;
}
MessageConsole::~MessageConsole() { g_message_console = outer_; }
std::ostream* MessageConsole::Current() { return g_message_console; }

void ReportFatalEntry(ReservoirState& state, Listing& listing, std::string_view text, int32_t ireg,
                      int32_t n, int32_t deck_line) {
  ReportFatal(state, listing, text).integer(ireg, 5).text(" AND ENTRY # ").integer(n, 5).end();
  if (std::ostream* console = MessageConsole::Current()) {
    *console << text << ' ' << ireg << " AND ENTRY # " << n;
    if (deck_line > 0) *console << " (DECK LINE " << deck_line << ')';
    *console << '\n';
  }
}

std::string PrintableText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // The two comparisons cover bytes above 127 whether char is signed (they are negative) or
    // unsigned (they exceed '~'). Each byte is replaced by one character, so the length stays the
    // same and a card still lines up with its column guide.
    if (c < ' ' || c > '~') c = '?';
  }
  return shown;
}

std::string CardLines(const std::string& card, const std::string& columns) {
  std::string s = "THE CARD IS READ BY COLUMNS:\n" + std::string(kCardIndent, ' ') + "CARD    " +
                  PrintableText(card);
  if (!columns.empty()) s += "\n" + std::string(kCardIndent, ' ') + "COLUMNS " + columns;
  return s;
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
  // What was being read, and how far a record had come when it broke off.
  std::string where = PrintableText(error.reading);
  // The count is shown only for records of several values. With 2 of 6 values read it adds "2 OF 6
  // VALUES READ"; with none read it appears only when the deck ended there.
  if (error.values_expected > 1 && (error.at_end || error.values_read > 0)) {
    if (!where.empty()) where += "; ";
    where += std::to_string(error.values_read) + " OF " + std::to_string(error.values_expected) +
             " VALUES READ";
  }
  if (!where.empty()) {
    s += error.description == kCommentCardExpected ? " (THE CARD BEFORE " + where + ")"
                                                   : " (" + where + ")";
  }
  if (!error.card.empty()) s += "\n" + CardLines(error.card, error.columns);
  return s;
}

namespace {
// The lines of text on a message begun by ReportFatal or ReportWarning: the
// first ends the message line, each further one is an ordinary line at(6).
void WriteMessageLines(Listing& listing, std::string_view text) {
  size_t end = text.find('\n');
  listing.text(text.substr(0, end)).end();
  while (end != std::string_view::npos) {
    const size_t start = end + 1;
    // For the last line end is npos, and substr then takes the whole rest of the text.
    end = text.find('\n', start);
    listing.sp(5).text(text.substr(start, end == std::string_view::npos ? end : end - start)).end();
  }
}
}  // namespace

void ReportDeckError(ReservoirState& state, Listing& listing, const DeckError& error) {
  // The empty text leaves only the dashes on the open line, so the first line of the composed text
  // follows them directly.
  WriteMessageLines(ReportFatal(state, listing, ""), DeckErrorText(error));
}

void ReportCardNotInColumns(ReservoirState& state, Listing& listing, int64_t deck_line,
                            std::string_view card_name, const std::string& card,
                            const CardLayout& layout) {
  const std::string text = "WELL CARD AT LINE " + std::to_string(deck_line) + " (" +
                           std::string(card_name) +
                           ") DOES NOT KEEP TO ITS COLUMNS; " +
                           CardLines(card, CardColumnsGuide(layout));
  WriteMessageLines(ReportWarning(state, listing, ""), text);
  if (std::ostream* console = MessageConsole::Current()) *console << text << '\n';
}

}  // namespace quarling
