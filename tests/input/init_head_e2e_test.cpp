// End-to-end: a complete head of a deck through initial conditions, run
// control and a Carter-Tracy aquifer, run by the real executable.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using e2e::Columns;
using e2e::FindLine;

// Three tests take one valid deck, run it unchanged or with whole lines swapped by WithLine, and
// compare the exit status and listing that RunDeck returns. Layout checks find an anchor line with
// FindLine and then read at fixed offsets from it, so a listing line added in between shifts the
// later ones. The swaps match deck lines exactly, so this constant must stay identical to the
// deck's debug line, trailing words included.
const char* const kDebugLine = "0 0 0 0     LSOR SOLN COMP DENSAT";

std::string HeadDeck() { return testing::ReadDeck("init_head_ct_aquifer.dat"); }

// The deck with one exact line replaced.
std::string WithLine(std::string deck, const std::string& from, const std::string& to) {
  // The newlines on both sides force a whole-line match, so replacing "8" cannot hit the 8 inside
  // a longer record. A first line, or a last one without a newline, is not found.
  const size_t at = deck.find("\n" + from + "\n");
  EXPECT_NE(at, std::string::npos) << from;
  // The match begins at the leading newline, so at + 1 keeps that newline and from.size() leaves
  // the closing one in place.
  if (at != std::string::npos) deck.replace(at + 1, from.size(), to);
  return deck;
}

TEST(InitHeadEndToEnd, ValidHeadReadsToTheEnd) {
  const std::string deck = HeadDeck();
  ASSERT_FALSE(deck.empty());
  const e2e::RunResult r = e2e::RunDeck(deck);
  EXPECT_EQ(r.status, 0) << r.console;
  const auto& L = r.listing;
  EXPECT_EQ(FindLine(L, "FATAL INPUT ERRORS"), -1);
  EXPECT_EQ(FindLine(L, "WARNINGS HAVE BEEN NOTED"), -1);

  const int rc = FindLine(L, "RUN CONTROL PARAMETERS:");
  // Index 0 is refused as well as -1, because the page control line is read at rc - 1.
  ASSERT_GT(rc, 0);
  EXPECT_EQ(L[rc - 1], "1");  // run control starts a page
  EXPECT_EQ(L[rc], Columns({{15, "RUN CONTROL PARAMETERS:"}}));
  EXPECT_EQ(L[rc + 1], Columns({{20, "MAXIMUM NUMBER OF TIME-STEPS =   10"}}));
  EXPECT_EQ(L[rc + 4], Columns({{20, "MAXIMUM SIMULATION TIME =   3650.000"}}));
  EXPECT_EQ(L[rc + 11], Columns({{15, "ROCK REGION SPECIFIED GOR MAXIMA:"}}));
  EXPECT_EQ(L[rc + 12], Columns({{20, "ROCK REGION   1 GOR MAX (SCF/STB) =    5000."}}));
  EXPECT_EQ(L[rc + 15], Columns({{15, "SOLUTION METHOD IS BAND."}}));

  const int aq = FindLine(L, "CARTER-TRACY AQUIFER PARAMETERS FOR REGION");
  ASSERT_GT(aq, 0);
  EXPECT_EQ(L[aq], Columns({{15, "CARTER-TRACY AQUIFER PARAMETERS FOR REGION  1:"}}));
  EXPECT_EQ(L[aq + 1], Columns({{20, "RE/RW"}, {65, "  6.0"}}));
  EXPECT_EQ(L[aq + 9], Columns({{20, "EXTERNAL RES RADIUS (FT)"}, {60, " 7956.0000"}}));
  EXPECT_EQ(L[aq + 15], Columns({{20, "   3   3   1   1   1   2 0.100E-01 0.196E+05"}}));
  EXPECT_EQ(L[aq + 16], " ");
  // The deck's 3650 maximum time gives a dimensionless time of 36.5, above the limit of 30; the
  // status and warning checks above show that this notice counts as neither error nor warning.
  EXPECT_EQ(L[aq + 17], Columns({{15, "MAX DIMENSIONLESS TIME 0.3650E+02 EXCEEDS CORRELATION MAX "
                                      "DIM TIME   30.0 FOR AQUI OPTION   8"}}));
}

TEST(InitHeadEndToEnd, WarningsOfRunControlAreTotalled) {
  // The second and fourth flags switch on two notices, which make up the total of 2.
  const e2e::RunResult r = e2e::RunDeck(WithLine(HeadDeck(), kDebugLine, "0 1 0 1"));
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(FindLine(r.listing, "-----SOLN METHOD DEBUG OUTPUT ON"), -1);
  EXPECT_NE(FindLine(r.listing, "-----DEN AND SAT DEBUG OUTPUT ON"), -1);
  EXPECT_NE(FindLine(r.listing, "     -----A TOTAL OF    2 WARNINGS HAVE BEEN NOTED-----"), -1);
}

TEST(InitHeadEndToEnd, ErrorsOfAllThreeSectionsEndTheRun) {
  std::string deck = HeadDeck();
  deck = WithLine(deck, "0.75 0.25 0.", "0.85 0.2 0.");  // six oil-zone blocks sum to 1.05
  deck = WithLine(deck, "1 100 1.5 0.01 0.5 0.05 100.", "5 100 1.5 0.01 0.5 0.05 100.");
  deck = WithLine(deck, kDebugLine, "1 0 0 0");  // a warning, not totalled after fatal errors
  deck = WithLine(deck, "8", "14");
  const e2e::RunResult r = e2e::RunDeck(deck);
  EXPECT_EQ(r.status, 1) << r.console;
  const auto& L = r.listing;
  int sums = 0;
  // Searching again from n + 1 steps past the line just found; from n the loop would not end.
  for (int n = FindLine(L, "INIT SAT SUM ERROR"); n >= 0; n = FindLine(L, "INIT SAT SUM ERROR", n + 1)) {
    ++sums;
    EXPECT_EQ(L[n - 2], "      SO=  0.850000 SW=  0.200000 SG=  0.000000");
  }
  EXPECT_EQ(sums, 6);
  EXPECT_EQ(e2e::LineContaining(L, "INIT SAT SUM ERROR"),
            "     -----INIT SAT SUM ERROR AT GRID BLOCK IJK =     1    1    1 SUMSAT =    1.05000");
  EXPECT_NE(FindLine(L, " IMPROPER SOLUTION METHOD SPECIFIED,KSOL= 5"), -1);
  EXPECT_NE(FindLine(L, "-----AQUIFER MODEL ERROR, AQMODEL =   14"), -1);
  EXPECT_EQ(FindLine(L, "WARNINGS HAVE BEEN NOTED"), -1);
  // Six saturation sums, one solution method and one aquifer model make 8, so errors accumulate
  // across the sections before the run stops.
  EXPECT_NE(FindLine(L, "     -----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        8). RUN TERMINATED.-----"),
            -1);
}

}  // namespace
}  // namespace quarling
