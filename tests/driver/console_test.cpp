// The console dialogue and the exit statuses: names typed, taken from the
// command line on a blank answer or at the end of console input, missing
// decks and listings that already exist.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/run.h"
#include "support/e2e.h"

namespace quarling {
namespace {

const char* const kDeckPrompt = " ENTER INPUT DATA FILE NAME ... \n";
const char* const kListingPrompt = "\n ENTER OUTPUT DATA FILE NAME ... \n";
const char* const kStop = "Stop - Program terminated.\n";

// A deck that ends with a deck reading error right after the run head: the
// dialogue is done and the listing written by then.
const char* const kShortDeck = "TITLE\nCOMMENT\n-1 -1\n";

struct InProcessRun {
  int status = -1;
  std::string console;
};

InProcessRun RunInProcess(const std::vector<std::string>& args, const std::string& typed) {
  std::vector<std::string> text = {"quarling"};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::istringstream in(typed);
  std::ostringstream out;
  InProcessRun r;
  r.status = RunProgram(static_cast<int>(text.size()), argv.data(), in, out);
  r.console = out.str();
  return r;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(FileNames, TakenWholeWithTrailingBlanksRemoved) {
  EXPECT_EQ(TrimFileName("deck.dat   "), "deck.dat");
  EXPECT_EQ(TrimFileName("a-name-longer-than-ten.dat"), "a-name-longer-than-ten.dat");
  EXPECT_EQ(TrimFileName(" lead blank\t \r"), " lead blank");
  EXPECT_EQ(TrimFileName("   "), "");
}

TEST(ConsoleDialogue, TypedNamesOpenTheDeckAndCreateTheListing) {
  e2e::TempDir dir;
  dir.Write("deck.dat", kShortDeck);
  const std::string listing = dir.File("a-listing-name-longer-than-ten.lst");
  const InProcessRun r = RunInProcess({}, dir.File("deck.dat") + "  \n" + listing + "   \n");
  EXPECT_EQ(r.console.rfind(std::string(kDeckPrompt) + kListingPrompt, 0), 0u) << r.console;
  EXPECT_TRUE(EndsWith(r.console, kStop)) << r.console;
  // The name is not cut to ten characters, and its trailing blanks are not part of it.
  EXPECT_TRUE(dir.Exists("a-listing-name-longer-than-ten.lst"));
  EXPECT_NE(e2e::ReadLines(listing).size(), 0u);
}

TEST(ConsoleDialogue, BlankAnswersAndEndOfInputTakeTheArgumentsInOrder) {
  struct Case {
    const char* typed;
    bool deck_from_argument, listing_from_argument;
  };
  const Case cases[] = {
      {"\n\n", true, true},  // two blank answers
      {"", true, true},      // end of console input at once
      {"   \n", true, true},  // blanks only
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.Write("deck.dat", kShortDeck);
    const InProcessRun r = RunInProcess({dir.File("deck.dat"), dir.File("out.lst")}, c.typed);
    EXPECT_TRUE(dir.Exists("out.lst")) << "typed: '" << c.typed << "'";
    EXPECT_EQ(r.console.find("missing"), std::string::npos) << r.console;
    EXPECT_TRUE(EndsWith(r.console, kStop));
  }
}

TEST(ConsoleDialogue, ATypedDeckNameLeavesTheFirstArgumentForTheListing) {
  e2e::TempDir dir;
  dir.Write("deck.dat", kShortDeck);
  RunInProcess({dir.File("first.lst"), dir.File("second.lst")}, dir.File("deck.dat") + "\n");
  EXPECT_TRUE(dir.Exists("first.lst"));
  EXPECT_FALSE(dir.Exists("second.lst"));
}

TEST(ConsoleDialogue, BlankAnswerWithoutArgumentsAsksAgain) {
  e2e::TempDir dir;
  dir.Write("deck.dat", kShortDeck);
  const InProcessRun r = RunInProcess({}, "\n" + dir.File("deck.dat") + "\n\n" + dir.File("out.lst") + "\n");
  const std::string again20 = "File name missing or blank - please enter file name\nUNIT 20?\n";
  const std::string again21 = "File name missing or blank - please enter file name\nUNIT 21?\n";
  EXPECT_EQ(r.console.rfind(std::string(kDeckPrompt) + again20 + kListingPrompt + again21, 0), 0u)
      << r.console;
  EXPECT_TRUE(dir.Exists("out.lst"));
}

TEST(ConsoleDialogue, EndOfInputWithNoArgumentLeftStopsWithStatus1) {
  e2e::TempDir dir;
  dir.Write("deck.dat", kShortDeck);
  // No name at all.
  InProcessRun r = RunInProcess({}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("UNIT 20"), std::string::npos) << r.console;
  EXPECT_TRUE(EndsWith(r.console, kStop));
  // The deck from the only argument, then nothing for the listing.
  r = RunInProcess({dir.File("deck.dat")}, "\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("UNIT 21"), std::string::npos) << r.console;
  EXPECT_TRUE(EndsWith(r.console, kStop));
}

TEST(ConsoleDialogue, MissingDeckReportsTheReasonAndCreatesNoListing) {
  e2e::TempDir dir;
  const InProcessRun r = RunInProcess({dir.File("absent.dat"), dir.File("out.lst")}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("absent.dat"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("No such file or directory"), std::string::npos) << r.console;
  // The run ends before the listing name is asked for.
  EXPECT_EQ(r.console.find("ENTER OUTPUT DATA FILE NAME"), std::string::npos);
  EXPECT_TRUE(EndsWith(r.console, kStop));
  EXPECT_FALSE(dir.Exists("out.lst"));
}

TEST(ConsoleDialogue, DirectoryAsDeckIsRefused) {
  e2e::TempDir dir;
  const InProcessRun r = RunInProcess({dir.Path(), dir.File("out.lst")}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("Is a directory"), std::string::npos) << r.console;
  EXPECT_FALSE(dir.Exists("out.lst"));
}

TEST(ConsoleDialogue, ExistingListingIsLeftUntouched) {
  e2e::TempDir dir;
  dir.Write("deck.dat", kShortDeck);
  dir.Write("out.lst", "EARLIER LISTING\n");
  const InProcessRun r = RunInProcess({dir.File("deck.dat"), dir.File("out.lst")}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("already exists"), std::string::npos) << r.console;
  EXPECT_TRUE(EndsWith(r.console, kStop));
  EXPECT_EQ(dir.Read("out.lst"), "EARLIER LISTING\n");
}

// The real process: exit statuses as the shell sees them.
TEST(ExitStatus, RealProcess) {
  e2e::TempDir dir;
  // Missing deck.
  e2e::RunResult r = e2e::RunExecutable(dir, {"absent.dat", "out.lst"}, "out.lst");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.listing_exists);
  EXPECT_TRUE(EndsWith(r.console, kStop)) << r.console;
  // Deck reading error.
  r = e2e::RunDeckIn(dir, kShortDeck);
  EXPECT_EQ(r.status, 1);
  ASSERT_TRUE(r.listing_exists);
  // The listing of that run now exists: a second run refuses to overwrite it.
  const std::string before = dir.Read("listing.lst");
  r = e2e::RunDeckIn(dir, kShortDeck);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("already exists"), std::string::npos);
  EXPECT_EQ(dir.Read("listing.lst"), before);
}

TEST(ExitStatus, RestartFileThatCannotBeOpenedEndsTheRunWithStatus1) {
  e2e::TempDir dir;
  std::filesystem::create_directory(dir.File("ROUT"));
  const e2e::RunResult r =
      e2e::RunDeckIn(dir, "TITLE\nCOMMENT\n0 -1\n1 0 10 10.0\nRIN       ROUT\n1\n1.0\n");
  EXPECT_EQ(r.status, 1);
  const std::string line = e2e::LineContaining(r.listing, "CANNOT OPEN OUTPUT RESTART FILE 'ROUT'");
  EXPECT_EQ(line, "     -----CANNOT OPEN OUTPUT RESTART FILE 'ROUT': Not a regular file (a directory)");
  EXPECT_NE(r.console.find("ROUT"), std::string::npos);
  // Not an input error: no fatal-error line, but the termination banner.
  EXPECT_EQ(e2e::FindLine(r.listing, "FATAL INPUT ERRORS"), -1);
  EXPECT_NE(e2e::FindLine(r.listing, "SIMULATION TERMINATED"), -1);
  // The schedule after the names is not read.
  EXPECT_EQ(e2e::FindLine(r.listing, "RESTART TIME STEPS:"), -1);
}

TEST(RestartFiles, OpeningNeverTruncates) {
  e2e::TempDir dir;
  dir.Write("ROUT", "EARLIER RECORDS");
  const e2e::RunResult r =
      e2e::RunDeckIn(dir, "TITLE\nCOMMENT\n0 -1\n1 0 10 10.0\nRIN       ROUT\n1\n1.0\n");
  EXPECT_EQ(dir.Read("ROUT"), "EARLIER RECORDS");
  // A run that only writes records never opens (or creates) its input file.
  EXPECT_FALSE(dir.Exists("RIN"));
}

}  // namespace
}  // namespace quarling
