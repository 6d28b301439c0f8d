// Well update groups: the well table, the well update page and the refusal of
// cards that would place a well outside the table or the grid.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"
#include "support/text.h"
#include "wells/well_input.h"

namespace quarling {
namespace {


std::string Blanks(int n) { return std::string(n, ' '); }
// A field right-aligned in w columns (fixed-column deck cards).
std::string R(const std::string& v, int w) { return Blanks(w - static_cast<int>(v.size())) + v; }

// Location card: name 1-5, N 6-8, I 9-11, J 12-14, top layer 15-17, layers 18-20.
std::string Location(const std::string& name, int n, int i, int j, int top, int layers) {
  return name + R(std::to_string(n), 3) + R(std::to_string(i), 3) + R(std::to_string(j), 3) +
         R(std::to_string(top), 3) + R(std::to_string(layers), 3) + "\n";
}
// Rate card: name 1-5, number 6-8, kind 9-11, oil 12-21, water 22-31, gas 32-41, total 42-51.
std::string Rates(const std::string& name, int number, int kind, const std::string& qo,
                  const std::string& qw, const std::string& qg, const std::string& qt) {
  return name + R(std::to_string(number), 3) + R(std::to_string(kind), 3) + R(qo, 10) +
         R(qw, 10) + R(qg, 10) + R(qt, 10) + "\n";
}
// Back-pressure card: name 1-5, number 6-8, ALIT 9-20, BLIT 21-32.
std::string BackPressure(const std::string& name, int number, const std::string& a,
                         const std::string& b) {
  return name + R(std::to_string(number), 3) + R(a, 12) + R(b, 12) + "\n";
}

struct UpdateRun {
  std::unique_ptr<ReservoirState> state = NewReservoirState();
  std::ostringstream out;
  std::vector<std::string> lines;
  std::string next_line;  // the deck line after the group

  // Every block of the grid holds fluid unless a test says otherwise.
  UpdateRun(int nx, int ny, int nz) {
    state->NX = nx;
    state->NY = ny;
    state->NZ = nz;
    state->PV.Fill(1000.0f);
  }
  void Read(const std::string& group) {
    std::istringstream in(group + "NEXT SECTION\n");
    DeckReader deck(in);
    Listing listing(out);
    ReadWellUpdate(deck, listing, *state);
    lines = testing::SplitLines(out.str());
    next_line = deck.ReadFixedCard();
  }
};

// Table line: sp(2) chars(5) int(5) sp(1) 3xint(3) sp(3) fix(11,2) 4xfix(13,2)
// fix(10,4) 2xexp(10,3).
std::string NodeLine(const std::string& name, const std::string& num, const std::string& ijk,
                     const std::string& qo, const std::string& qw, const std::string& qg,
                     const std::string& qt, const std::string& bhfp, const std::string& pid,
                     const std::string& alit, const std::string& blit) {
  return Blanks(2) + name + R(num, 5) + Blanks(1) + ijk + Blanks(3) + R(qo, 11) + R(qw, 13) +
         R(qg, 13) + R(qt, 13) + R(bhfp, 13) + R(pid, 10) + R(alit, 10) + R(blit, 10);
}

std::string NodeMessage(const std::string& ijk, const std::string& text, int number) {
  return Blanks(14) + "BLOCK " + ijk + " CONTAINS THE " + text + " NUMBER " +
         R(std::to_string(number), 5);
}

TEST(ReadWellUpdate, EmptyGroupConsumesTwoLinesAndPrintsNothing) {
  UpdateRun run(3, 3, 2);
  run.Read("WELLS\n0 0\n");
  EXPECT_TRUE(run.out.str().empty());
  EXPECT_EQ(run.next_line, "NEXT SECTION");
  EXPECT_EQ(run.state->NWELLMAX, 0);
}

// New wells of kinds 1, -4 and 2, then a rate change to kind -1: the whole page.
TEST(ReadWellUpdate, PrintsThePageForNewWellsAndRateChanges) {
  UpdateRun run(5, 5, 3);
  const std::string group =
      "WELL UPDATE\n"
      "3 1\n"
      "NEW WELLS\n" +
      Location("PROD1", 1, 1, 1, 1, 2) + "1.5 2.5\n1000. 1100.\n" +
      Rates("PROD1", 1, 1, "100", "", "", "500.0") +
      Location("GASW ", 4, 3, 2, 2, 0) + "0.75\n500.\n" +
      Rates("GASW ", 4, -4, "", "", "", "") + BackPressure("GASW ", 4, "123", "150000") +
      Location("INJ 3", 3, 2, 5, 1, 3) + "3*2.0\n3000. 3100. 3200.\n" +
      Rates("INJ 3", 3, 2, "", "-250.", "", "") +
      "RATE CHANGES\n" + Rates("GASW ", 4, -1, "20.", "250.", "", "400.");
  run.Read(group);
  EXPECT_EQ(run.next_line, "NEXT SECTION");

  const std::string zero = "0.000E+00";
  const std::vector<std::string> expected = {
      "1",
      Blanks(54) + std::string(21, '*'),
      Blanks(54) + "*   WELL   UPDATE   *",
      Blanks(54) + std::string(21, '*'),
      " ",
      Blanks(19) + "RESERVOIR CONTAINS THE FOLLOWING RATE NODES:",
      " ",
      Blanks(2) + " WELL  NO.     NODE   " + Blanks(3) + "  OIL(STBD)" + Blanks(3) +
          "WATER(RBD)" + Blanks(3) + "GAS(MCFD)" + Blanks(3) + "TOTAL(RBD)" + Blanks(3) +
          "BHFP(PSIA)" + Blanks(6) + "PID" + Blanks(6) + "ALIT" + Blanks(6) + "BLIT",
      NodeLine("PROD1", "1", "  1  1  1", "100.00", "0.00", "0.00", "500.00", "1000.00",
               "1.5000", zero, zero),
      NodeLine("PROD1", "1", "  1  1  2", "100.00", "0.00", "0.00", "500.00", "1100.00",
               "2.5000", zero, zero),
      NodeLine("GASW ", "4", "  3  2  2", "0.00", "0.00", "0.00", "0.00", "500.00", "0.7500",
               "0.123E-02", "0.150E+01"),
      NodeLine("INJ 3", "3", "  2  5  1", "0.00", "-250.00", "0.00", "0.00", "3000.00",
               "2.0000", zero, zero),
      NodeLine("INJ 3", "3", "  2  5  2", "0.00", "-250.00", "0.00", "0.00", "3100.00",
               "2.0000", zero, zero),
      NodeLine("INJ 3", "3", "  2  5  3", "0.00", "-250.00", "0.00", "0.00", "3200.00",
               "2.0000", zero, zero),
      // The rate change keeps the back-pressure coefficients; a kind -1 water
      // field (its maximum oil rate) prints as 0.
      NodeLine("GASW ", "4", "  3  2  2", "20.00", "0.00", "0.00", "400.00", "500.00",
               "0.7500", "0.123E-02", "0.150E+01"),
      " ",
      NodeMessage("  1  1  1", "OIL RATE SPECIFIED PRODUCING WELL", 1),
      NodeMessage("  1  1  1", "OIL RATE SPECIFIED PRODUCING WELL", 1),
      NodeMessage("  1  1  2", "OIL RATE SPECIFIED PRODUCING WELL", 1),
      NodeMessage("  1  1  2", "OIL RATE SPECIFIED PRODUCING WELL", 1),
      // Listed twice (new well, then rate change), reported twice with its last kind.
      NodeMessage("  3  2  2", "EXPLICIT PRESSURE SPECIFIED PRODUCING WELL", 4),
      NodeMessage("  2  5  1", "RATE SPECIFIED WATER INJECTION WELL", 3),
      NodeMessage("  2  5  2", "RATE SPECIFIED WATER INJECTION WELL", 3),
      NodeMessage("  2  5  3", "RATE SPECIFIED WATER INJECTION WELL", 3),
      NodeMessage("  3  2  2", "EXPLICIT PRESSURE SPECIFIED PRODUCING WELL", 4),
  };
  EXPECT_EQ(run.lines, expected);

  const ReservoirState& s = *run.state;
  EXPECT_EQ(s.NWELLMAX, 4);
  EXPECT_EQ(s.FatalErrorCount, 0);
  EXPECT_EQ(s.WELLNUM(2), 0);  // never defined
  EXPECT_EQ(s.NUMLAYERS(4), 1);
  EXPECT_EQ(s.TOPLAYER(4), 2);
  EXPECT_FLOAT_EQ(s.ALIT(4), 0.00123f);
  EXPECT_FLOAT_EQ(s.BLIT(4), 1.5f);
  EXPECT_EQ(s.WELLKIND(4), -1);
  EXPECT_FLOAT_EQ(s.QWSPEC(4), 250.0f);
  EXPECT_FLOAT_EQ(s.QOSPEC(1), 100.0f);
  EXPECT_FLOAT_EQ(s.PID(1, 2), 2.5f);
  EXPECT_FLOAT_EQ(s.BHFP(3, 3), 3200.0f);
  EXPECT_EQ(std::string(s.WELLNAME[2].text), "INJ 3");
}

TEST(ReadWellUpdate, RateChangesAloneReadOneCommentCard) {
  UpdateRun run(3, 3, 2);
  run.Read("W\n1 0\nNEW\n" + Location("A    ", 2, 1, 1, 1, 1) + "1.\n900.\n" +
           Rates("A    ", 2, -11, "", "", "", ""));
  run.out.str("");
  run.Read("W\n0 1\nCHANGES\n" + Rates("A    ", 2, 3, "", "", "-40.", ""));
  EXPECT_EQ(run.next_line, "NEXT SECTION");
  ASSERT_EQ(run.lines.size(), 11u);
  EXPECT_EQ(run.lines[0], "1");
  EXPECT_EQ(run.lines[8], NodeLine("A    ", "2", "  1  1  1", "0.00", "0.00", "-40.00", "0.00",
                                   "900.00", "1.0000", "0.000E+00", "0.000E+00"));
  EXPECT_EQ(run.lines[9], " ");
  EXPECT_EQ(run.lines[10], NodeMessage("  1  1  1", "RATE SPECIFIED GAS INJECTION WELL", 2));
  EXPECT_EQ(run.state->WELLKIND(2), 3);
}

// A new definition replaces PID and BHFP (restoring layers a limit had shut);
// a rate card number of 0 leaves the well inactive and prints no node message.
TEST(ReadWellUpdate, RedefinitionRestoresPidAndNumberZeroLeavesWellInactive) {
  UpdateRun run(3, 3, 2);
  run.state->NWELLMAX = 2;
  run.state->WELLNUM(2) = 2;
  run.state->PID(2, 1) = 0.0f;
  run.Read("W\n1 0\nNEW\n" + Location("B    ", 2, 3, 3, 1, 2) + "0.5 0.6\n800. 800.\n" +
           Rates("B    ", 0, -12, "", "", "", ""));
  const ReservoirState& s = *run.state;
  EXPECT_FLOAT_EQ(s.PID(2, 1), 0.5f);
  EXPECT_EQ(s.WELLNUM(2), 0);
  EXPECT_EQ(s.NWELLMAX, 2);
  ASSERT_EQ(run.lines.size(), 11u);  // heading, titles, two table lines, empty line
  EXPECT_EQ(run.lines.back(), " ");
}

struct BadCardCase {
  const char* label;
  std::string group;
  std::string message;
};

// Every refused card is one fatal message; the well is not stored and the
// deck stays in step.
TEST(ReadWellUpdate, RefusesCardsOutsideTheTableOrTheGrid) {
  const std::string ok_rates = Rates("X    ", 5, 1, "100.", "", "", "");
  const std::string msg = Blanks(5) + "-----";
  const std::vector<BadCardCase> cases = {
      {"well number", "W\n1 0\nN\n" + Location("X    ", 51, 1, 1, 1, 1) + "1.\n1.\n" + ok_rates,
       msg + "WELL NUMBER ERROR, WELL   51"},
      {"column", "W\n1 0\nN\n" + Location("X    ", 5, 0, 1, 1, 1) + "1.\n1.\n" + ok_rates,
       msg + "WELL LOCATION ERROR FOR WELL    5, I, J =    0    1"},
      {"row", "W\n1 0\nN\n" + Location("X    ", 5, 1, 4, 1, 1) + "1.\n1.\n" + ok_rates,
       msg + "WELL LOCATION ERROR FOR WELL    5, I, J =    1    4"},
      {"top layer", "W\n1 0\nN\n" + Location("X    ", 5, 1, 1, 0, 1) + "1.\n1.\n" + ok_rates,
       msg + "WELL LAYER ERROR FOR WELL    5, TOP LAYER =    0, LAYERS =    1"},
      {"layers below the grid",
       "W\n1 0\nN\n" + Location("X    ", 5, 1, 1, 2, 2) + "1. 1.\n1. 1.\n" + ok_rates,
       msg + "WELL LAYER ERROR FOR WELL    5, TOP LAYER =    2, LAYERS =    2"},
      {"negative layers", "W\n1 0\nN\n" + Location("X    ", 5, 1, 1, 1, -1) + "1.\n1.\n" + ok_rates,
       msg + "WELL LAYER ERROR FOR WELL    5, TOP LAYER =    1, LAYERS =   -1"},
      {"too many layers",
       "W\n1 0\nN\n" + Location("X    ", 5, 1, 1, 1, 6) + "6*1.\n6*1.\n" + ok_rates,
       msg + "WELL LAYER ERROR FOR WELL    5, TOP LAYER =    1, LAYERS =    6"},
      {"rate card number",
       "W\n1 0\nN\n" + Location("X    ", 5, 1, 1, 1, 1) + "1.\n1.\n" +
           Rates("X    ", 60, 1, "100.", "", "", ""),
       msg + "WELL NUMBER ERROR ON RATE CARD OF WELL    5, NUMBER =   60"},
      {"back-pressure card number",
       "W\n1 0\nN\n" + Location("X    ", 5, 1, 1, 1, 1) + "1.\n1.\n" +
           Rates("X    ", 5, -4, "", "", "", "") + BackPressure("X    ", -1, "1.", "1."),
       msg + "WELL NUMBER ERROR ON BACK-PRESSURE CARD OF WELL    5, NUMBER =   -1"},
      {"rate change number", "W\n0 1\nC\n" + Rates("X    ", 0, 1, "100.", "", "", ""),
       msg + "WELL NUMBER ERROR ON RATE CHANGE CARD, NUMBER =    0"},
      {"rate change of an undefined well", "W\n0 1\nC\n" + ok_rates,
       msg + "RATE CHANGE FOR A WELL NOT DEFINED, NUMBER =    5"},
      {"negative NNEW", "W\n-1 0\n", msg + "NUMBER OF NEW WELLS ERROR, NNEW =   -1"},
      {"negative NCHG", "W\n0 -2\n", msg + "NUMBER OF WELL RATE CHANGES ERROR, NCHG =   -2"},
  };
  for (const BadCardCase& c : cases) {
    SCOPED_TRACE(c.label);
    UpdateRun run(3, 3, 2);
    run.Read(c.group);
    EXPECT_EQ(run.state->FatalErrorCount, 1);
    EXPECT_EQ(run.next_line, "NEXT SECTION");
    EXPECT_EQ(run.state->NWELLMAX, 0);
    EXPECT_EQ(run.state->WELLNUM(5), 0);
    EXPECT_EQ(run.state->WELLI(5), 0);
    bool found = false;
    for (size_t n = 1; n < run.lines.size(); ++n) {
      if (run.lines[n] == c.message) {
        found = true;
        EXPECT_EQ(run.lines[n - 1], " ");
      }
    }
    EXPECT_TRUE(found) << run.out.str();
  }
}

// A refused definition does not stop the group: the next definition is stored.
TEST(ReadWellUpdate, ContinuesAfterARefusedDefinition) {
  UpdateRun run(3, 3, 2);
  run.Read("W\n2 0\nN\n" + Location("X    ", 7, 9, 1, 1, 1) + "1.\n1.\n" +
           Rates("X    ", 7, -4, "", "", "", "") + BackPressure("X    ", 7, "1.", "1.") +
           Location("Y    ", 6, 2, 2, 2, 1) + "1.\n1.\n" + Rates("Y    ", 6, 2, "", "-9.", "", ""));
  EXPECT_EQ(run.state->FatalErrorCount, 1);
  EXPECT_EQ(run.next_line, "NEXT SECTION");
  EXPECT_EQ(run.state->NWELLMAX, 6);
  EXPECT_EQ(run.state->WELLNUM(6), 6);
  EXPECT_EQ(run.state->WELLNUM(7), 0);
  EXPECT_EQ(run.lines.back(), NodeMessage("  2  2  2", "RATE SPECIFIED WATER INJECTION WELL", 6));
}

// A completed layer in a block without pore volume never flows: a warning
// after the node messages names the well, its number and the layer; a rate
// change of the well does not repeat it.
TEST(ReadWellUpdate, LayerInABlockWithoutPoreVolumeIsAWarning) {
  UpdateRun run(3, 3, 2);
  run.state->PV(2, 3, 2) = 0.0f;
  run.Read("W\n2 1\nN\n" + Location("DEAD ", 4, 2, 3, 1, 2) + "1. 1.\n500. 500.\n" +
           Rates("DEAD ", 4, 1, "100.", "", "", "") + Location("LIVE ", 5, 1, 1, 1, 2) +
           "1. 1.\n500. 500.\n" + Rates("LIVE ", 5, 1, "100.", "", "", "") + "C\n" +
           Rates("DEAD ", 4, 1, "50.", "", "", ""));
  const ReservoirState& s = *run.state;
  EXPECT_EQ(s.FatalErrorCount, 0);
  EXPECT_EQ(s.WarningCount, 1);
  EXPECT_EQ(s.WELLNUM(4), 4);  // the well is stored as read
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[run.lines.size() - 2], " ");
  EXPECT_EQ(run.lines.back(),
            "     -----WELL DEAD  (NUMBER   4) LAYER  2 IS IN A BLOCK WITHOUT PORE VOLUME, IJK =    2"
            "    3    2: IT WILL NOT FLOW");
  EXPECT_EQ(run.next_line, "NEXT SECTION");
}

}  // namespace
}  // namespace quarling
