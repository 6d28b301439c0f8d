// The in-memory runs used by the fuzz targets: CheckDeck reads a deck through
// its first recurrent-data group without taking a step, RunDeckText is the
// whole run; both write the listing the program writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/deck_check.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

// A deck of three recurrent-data groups with wells of every kind.
std::string Example() {
  return testing::ReadFile(std::string(QUARLING_EXAMPLES) + "/../fuzz/seeds/deck/wells_all_kinds.dat");
}

using testing::SplitLines;

struct InMemoryRun {
  int status;
  std::vector<std::string> listing;
  std::string console;
};

InMemoryRun Check(const std::string& deck_text, bool whole_run = false) {
  std::istringstream deck(deck_text);
  std::ostringstream listing, console;
  const int status = whole_run ? RunDeckText(deck, listing, console) : CheckDeck(deck, listing, console);
  return {status, SplitLines(listing.str()), console.str()};
}

// The deck up to and including the first line holding `text`.
std::string Through(const std::string& deck, const std::string& text) {
  const size_t at = deck.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return deck.substr(0, deck.find('\n', at) + 1);
}

const char* const kBanner = " QUARLING (RELEASE 1.1) SIMULATION TERMINATED ";

TEST(DeckCheck, ReadsTheFirstGroupWithItsWellsAndTakesNoStep) {
  const InMemoryRun r = Check(Example());
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_GE(e2e::FindLine(r.listing, "*   WELL   UPDATE   *"), 0);
  EXPECT_GE(e2e::FindLine(r.listing, "BLOCK   5  5  2 CONTAINS THE"), 0);
  EXPECT_LT(e2e::FindLine(r.listing, "INITIAL FLUID VOLUMES"), 0);
  EXPECT_LT(e2e::FindLine(r.listing, "TIME   STEP   SUMMARY"), 0);
  ASSERT_GE(r.listing.size(), 3u);
  EXPECT_NE(r.listing[r.listing.size() - 3].find(kBanner), std::string::npos);
  EXPECT_NE(r.console.find("Stop - Program terminated."), std::string::npos);
}

TEST(DeckCheck, EndsNormallyAtTheFirstLineOfTheGroupAndNamesTheLineWithinIt) {
  const std::string head = Through(Example(), "RECURRENT DATA");
  EXPECT_EQ(Check(head).status, 0);

  const std::string cut = Through(Example(), "WELL UPDATE: NNEW NCHG");
  const int lines = static_cast<int>(SplitLines(cut).size());
  const InMemoryRun r = Check(cut);
  EXPECT_EQ(r.status, 1);
  const std::string text = "DECK READING ERROR: THE DECK ENDS AFTER LINE " + std::to_string(lines) + ":";
  EXPECT_NE(r.console.find(text), std::string::npos) << r.console;
  EXPECT_GE(e2e::FindLine(r.listing, "-----" + text), 0);
  EXPECT_GE(e2e::FindLine(r.listing, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        1)"), 0);
}

TEST(DeckCheck, FatalInputErrorsEndBeforeTheGroup) {
  std::string deck = Example();
  const std::string record = "2 100 1.7 0.1 0.0 0.05 100.0";
  ASSERT_NE(deck.find(record), std::string::npos);
  deck.replace(deck.find(record), 1, "5");  // KSOL 5: no such solution method
  const InMemoryRun r = Check(deck);
  EXPECT_EQ(r.status, 1);
  EXPECT_GE(e2e::FindLine(r.listing, "IMPROPER SOLUTION METHOD SPECIFIED,KSOL="), 0);
  EXPECT_LT(e2e::FindLine(r.listing, "*   WELL   UPDATE   *"), 0);
}

// Restores the working directory when it goes.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) {
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) saved_ = buf;
    ok_ = ::chdir(dir.c_str()) == 0;
  }
  ~InDirectory() {
    if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << saved_;
  }
  bool Ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

TEST(DeckCheck, ARestartRunStopsBeforeItsFirstGroup) {
  // The group would be read against the state of a restart record; the
  // well update group after it is not read.
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  InDirectory in(dir.Path());
  ASSERT_TRUE(in.Ok());
  dir.Write("RSTIN", "");  // the restart input file exists; it is not read
  const std::string deck =
      "RESTART RUN\nRUN HEAD\n1 -1\n0 10 30 365.0\nRSTIN     RSTOUT\n0\n0.0\nRECURRENT DATA\n"
      "GROUP\n100 1 0\n5 10\n0 0 0 0 0 0\n10.0 10.0 10.0\nWELL UPDATE\n2 0\n";
  const InMemoryRun r = Check(deck);
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_GE(e2e::FindLine(r.listing, "THIS IS A RESTART RUN BEGINNING AT TIME STEP   10"), 0);
  EXPECT_LT(e2e::FindLine(r.listing, "*   WELL   UPDATE   *"), 0);
  EXPECT_LT(e2e::FindLine(r.listing, "DECK READING ERROR"), 0);
}

TEST(DeckCheck, TheWholeRunInMemoryWritesTheListingOfTheProgram) {
  const e2e::RunResult program = e2e::RunDeck(Example());
  const InMemoryRun r = Check(Example(), /*whole_run=*/true);
  EXPECT_EQ(r.status, program.status);
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(e2e::FindLine(r.listing, "TIME   STEP   SUMMARY"), 0);
  EXPECT_EQ(r.listing, program.listing);
}

}  // namespace
}  // namespace quarling
