// The command line of the real executable: -h and --help, --force and the
// files it never replaces, and the console advice after a capacity message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/capacities.h"
#include "support/deck_builder.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using e2e::BuildDeck;
using e2e::DeckSpec;
using e2e::Group;

std::string SmallDeck() {
  DeckSpec d;
  d.recurrent = Group(2, 0, 1, 10.0f, 1.0f, 10.0f);
  return BuildDeck(d);
}

TEST(CommandLine, HelpInBothSpellingsGivesTheUsage) {
  for (const char* option : {"-h", "--help"}) {
    SCOPED_TRACE(option);
    e2e::TempDir dir;
    const e2e::RunResult r = e2e::RunExecutable(dir, {option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console.rfind("Usage: quarling [--force] [--quiet]", 0), 0u) << r.console;
    EXPECT_NE(r.console.find("--check DECK"), std::string::npos);
  }
}

TEST(CommandLine, AnExistingListingIsReplacedOnlyWithForce) {
  e2e::TempDir dir;
  dir.Write("deck.dat", SmallDeck());
  dir.Write("out.lst", "an earlier listing\n");
  const e2e::RunResult refused = e2e::RunExecutable(dir, {"deck.dat", "out.lst"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.console.find("already exists: the listing is always a new file, so give a"
                                 " name not in use, or add --force to replace it"),
            std::string::npos)
      << refused.console;
  EXPECT_EQ(dir.Read("out.lst"), "an earlier listing\n");

  const e2e::RunResult forced = e2e::RunExecutable(dir, {"--force", "deck.dat", "out.lst"}, "out.lst");
  EXPECT_EQ(forced.status, 0) << forced.console;
  ASSERT_TRUE(forced.listing_exists);
  EXPECT_NE(e2e::FindLine(forced.listing, "SIMULATION TERMINATED"), -1);
  // Only the deck and the listing are left: the new listing took the name.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(CommandLine, ForceNeverReplacesTheDeckAResultsFileOrARestartFile) {
  e2e::TempDir dir;
  dir.Write("deck.dat", SmallDeck());
  const e2e::RunResult deck = e2e::RunExecutable(dir, {"--force", "deck.dat", "deck.dat"});
  EXPECT_EQ(deck.status, 1);
  EXPECT_NE(deck.console.find("'deck.dat' is the input data file: --force replaces only an"
                              " earlier listing"),
            std::string::npos)
      << deck.console;
  EXPECT_EQ(dir.Read("deck.dat"), SmallDeck());

  std::filesystem::create_directory(dir.File("res"));
  dir.Write("res/history.csv", "kept\n");
  const e2e::RunResult results =
      e2e::RunExecutable(dir, {"--force", "--results", "res", "deck.dat", "res/history.csv"});
  EXPECT_EQ(results.status, 1);
  EXPECT_NE(results.console.find("is a results file of the run"), std::string::npos)
      << results.console;
  EXPECT_EQ(dir.Read("res/history.csv"), "kept\n");

  // A deck that names the listing as its restart file: the run refuses the
  // restart file and the listing does not take its name.
  std::string restart_deck = SmallDeck();
  const std::string head = "-1 -1\n";
  restart_deck.replace(restart_deck.find(head), head.size(),
                       "0 -1\n0 0 10 3650.\nRST.BIN   RST.BIN\n0\n0.\n");
  dir.Write("restart.dat", restart_deck);
  dir.Write("RST.BIN", "records\n");
  const e2e::RunResult restart = e2e::RunExecutable(dir, {"--force", "restart.dat", "RST.BIN"});
  EXPECT_EQ(restart.status, 1);
  EXPECT_NE(restart.console.find("is a restart file of the run: --force does not replace it"),
            std::string::npos)
      << restart.console;
  EXPECT_EQ(dir.Read("RST.BIN"), "records\n");
}

TEST(CommandLine, ACapacityMessageTellsHowToBuildLargerCapacities) {
  // Its decks go past the released capacities (a grid or a step count).
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  DeckSpec d;
  d.nx = 14;
  d.recurrent = Group(2, 0, 1, 10.0f, 1.0f, 10.0f);
  const e2e::RunResult r = e2e::RunDeck(BuildDeck(d));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("The deck needs larger capacities than this build holds (NX 14 above "
                           "13)"),
            std::string::npos)
      << r.console;
  EXPECT_NE(r.console.find("cmake -S . -B build-large -DQUARLING_MAX_NX=100"), std::string::npos);
  // A deck within the capacities gets no such advice.
  EXPECT_EQ(e2e::RunDeck(SmallDeck()).console.find("larger capacities"), std::string::npos);
}

}  // namespace
}  // namespace quarling
