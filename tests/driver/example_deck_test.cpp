// The bundled example deck through the real executable, and the driver's
// handling of the counters after the last input section: the warning total
// of a run with warnings only, and the fatal-error line that replaces it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace quarling {
namespace {

using e2e::Columns;
using e2e::FindLine;

const std::string E = " ";

std::string ExampleDeck() {
  std::string text;
  for (const std::string& line : e2e::ReadLines(std::string(QUARLING_EXAMPLES) + "/waterflood.dat")) {
    text += line + "\n";
  }
  return text;
}

// The example with the record that follows a comment card replaced; the
// comment card is found by the start of its text.
std::string WithRecordAfter(const std::string& deck, const std::string& card, const std::string& record) {
  std::string changed = deck;
  const size_t card_at = changed.find("\n" + card);
  EXPECT_NE(card_at, std::string::npos) << "comment card not in the example: " << card;
  if (card_at == std::string::npos) return changed;
  const size_t record_at = changed.find('\n', card_at + 1) + 1;
  const size_t record_end = changed.find('\n', record_at);
  changed.replace(record_at, record_end - record_at, record);
  return changed;
}

const char* const kDebugCard = "DEBUG OUTPUT:";
const char* const kRunControlCard = "RUN CONTROL:";

TEST(ExampleDeck, WaterfloodReadsWithoutMessagesAndEndsNormally) {
  const e2e::RunResult r = e2e::RunDeck(ExampleDeck());
  EXPECT_EQ(r.status, 0) << r.console;
  ASSERT_TRUE(r.listing_exists);
  // No validation message (sp(5), five dashes and the text) anywhere in the run.
  for (const std::string& line : r.listing) {
    EXPECT_FALSE(line.rfind("     -----", 0) == 0 && line.size() > 10 && line[10] != '-') << line;
  }
  EXPECT_EQ(FindLine(r.listing, "WARNINGS HAVE BEEN NOTED"), -1);
  // Every input section was read: run control is the last one with an echo.
  EXPECT_NE(FindLine(r.listing, "RUN CONTROL PARAMETERS:"), -1);
  ASSERT_GE(r.listing.size(), 3u);
  EXPECT_EQ(r.listing[r.listing.size() - 3],
            Columns({{4, std::string(40, '*') + " QUARLING (RELEASE 1.1) SIMULATION TERMINATED " +
                             std::string(40, '*')}}));
  EXPECT_EQ(r.console.substr(r.console.size() - 27), "Stop - Program terminated.\n");
}

TEST(ExampleDeck, WarningsOnlyGiveTheWarningTotalAndTheRunGoesOn) {
  // Two debug notices, each a warning; intervals no step of the run reaches
  // keep the debug output itself out of the listing.
  const e2e::RunResult r = e2e::RunDeck(WithRecordAfter(ExampleDeck(), kDebugCard, "9000 0 9000 0"));
  EXPECT_EQ(r.status, 0);
  const int total = FindLine(r.listing, "WARNINGS HAVE BEEN NOTED");
  ASSERT_NE(total, -1);
  EXPECT_EQ(r.listing[static_cast<size_t>(total)],
            Columns({{6, "-----A TOTAL OF    2 WARNINGS HAVE BEEN NOTED-----"}}));
  EXPECT_EQ(r.listing[static_cast<size_t>(total - 1)], E);
  EXPECT_EQ(r.listing[static_cast<size_t>(total + 1)], E);
  EXPECT_EQ(FindLine(r.listing, "FATAL INPUT ERRORS"), -1);
}

TEST(ExampleDeck, FatalErrorsStopTheRunAndHideTheWarningTotal) {
  std::string deck = WithRecordAfter(ExampleDeck(), kDebugCard, "0 5 0 0");
  // FACT1 below 1 and TMAX of 0: two fatal errors in run control.
  deck = WithRecordAfter(deck, kRunControlCard, "100 0.5 0.5 0.0 50.0 20000.0 500.0 6000.0");
  const e2e::RunResult r = e2e::RunDeck(deck);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(FindLine(r.listing, "WARNINGS HAVE BEEN NOTED"), -1);
  const int fatal = FindLine(r.listing, "FATAL INPUT ERRORS");
  ASSERT_NE(fatal, -1);
  EXPECT_EQ(r.listing[static_cast<size_t>(fatal)],
            Columns({{6, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        2). RUN TERMINATED.-----"}}));
  // The aquifer section, after run control, was still read.
  EXPECT_EQ(FindLine(r.listing, "DECK READING ERROR"), -1);
}

TEST(ExampleDeck, RunSummaryOnlyAfterANormalEndWithAPostPlotCodeOfZeroOrMore) {
  const std::string summary = "TOTAL    RUN    SUMMARY";
  const std::string with_summary = WithRecordAfter(ExampleDeck(), "RUN HEAD:", "-1 0");
  e2e::RunResult r = e2e::RunDeck(with_summary);
  EXPECT_EQ(r.status, 0);
  const int at = FindLine(r.listing, summary);
  ASSERT_NE(at, -1);
  // It comes before the termination banner.
  EXPECT_LT(at, FindLine(r.listing, "SIMULATION TERMINATED"));
  // Not with a post-plot code of -1 (the example as it stands) ...
  EXPECT_EQ(FindLine(e2e::RunDeck(ExampleDeck()).listing, summary), -1);
  // ... and not after fatal input errors.
  r = e2e::RunDeck(WithRecordAfter(with_summary, kRunControlCard,
                                   "100 0.5 0.5 365.0 50.0 20000.0 500.0 6000.0"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(FindLine(r.listing, summary), -1);
}

}  // namespace
}  // namespace quarling
