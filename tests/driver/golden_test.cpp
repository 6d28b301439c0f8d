// Golden listings: every example and every test deck runs through the real
// executable and its listing must equal, byte for byte, the listing kept under
// tests/golden/ (examples/NAME.lst, decks/NAME.lst). A difference names the
// first differing line with its number and both texts.
//
// Every listing prints the capacities of the build, so the golden listings are
// those of the released build; a build with other capacities skips them.
//
// Each deck runs with one, two and seven threads (--threads): the work of a
// step is shared among them in a way that changes no number, so every run
// gives the same listing. Seven threads leave most pieces of a small grid
// uneven, and more than one piece per row of blocks.
//
// With QUARLING_GOLDEN_OUT=DIR in the environment the tests write the
// listings into DIR/examples and DIR/decks instead of comparing; that is how
// scripts/golden.sh (`make golden`) renews tests/golden/, whose diff is then
// reviewed and committed on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/capacities.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

namespace fs = std::filesystem;

// A deck run: its set ("examples" or "decks") and name, without ".dat".
struct GoldenDeck {
  std::string set;
  std::string name;
};

void PrintTo(const GoldenDeck& d, std::ostream* os) { *os << d.set << "/" << d.name << ".dat"; }

// A deck and the number of threads it runs with.
struct GoldenRun {
  GoldenDeck deck;
  int32_t threads;
};

void PrintTo(const GoldenRun& r, std::ostream* os) {
  PrintTo(r.deck, os);
  *os << " with " << r.threads << " thread(s)";
}

constexpr int32_t kThreadCounts[] = {1, 2, 7};

std::string DeckPath(const GoldenDeck& d) {
  return std::string(d.set == "examples" ? QUARLING_EXAMPLES : QUARLING_DECKS) + "/" + d.name +
         ".dat";
}

std::string GoldenPath(const GoldenDeck& d) {
  return std::string(QUARLING_GOLDEN) + "/" + d.set + "/" + d.name + ".lst";
}

// Restart runs resume from the record that another deck writes: they run in
// the directory where that deck has just run.
const std::map<std::string, std::string>& RunsAfter() {
  static const std::map<std::string, std::string> after = {
      {"examples/restart_resume", "restart_write"},
      {"decks/restart_read", "restart_write"},
      {"decks/regress_restart_thruin_zero", "regress_restart_thruin_writer"},
  };
  return after;
}

// Every .dat file of the two deck directories, in name order.
std::vector<GoldenDeck> AllDecks() {
  std::vector<GoldenDeck> decks;
  for (const std::string set : {"examples", "decks"}) {
    const fs::path dir = set == "examples" ? QUARLING_EXAMPLES : QUARLING_DECKS;
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".dat") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) decks.push_back({set, n});
  }
  return decks;
}

// Every deck with every thread count.
std::vector<GoldenRun> AllRuns() {
  std::vector<GoldenRun> runs;
  for (const GoldenDeck& d : AllDecks()) {
    for (const int32_t threads : kThreadCounts) runs.push_back({d, threads});
  }
  return runs;
}

using testing::ReadFile;
using testing::SplitLines;

// Where two listings part: the first differing line, 1-based, with both texts.
std::string FirstDifference(const std::string& golden, const std::string& listing) {
  const std::vector<std::string> a = SplitLines(golden), b = SplitLines(listing);
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  auto text = [](const std::vector<std::string>& lines, size_t k) {
    return k < lines.size() ? "\"" + lines[k] + "\"" : std::string("(end of file)");
  };
  std::ostringstream out;
  if (n == a.size() && n == b.size()) {
    out << "the lines agree; the files differ in their line ends";
  } else {
    out << "first difference at line " << n + 1 << " (golden " << a.size() << " lines, listing "
        << b.size() << " lines)\n  golden:  " << text(a, n) << "\n  listing: " << text(b, n);
  }
  return out.str();
}

// The directory that receives the listings in update mode; empty otherwise.
std::string UpdateDirectory() {
  const char* v = std::getenv("QUARLING_GOLDEN_OUT");
  return v != nullptr ? std::string(v) : std::string();
}

class GoldenListing : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenListing, EqualsTheKeptListing) {
  const GoldenDeck& d = GetParam().deck;
  const std::string threads = std::to_string(GetParam().threads);
  const std::string update = UpdateDirectory();
  if (!update.empty()) {
    ASSERT_TRUE(ReleasedCapacities) << "golden listings are written by the released build only";
    // The listings are written once, by the runs with one thread.
    if (GetParam().threads != 1) return;
  } else {
    QUARLING_REQUIRE_RELEASED_CAPACITIES();
  }
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  const auto after = RunsAfter().find(d.set + "/" + d.name);
  if (after != RunsAfter().end()) {
    const GoldenDeck writer{d.set, after->second};
    const e2e::RunResult w =
        e2e::RunExecutable(dir, {"--threads", threads, DeckPath(writer), "writer.lst"}, "writer.lst");
    ASSERT_EQ(w.status, 0) << "the deck that writes the restart record: " << w.console;
  }
  const e2e::RunResult r =
      e2e::RunExecutable(dir, {"--threads", threads, DeckPath(d), "listing.lst"});
  ASSERT_TRUE(dir.Exists("listing.lst")) << r.console;
  const std::string listing = dir.Read("listing.lst");

  if (!update.empty()) {
    const fs::path path = fs::path(update) / d.set / (d.name + ".lst");
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << listing;
    out.close();
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  ASSERT_TRUE(fs::exists(GoldenPath(d)))
      << GoldenPath(d) << " is missing: run `make golden` and commit the new listing";
  const std::string golden = ReadFile(GoldenPath(d));
  EXPECT_TRUE(listing == golden)
      << d.set << "/" << d.name << ".dat with " << threads
      << " thread(s): the listing differs from " << GoldenPath(d) << "\n"
      << FirstDifference(golden, listing)
      << "\nIf the change is intended, run `make golden` and review `git diff tests/golden`.";
}

INSTANTIATE_TEST_SUITE_P(Decks, GoldenListing, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<GoldenRun>& info) {
                           return info.param.deck.set + "_" + info.param.deck.name + "_threads" +
                                  std::to_string(info.param.threads);
                         });

// No golden listing without its deck, and a restart run only after a deck
// that exists.
TEST(GoldenListings, EveryGoldenListingHasItsDeck) {
  const std::vector<GoldenDeck> decks = AllDecks();
  ASSERT_FALSE(decks.empty());
  for (const std::string set : {"examples", "decks"}) {
    std::error_code ec;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(QUARLING_GOLDEN) / set, ec)) {
      if (e.path().extension() != ".lst") continue;
      const std::string name = e.path().stem().string();
      EXPECT_TRUE(std::any_of(decks.begin(), decks.end(),
                              [&](const GoldenDeck& d) { return d.set == set && d.name == name; }))
          << e.path() << " has no deck: remove it (`make golden` does)";
    }
  }
  for (const auto& [reader, writer] : RunsAfter()) {
    const std::string set = reader.substr(0, reader.find('/'));
    EXPECT_TRUE(fs::exists(DeckPath({set, writer}))) << reader << " runs after " << writer;
  }
}

TEST(GoldenListings, FirstDifferenceNamesTheLineAndBothTexts) {
  EXPECT_EQ(FirstDifference("a\nb\nc\n", "a\nB\nc\n"),
            "first difference at line 2 (golden 3 lines, listing 3 lines)\n"
            "  golden:  \"b\"\n  listing: \"B\"");
  EXPECT_EQ(FirstDifference("a\n", "a\nb\n"),
            "first difference at line 2 (golden 1 lines, listing 2 lines)\n"
            "  golden:  (end of file)\n  listing: \"b\"");
  EXPECT_EQ(FirstDifference("a\n", "a"), "the lines agree; the files differ in their line ends");
}

}  // namespace
}  // namespace quarling
