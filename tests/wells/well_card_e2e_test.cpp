// Messages that point at the deck: a well card typed in free format, and a
// table entry that fails its check, in the shipped waterflood example.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

// The waterflood example with deck line `line` (1-based) replaced by text.
std::string WaterfloodWithLine(int line, const std::string& text) {
  const std::string deck = testing::ReadFile(std::string(QUARLING_EXAMPLES) + "/waterflood.dat");
  std::string out;
  int n = 1;
  size_t start = 0;
  while (start < deck.size()) {
    size_t end = deck.find('\n', start);
    if (end == std::string::npos) end = deck.size();
    out += (n == line ? text : deck.substr(start, end - start)) + "\n";
    start = end + 1;
    ++n;
  }
  return out;
}

TEST(WellCardColumns, AFreeFormatLocationCardIsShownWithItsColumns) {
  // The example's injector location card, typed as free-format values.
  const e2e::RunResult r = e2e::RunDeck(WaterfloodWithLine(109, "INJ1 1 1 1 1 2"));
  const int at = e2e::FindLine(r.listing, "     -----WELL CARD AT LINE 109");
  ASSERT_GE(at, 0);
  const std::vector<std::string> expected = {
      "     -----WELL CARD AT LINE 109 (LOCATION CARD) DOES NOT KEEP TO ITS COLUMNS; THE CARD IS "
      "READ BY COLUMNS:",
      "          CARD    INJ1 1 1 1 1 2",
      "          COLUMNS NAME [N][I][J][K][L]"};
  for (size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(r.listing[at + n], expected[n]);
  // Read by its columns as before: well 11 in row 12, outside the grid.
  EXPECT_GE(e2e::FindLine(r.listing, "     -----WELL LOCATION ERROR FOR WELL   11, I, J =    1   12"),
            0);
  EXPECT_NE(r.console.find("\n     CARD    INJ1 1 1 1 1 2\n     COLUMNS NAME [N][I][J][K][L]\n"), std::string::npos) << r.console;
}

TEST(TableEntryMessages, TheConsoleCopyNamesTheDeckLineOfTheEntry) {
  // Oil viscosity of entry 4 (deck line 53) not usable.
  const e2e::RunResult r = e2e::RunDeck(WaterfloodWithLine(53, "  1200.0  -0.765   1.252   500.0"));
  EXPECT_EQ(r.status, 1);
  EXPECT_GE(e2e::FindLine(r.listing, "     -----MUO ERROR FOR PVT REGION    1 AND ENTRY #     4"), 0);
  EXPECT_NE(r.console.find("MUO ERROR FOR PVT REGION 1 AND ENTRY # 4 (DECK LINE 53)\n"),
            std::string::npos)
      << r.console;
}

TEST(DeckReadingErrors, TheListingNamesTheRecordBeingRead) {
  // The bubble-point record cut short: the comment card after it is read on.
  const e2e::RunResult r = e2e::RunDeck(WaterfloodWithLine(46, "2000.0"));
  EXPECT_EQ(r.status, 1);
  const std::string text =
      "     -----DECK READING ERROR AT LINE 47: TEXT WHERE A NUMBER BELONGS: \"UNDERSATURATED\" "
      "(BUBBLE POINT OF PVT REGION 1: PBO DBP GBP; 1 OF 3 VALUES READ)";
  EXPECT_GE(e2e::FindLine(r.listing, text), 0);
  EXPECT_NE(r.console.find(text.substr(10)), std::string::npos) << r.console;
}

}  // namespace
}  // namespace quarling
