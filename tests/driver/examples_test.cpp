// The bundled example decks through the real executable, as a user runs them:
// each ends normally at its last day without a message and without a warning
// of the physical-range watch (but the one of a known fault), its cumulative oil,
// gas and water balances stay within 0.1 percent (or, for the two examples
// with known balance faults, within a narrow band of their measured values),
// and its listing is the same from run to run. The restart pair also shows that the restart run carries
// on exactly as the run that wrote the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/e2e.h"

namespace quarling {
namespace {

using e2e::Columns;
using e2e::FindLine;

std::string ExampleText(const std::string& deck) {
  std::string text;
  for (const std::string& line : e2e::ReadLines(std::string(QUARLING_EXAMPLES) + "/" + deck)) {
    text += line + "\n";
  }
  return text;
}

// Runs an example under its own name in dir, as "quarling DECK LISTING".
e2e::RunResult RunExample(const e2e::TempDir& dir, const std::string& deck,
                          const std::string& listing) {
  dir.Write(deck, ExampleText(deck));
  return e2e::RunExecutable(dir, {deck, listing}, listing);
}

// A time-step summary line: 135 positions, the day count ending in a point at
// position 10.
bool IsStepLine(const std::string& line) {
  return line.size() == 135 && line[9] == '.' && line[3] >= '0' && line[3] <= '9';
}

std::vector<std::string> StepLines(const std::vector<std::string>& listing) {
  std::vector<std::string> lines;
  for (const std::string& line : listing) {
    if (IsStepLine(line)) lines.push_back(line);
  }
  return lines;
}

// The number written in columns first..last; false when they hold no number
// (a field too narrow for its value prints asterisks).
bool Number(const std::string& line, size_t first, size_t last, double& value) {
  if (line.size() < last) return false;
  const std::string field = line.substr(first - 1, last - first + 1);
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  if (end == field.c_str()) return false;
  for (; *end != '\0'; ++end) {
    if (*end != ' ') return false;
  }
  return true;
}

int StepNumber(const std::string& step_line) {
  double n = 0.0;
  return Number(step_line, 2, 4, n) ? static_cast<int>(n) : -1;
}

struct Balances {
  bool found = false;
  bool readable = false;
  double oil = 0.0, gas = 0.0, water = 0.0;
  std::string line;
};

// The cumulative balances of the last summary report: sp(1) and three
// labelled fix(9,6) fields, the values in columns 31-39, 73-81 and 115-123.
Balances LastCumulativeBalances(const std::vector<std::string>& listing) {
  Balances b;
  for (auto it = listing.rbegin(); it != listing.rend(); ++it) {
    if (it->rfind(" CUM. OIL MATERIAL BALANCE(%)=", 0) != 0) continue;
    b.found = true;
    b.line = *it;
    b.readable = it->compare(42, 30, "CUM. GAS MATERIAL BALANCE(%) =") == 0 &&
                 it->compare(83, 31, "CUM. WATER MATERIAL BALANCE(%)=") == 0 &&
                 Number(*it, 31, 39, b.oil) && Number(*it, 73, 81, b.gas) &&
                 Number(*it, 115, 123, b.water);
    break;
  }
  return b;
}

void ExpectBalancesWithinATenthOfAPercent(const std::vector<std::string>& listing) {
  const Balances b = LastCumulativeBalances(listing);
  ASSERT_TRUE(b.found) << "no summary report";
  ASSERT_TRUE(b.readable) << b.line;
  EXPECT_LE(std::fabs(b.oil), 0.1) << b.line;
  EXPECT_LE(std::fabs(b.gas), 0.1) << b.line;
  EXPECT_LE(std::fabs(b.water), 0.1) << b.line;
}

const std::string kTerminationBanner =
    Columns({{4, std::string(40, '*') + " QUARLING (RELEASE 1.1) SIMULATION TERMINATED " +
                     std::string(40, '*')}});

// Exit status 0, the termination banner and the console's closing line; no
// validation or fatal message, no solve that stopped short of its tolerance,
// no termination test; the last step ends on the example's last day.
void ExpectNormalEnd(const e2e::RunResult& r, double last_day) {
  EXPECT_EQ(r.status, 0) << r.console;
  ASSERT_TRUE(r.listing_exists);
  ASSERT_GE(r.listing.size(), 3u);
  EXPECT_EQ(r.listing[r.listing.size() - 3], kTerminationBanner);
  const std::string closing = "Stop - Program terminated.\n";
  ASSERT_GE(r.console.size(), closing.size());
  EXPECT_EQ(r.console.substr(r.console.size() - closing.size()), closing);
  for (const std::string& line : r.listing) {
    // A validation message: sp(5), five dashes and its text.
    EXPECT_FALSE(line.rfind("     -----", 0) == 0 && line.size() > 10 && line[10] != '-') << line;
    EXPECT_EQ(line.find("WAS NOT REACHED IN"), std::string::npos) << line;
    EXPECT_EQ(line.find("IS BEING TERMINATED"), std::string::npos) << line;
  }
  const std::vector<std::string> steps = StepLines(r.listing);
  ASSERT_FALSE(steps.empty());
  double day = 0.0;
  ASSERT_TRUE(Number(steps.back(), 5, 10, day)) << steps.back();
  EXPECT_EQ(day, last_day) << steps.back();
}

// The console warnings of the physical-range watch: none for an example but
// the one it is known for (the start of its text), when it has one.
void ExpectNoWatchWarning(const e2e::RunResult& r, const char* known = nullptr) {
  for (const std::string& line : testing::SplitLines(r.console)) {
    if (line.rfind("Warning:", 0) != 0) continue;
    EXPECT_TRUE(known != nullptr && line.rfind(known, 0) == 0) << line;
  }
}

struct Example {
  const char* deck;
  double last_day;
  const char* known_warning = nullptr;  // the start of the one warning it may give
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.deck; }

class ExampleDecks : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleDecks, EndNormallyAtTheLastDayAndRepeatTheirListing) {
  const Example& e = GetParam();
  e2e::TempDir first, second;
  const e2e::RunResult a = RunExample(first, e.deck, "example.lst");
  ExpectNormalEnd(a, e.last_day);
  ExpectNoWatchWarning(a, e.known_warning);
  const e2e::RunResult b = RunExample(second, e.deck, "example.lst");
  EXPECT_EQ(b.status, a.status);
  EXPECT_TRUE(b.listing == a.listing) << "the second run's listing differs";
}

INSTANTIATE_TEST_SUITE_P(AllExamples, ExampleDecks,
                         ::testing::Values(Example{"waterflood.dat", 1095.0},
                                           // Its gas balance fault, below.
                                           Example{"gas_injection.dat", 730.0,
                                                   "Warning: the cumulative gas material balance"},
                                           Example{"gas_reservoir.dat", 1095.0},
                                           Example{"implicit_wells.dat", 1095.0},
                                           Example{"regions.dat", 730.0},
                                           Example{"linear_stabilised.dat", 730.0},
                                           // Ten years end at 3652.5 days, printed 3653.
                                           Example{"spe1.dat", 3653.0}),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           std::string name = info.param.deck;
                           return name.substr(0, name.find('.'));
                         });

class ExampleBalances : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleBalances, CumulativeBalancesStayWithinATenthOfAPercent) {
  e2e::TempDir dir;
  const e2e::RunResult r = RunExample(dir, GetParam(), "example.lst");
  ASSERT_EQ(r.status, 0) << r.console;
  ExpectBalancesWithinATenthOfAPercent(r.listing);
}

INSTANTIATE_TEST_SUITE_P(AllExamples, ExampleBalances,
                         ::testing::Values("waterflood.dat", "gas_reservoir.dat",
                                           "implicit_wells.dat", "regions.dat", "spe1.dat"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Known faults, measured: free gas in an undersaturated block raises its
// bubble point at every update while the gas stays free, so the same gas is
// also counted as dissolved (gas_injection.dat, bubble-point tracking: the gas
// balance grows to several percent); and the later stages of a stabilised
// step move the saturations with conductances rebuilt on the staged
// saturations but the first stage's pressures, so oil and water no longer fill
// the pore volume and the excess oil is cut away (linear_stabilised.dat: a few
// tenths of a percent). Each final cumulative balance is held within a narrow
// band around the value this release prints, so that a change either way
// shows: a mended fault brings its balance towards zero and fails here just as
// a worse one does; the bands then move to the new values on purpose.
struct MeasuredBalances {
  const char* deck;
  double oil, gas, water;  // percent, as printed in the last summary report
  double oil_band, gas_band, water_band;
};

void PrintTo(const MeasuredBalances& m, std::ostream* os) { *os << m.deck; }

class ExampleBalancesKnownFaults : public ::testing::TestWithParam<MeasuredBalances> {};

TEST_P(ExampleBalancesKnownFaults, FinalBalancesStayAtTheirMeasuredValues) {
  const MeasuredBalances& m = GetParam();
  e2e::TempDir dir;
  const e2e::RunResult r = RunExample(dir, m.deck, "example.lst");
  ASSERT_EQ(r.status, 0) << r.console;
  const Balances b = LastCumulativeBalances(r.listing);
  ASSERT_TRUE(b.found) << "no summary report";
  ASSERT_TRUE(b.readable) << b.line;
  EXPECT_NEAR(b.oil, m.oil, m.oil_band) << b.line;
  EXPECT_NEAR(b.gas, m.gas, m.gas_band) << b.line;
  EXPECT_NEAR(b.water, m.water, m.water_band) << b.line;
}

INSTANTIATE_TEST_SUITE_P(
    Measured, ExampleBalancesKnownFaults,
    ::testing::Values(
        // The gas balance shows the fault; oil and water are held as measured.
        MeasuredBalances{"gas_injection.dat", -0.232053, 3.762114, 0.0, 0.01, 0.05, 0.001},
        // The oil balance shows the fault; the free gas that appears where oil
        // and water fall short moves the gas balance.
        MeasuredBalances{"linear_stabilised.dat", -0.242084, 0.451076, -0.000006, 0.01, 0.01,
                         0.001}),
    [](const ::testing::TestParamInfo<MeasuredBalances>& info) {
      std::string name = info.param.deck;
      return name.substr(0, name.find('.'));
    });

// The short complete deck of the deck guide, between its marker and the end
// of the code block that follows it.
std::string GuideDeck() {
  const std::vector<std::string> guide =
      e2e::ReadLines(std::string(QUARLING_EXAMPLES) + "/../docs/deck.md");
  std::string deck;
  bool marked = false, inside = false;
  for (const std::string& line : guide) {
    if (!marked) {
      marked = line == "<!-- deck: short_example -->";
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      if (inside) break;
      inside = true;
      continue;
    }
    if (inside) deck += line + "\n";
  }
  return deck;
}

TEST(ExampleGuides, TheShortDeckOfTheDeckGuideRuns) {
  const std::string deck = GuideDeck();
  ASSERT_FALSE(deck.empty()) << "no marked deck in docs/deck.md";
  e2e::TempDir dir;
  dir.Write("short.dat", deck);
  const e2e::RunResult r = e2e::RunExecutable(dir, {"short.dat", "short.lst"}, "short.lst");
  ExpectNormalEnd(r, 180.0);
  ExpectNoWatchWarning(r);
  ExpectBalancesWithinATenthOfAPercent(r.listing);
}

// The README's walk-through: the waterflood with its first injection rate
// changed from -450 to -400 in the same columns of the rate card.
TEST(ExampleGuides, TheReadmeChangeOfTheWaterfloodRuns) {
  std::string deck = ExampleText("waterflood.dat");
  const std::string card = "INJ1   1  2       0.0    -450.0       0.0       0.0";
  const size_t at = deck.find(card);
  ASSERT_NE(at, std::string::npos);
  deck.replace(at, card.size(), "INJ1   1  2       0.0    -400.0       0.0       0.0");
  e2e::TempDir dir;
  dir.Write("mine.dat", deck);
  const e2e::RunResult r = e2e::RunExecutable(dir, {"mine.dat", "mine.lst"}, "mine.lst");
  ExpectNormalEnd(r, 1095.0);
  ExpectNoWatchWarning(r);
  ExpectBalancesWithinATenthOfAPercent(r.listing);
  // The well update page shows the new rate on both nodes of the injector.
  EXPECT_NE(FindLine(r.listing, "  INJ1     1   1  1  1          0.00      -400.00"), -1);
}

// The total run summary table: from its heading to the end of its last line
// of figures (the table has one line per step and no page break).
std::vector<std::string> RunSummaryTable(const std::vector<std::string>& listing) {
  const int at = FindLine(listing, "*  TOTAL    RUN    SUMMARY  *");
  std::vector<std::string> table;
  if (at < 0) return table;
  for (size_t n = static_cast<size_t>(at); n < listing.size(); ++n) {
    if (listing[n].find("SIMULATION TERMINATED") != std::string::npos) break;
    table.push_back(listing[n]);
  }
  return table;
}

struct RestartPair {
  e2e::RunResult writer, resume;
};

RestartPair RunRestartPair(const e2e::TempDir& dir) {
  RestartPair p;
  p.writer = RunExample(dir, "restart_write.dat", "write.lst");
  p.resume = RunExample(dir, "restart_resume.dat", "resume.lst");
  return p;
}

TEST(ExampleRestartPair, TheRestartRunCarriesOnExactlyAsTheWritingRun) {
  e2e::TempDir dir;
  const RestartPair p = RunRestartPair(dir);
  ExpectNormalEnd(p.writer, 730.0);
  ExpectNormalEnd(p.resume, 730.0);
  ExpectNoWatchWarning(p.writer);
  ExpectNoWatchWarning(p.resume);
  ExpectBalancesWithinATenthOfAPercent(p.writer.listing);
  ExpectBalancesWithinATenthOfAPercent(p.resume.listing);

  // Two records: at the start of step 20, and at the start of the first step
  // that begins at day 365, which the restart deck names as its IRSTRT.
  const std::string rule = Columns({{10, std::string(100, '-')}});
  const int written = FindLine(p.writer.listing, "RESTART RECORD WRITTEN AT BEGINNING OF TIME STEP   66");
  ASSERT_NE(written, -1);
  EXPECT_EQ(p.writer.listing[static_cast<size_t>(written)],
            Columns({{10, "RESTART RECORD WRITTEN AT BEGINNING OF TIME STEP   66 (TIME =    365.00 DAYS)"}}));
  EXPECT_EQ(p.writer.listing[static_cast<size_t>(written - 1)], rule);
  EXPECT_NE(FindLine(p.writer.listing, "RESTART RECORD WRITTEN AT BEGINNING OF TIME STEP   20"), -1);

  // The restart run reads the record of step 20, then the one it asks for.
  EXPECT_EQ(p.resume.listing[static_cast<size_t>(FindLine(p.resume.listing, "THIS IS A RESTART RUN"))],
            Columns({{41, "THIS IS A RESTART RUN BEGINNING AT TIME STEP   66"}}));
  const int first_read = FindLine(p.resume.listing, "RESTART DATA READ AT BEGINNING OF TIME STEP");
  ASSERT_NE(first_read, -1);
  EXPECT_EQ(p.resume.listing[static_cast<size_t>(first_read)].substr(0, 73),
            Columns({{10, "RESTART DATA READ AT BEGINNING OF TIME STEP    66; NTSTEP =   20"}}));
  EXPECT_NE(FindLine(p.resume.listing,
                     Columns({{10, "RESTART DATA READ AT BEGINNING OF TIME STEP    66; NTSTEP =   66 "
                                   "AND ELAPSED TIME (ETI) =    365.00 DAYS."}})),
            -1);

  // From the restart step on, every time-step summary line is the writing
  // run's, and so is the whole run summary table.
  std::vector<std::string> from_restart;
  for (const std::string& line : StepLines(p.writer.listing)) {
    if (StepNumber(line) >= 66) from_restart.push_back(line);
  }
  const std::vector<std::string> resumed = StepLines(p.resume.listing);
  ASSERT_FALSE(resumed.empty());
  EXPECT_EQ(StepNumber(resumed.front()), 66);
  EXPECT_TRUE(resumed == from_restart) << resumed.size() << " lines against " << from_restart.size();
  const std::vector<std::string> table = RunSummaryTable(p.writer.listing);
  EXPECT_GT(table.size(), 100u);
  EXPECT_TRUE(RunSummaryTable(p.resume.listing) == table);

  // The pair gives the same listings again.
  e2e::TempDir again;
  const RestartPair q = RunRestartPair(again);
  EXPECT_TRUE(q.writer.listing == p.writer.listing);
  EXPECT_TRUE(q.resume.listing == p.resume.listing);
}

}  // namespace
}  // namespace quarling
