#include "deck/deck_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "deck/messages.h"
#include "state/state.h"

namespace quarling {
namespace {

DeckError ErrorOf(const std::string& text, void (*read)(DeckReader&)) {
  std::istringstream in(text);
  DeckReader deck(in);
  try {
    read(deck);
  } catch (const DeckError& e) {
    return e;
  }
  ADD_FAILURE() << "no reading error for: " << text;
  return {};
}

TEST(DeckReader, FreeFormatRules) {
  std::istringstream in(
      "3*100.0 50.0\n"
      "1, 2 ,3\t4\n"
      "5 6\n"
      "7 remarks to the right 99\n"
      "8 /  9\n"
      "1.5E-5 -2e3 +7 .5 5.\n"
      "next\n");
  DeckReader deck(in);
  float a[4];
  deck.ReadRecordArray(a, 4);
  EXPECT_EQ(a[0], 100.0f);
  EXPECT_EQ(a[2], 100.0f);
  EXPECT_EQ(a[3], 50.0f);
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0, i5 = 0, i6 = 0;
  deck.ReadRecord(i1, i2, i3, i4, i5, i6);  // a record over two lines
  EXPECT_EQ(i1 + i2 + i3 + i4 + i5 + i6, 21);
  int32_t seven = 0;
  deck.ReadRecord(seven);  // text after the last value is skipped
  EXPECT_EQ(seven, 7);
  int32_t eight = 0, kept = -4;
  deck.ReadRecord(eight, kept);  // a slash ends the record; kept keeps its value
  EXPECT_EQ(eight, 8);
  EXPECT_EQ(kept, -4);
  float r[5];
  deck.ReadRecordArray(r, 5);
  EXPECT_EQ(r[0], 1.5e-5f);
  EXPECT_EQ(r[1], -2000.0f);
  EXPECT_EQ(r[2], 7.0f);
  EXPECT_EQ(r[3], 0.5f);
  EXPECT_EQ(r[4], 5.0f);
  EXPECT_EQ(deck.LineNumber(), 6);
  EXPECT_TRUE(deck.SkipCommentCardOrEnd());
  EXPECT_FALSE(deck.SkipCommentCardOrEnd());
}

// A record longer than the array: every value is read, the first ones kept.
TEST(DeckReader, RecordLongerThanTheArrayKeepsItsFirstValues) {
  std::istringstream in(
      "1 2 3 2*4\n"
      "6 7   remark\n"
      "2000000000*1.5 8 remark\n"
      "2 3*9 10\n"
      "next\n");
  DeckReader deck(in);
  float a[3] = {-1.0f, -1.0f, -1.0f};
  deck.ReadRecordArray(a, 7, 2);  // over two lines, the repeat crossing nothing kept
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(a[1], 2.0f);
  EXPECT_EQ(a[2], -1.0f);
  EXPECT_EQ(deck.LineNumber(), 2);
  float big[2] = {};
  deck.ReadRecordArray(big, 2000000001, 2);  // a huge repeat is passed over at once
  EXPECT_EQ(big[0], 1.5f);
  EXPECT_EQ(big[1], 1.5f);
  EXPECT_EQ(deck.LineNumber(), 3);
  int32_t n[3] = {};
  deck.ReadRecordArray(n, 5, 3);  // a repeat that crosses the last kept value
  EXPECT_EQ(n[0], 2);
  EXPECT_EQ(n[1], 9);
  EXPECT_EQ(n[2], 9);
  EXPECT_EQ(deck.ReadFixedCard(), "next");

  // Values that are not kept must still be numbers.
  const DeckError e = ErrorOf("1 2 X\n", [](DeckReader& d) {
    float v[1];
    d.ReadRecordArray(v, 3, 1);
  });
  EXPECT_EQ(e.line, 1);
  EXPECT_EQ(e.found, "X");
}

TEST(DeckReader, ReadingErrorsNameTheLineAndTheText) {
  struct Case {
    const char* deck;
    int32_t line;
    const char* found;
    bool at_end;
  };
  auto read3 = [](DeckReader& d) {
    d.SkipCommentCard();
    int32_t a, b, c;
    d.ReadRecord(a, b, c);
  };
  const Case cases[] = {
      {"c\n1 2 ABC\n", 2, "ABC", false},
      {"c\n1 2.5 3\n", 2, "2.5", false},    // integer item holding a decimal point
      {"c\n0*4 1 2\n", 2, "0*4", false},    // repeat count below 1
      {"c\n1,,2 3\n", 2, ",", false},       // empty value
      {"c\n1 2\n", 2, "", true},            // end of the deck inside a record
      {"", 0, "", true},                    // end of the deck at a comment card
      {"c\n99999999999 1 2\n", 2, "99999999999", false},
  };
  for (const auto& c : cases) {
    DeckError e = ErrorOf(c.deck, read3);
    EXPECT_EQ(e.line, c.line) << c.deck;
    EXPECT_EQ(e.found, c.found) << c.deck;
    EXPECT_EQ(e.at_end, c.at_end) << c.deck;
  }
  DeckError huge = ErrorOf("1E50\n", [](DeckReader& d) {
    float v;
    d.ReadRecord(v);
  });
  EXPECT_EQ(huge.found, "1E50");
}

TEST(DeckReader, MessageTextNamesLineAndText) {
  auto state = NewReservoirState();
  std::ostringstream out;
  Listing L(out);
  ReportDeckError(*state, L, DeckError{12, "TEXT WHERE A NUMBER BELONGS", "ABC", false, "", -1, -1, "", ""});
  EXPECT_EQ(out.str(), " \n     -----DECK READING ERROR AT LINE 12: TEXT WHERE A NUMBER BELONGS: \"ABC\"\n");
  EXPECT_EQ(state->FatalErrorCount, 1);
}

TEST(DeckReader, TitleCardIsCutAndPadded) {
  std::istringstream in(std::string(90, 'T') + "\nshort\n");
  DeckReader deck(in);
  EXPECT_EQ(deck.ReadTitleCard(), std::string(80, 'T'));
  std::istringstream in2("short\r\n");
  DeckReader deck2(in2);
  EXPECT_EQ(deck2.ReadTitleCard(), "short" + std::string(75, ' '));
}

// A UTF-8 byte-order mark is skipped before the first line only; elsewhere
// it is text, and a message shows its bytes (like any byte that is not a
// printable ASCII character) as '?'.
TEST(DeckReader, AByteOrderMarkBeforeTheTitleIsSkipped) {
  std::istringstream in("\xEF\xBB\xBFTITLE\n\xEF\xBB\xBF" "5\n");
  DeckReader deck(in);
  EXPECT_EQ(deck.ReadTitleCard(), "TITLE" + std::string(75, ' '));
  int32_t v = 0;
  try {
    deck.ReadRecord(v);
    ADD_FAILURE() << "no reading error";
  } catch (const DeckError& e) {
    EXPECT_EQ(DeckErrorText(e), "DECK READING ERROR AT LINE 2: TEXT WHERE AN INTEGER BELONGS: \"???5\"");
  }
}

TEST(DeckReader, MessagesShowNonPrintableBytesAsQuestionMarksAndLinesBeyond32Bits) {
  // An escape sequence, DEL, a tab and a two-byte UTF-8 character.
  EXPECT_EQ(PrintableText("A\x1b[2J\x7f\t\xc3\xa9 ~"), "A?[2J???? ~");
  const DeckError error{3000000000LL, "TEXT WHERE A NUMBER BELONGS", "\x1b]0;X\x07", false, "", -1, -1, "", ""};
  EXPECT_EQ(DeckErrorText(error),
            "DECK READING ERROR AT LINE 3000000000: TEXT WHERE A NUMBER BELONGS: \"?]0;X?\"");
}

TEST(FixedColumns, Fields) {
  std::istringstream in("x\n");
  DeckReader deck(in);
  const std::string card = "WELL A    " "  12" "   1 5" "     1234567" "  12.5      " "  -1 2";
  EXPECT_EQ(FixedText(card, 1, 10), "WELL A    ");
  EXPECT_EQ(FixedInt(deck, card, 11, 14), 12);
  EXPECT_EQ(FixedInt(deck, card, 15, 20), 15);  // blanks inside a field are ignored
  EXPECT_FLOAT_EQ(FixedReal(deck, card, 21, 32, 5), 12.34567f);  // implied decimals
  EXPECT_FLOAT_EQ(FixedReal(deck, card, 33, 44, 5), 12.5f);      // a point overrides them
  EXPECT_EQ(FixedInt(deck, card, 45, 50), -12);
  EXPECT_EQ(FixedInt(deck, card, 60, 65), 0);  // past the end: blank, reads 0
  EXPECT_EQ(FixedReal(deck, card, 60, 71, 5), 0.0f);
  EXPECT_FLOAT_EQ(FixedReal(deck, "      -5", 1, 8, 5), -0.00005f);
  EXPECT_THROW(FixedInt(deck, "  1A", 1, 4), DeckError);
}

}  // namespace
}  // namespace quarling

namespace quarling {
namespace {

// The text of the reading error that read(deck) raises on text.
template <typename Read>
std::string ErrorTextOf(const std::string& text, Read read) {
  std::istringstream in(text);
  DeckReader deck(in);
  try {
    read(deck);
  } catch (const DeckError& e) {
    return DeckErrorText(e);
  }
  return "no reading error";
}

// The names of the records being read, with their numbers, nested names
// joined outer to inner, and the count of values a broken record had.
TEST(DeckRecordNames, ReadingErrorsNameTheRecordAndHowFarItCame) {
  float row[7] = {};
  const char* kRow = "ROCK TABLE OF REGION %, ROW %: SAT KROW KRW KRG KROG PCOW PCGO";
  struct Case {
    const char* deck;
    int rows;  // table rows read with the row name; the error comes in the last
    const char* text;
  };
  const Case cases[] = {
      // A comment card read as a row: the first value of the record is text.
      {"-.1 0 0 0 1 0 0\nKR3P SWR\n", 2,
       "DECK READING ERROR AT LINE 2: TEXT WHERE A NUMBER BELONGS: \"KR3P\" (ROCK TABLE OF "
       "REGION 1, ROW 2: SAT KROW KRW KRG KROG PCOW PCGO)"},
      // A row that ends early, so the next line's text is read on.
      {"-.1 0 0\nKR3P SWR\n", 1,
       "DECK READING ERROR AT LINE 2: TEXT WHERE A NUMBER BELONGS: \"KR3P\" (ROCK TABLE OF "
       "REGION 1, ROW 1: SAT KROW KRW KRG KROG PCOW PCGO; 3 OF 7 VALUES READ)"},
      {"-.1 2*0\n", 1,
       "DECK READING ERROR: THE DECK ENDS AFTER LINE 1: THE RECORD IS NOT COMPLETE (ROCK TABLE "
       "OF REGION 1, ROW 1: SAT KROW KRW KRG KROG PCOW PCGO; 3 OF 7 VALUES READ)"},
      {"1 0*2\n", 1,
       "DECK READING ERROR AT LINE 1: REPEAT COUNT BELOW 1: \"0*2\" (ROCK TABLE OF REGION 1, "
       "ROW 1: SAT KROW KRW KRG KROG PCOW PCGO; 1 OF 7 VALUES READ)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorTextOf(c.deck,
                          [&](DeckReader& d) {
                            DeckRecordName table(d, "RELATIVE PERMEABILITY");
                            for (int n = 1; n <= c.rows; ++n) {
                              DeckRecordName what(d, kRow, 1, n);
                              d.ReadRecordArray(row, 7);
                            }
                          }),
              std::string(c.text).replace(std::string(c.text).find("(") + 1, 0,
                                          "RELATIVE PERMEABILITY, "))
        << c.deck;
  }
}

TEST(DeckRecordNames, NamesNestRestoreAndJoinItemLists) {
  int32_t a = 0, b = 0;
  // A name starting with ':' lists the items of the record named outside it.
  EXPECT_EQ(ErrorTextOf("x\n",
                        [&](DeckReader& d) {
                          DeckRecordName group(d, "WELL UPDATE GROUP");
                          DeckRecordName what(d, ": NNEW NCHG");
                          d.ReadRecord(a, b);
                        }),
            "DECK READING ERROR AT LINE 1: TEXT WHERE AN INTEGER BELONGS: \"x\" (WELL UPDATE "
            "GROUP: NNEW NCHG)");
  // A name ends with its scope; a subject goes in front of its pattern.
  EXPECT_EQ(ErrorTextOf("1\n2.5\n",
                        [&](DeckReader& d) {
                          {
                            DeckRecordName what(d, "DX", "MODIFICATION RECORD % OF %", 1, 2);
                            d.ReadRecord(a);
                          }
                          d.ReadRecord(a);
                        }),
            "DECK READING ERROR AT LINE 2: AN INTEGER IS EXPECTED BUT A DECIMAL POINT WAS FOUND: "
            "\"2.5\"");
  // A missing comment card is the card before the record named.
  EXPECT_EQ(ErrorTextOf("",
                        [&](DeckReader& d) {
                          DeckRecordName what(d, "GRID DIMENSIONS: NX NY NZ");
                          d.SkipCommentCard();
                        }),
            "DECK READING ERROR: THE DECK ENDS AFTER LINE 0: A COMMENT CARD IS EXPECTED (THE CARD "
            "BEFORE GRID DIMENSIONS: NX NY NZ)");
}

constexpr CardField kLocation[] = {{1, 5, "NAME", false}, {6, 8, "N", true},
                                   {9, 11, "I", true},    {12, 14, "J", true},
                                   {15, 17, "K", true},   {18, 20, "L", true}};
constexpr CardLayout kLocationLayout = {kLocation, 6};
constexpr CardField kRate[] = {{1, 5, "NAME", false}, {6, 8, "N", true},       {9, 11, "C", true},
                               {12, 21, "OIL", true}, {22, 31, "WATER", true}, {32, 41, "GAS", true},
                               {42, 51, "TOTAL", true}};
constexpr CardLayout kRateLayout = {kRate, 7};

TEST(CardColumns, FreeFormatCardsAreToldFromCardsInTheirColumns) {
  EXPECT_EQ(CardColumnsGuide(kLocationLayout), "NAME [N][I][J][K][L]");
  EXPECT_EQ(CardColumnsGuide(kRateLayout),
            "NAME [N][C][OIL-----][WATER---][GAS-----][TOTAL---]");
  struct Case {
    const char* card;
    const CardLayout* layout;
    bool in_columns;
  };
  const Case cases[] = {
      {"INJ1 1 1 1 1 2", &kLocationLayout, false},    // read as well 11 in row 12
      {"PROD12  1  1  1  1", &kLocationLayout, false}, // a name longer than 5 columns
      {"INJ1   1  1  1  1  2", &kLocationLayout, true},
      {"P  1 10 10  1  2", &kLocationLayout, true},    // left-aligned fields are fine
      {"GINJ   2-13       0.0       0.0       0.0       0.0", &kRateLayout, true},
      {"PROD   1  1    -100.       0.0       0.0       0.0 remark", &kRateLayout, true},
      {"PROD 1 1 100 0 0 0", &kRateLayout, false},
      {"", &kRateLayout, true},
  };
  for (const Case& c : cases) EXPECT_EQ(CardInColumns(c.card, *c.layout), c.in_columns) << c.card;
}

TEST(CardColumns, AFieldThatCannotBeReadShowsTheCardAndItsColumns) {
  const std::string text = ErrorTextOf("INJ1,1,1,1,1,2\n", [](DeckReader& d) {
    DeckRecordName what(d, "LOCATION CARD");
    what.Card(kLocationLayout);
    const std::string card = d.ReadFixedCard();
    FixedInt(d, card, 6, 8);
  });
  EXPECT_EQ(text,
            "DECK READING ERROR AT LINE 1: TEXT WHERE AN INTEGER BELONGS IN COLUMNS 6-8: \"1,1\" "
            "(LOCATION CARD)\n"
            "THE CARD IS READ BY COLUMNS:\n"
            "     CARD    INJ1,1,1,1,1,2\n"
            "     COLUMNS NAME [N][I][J][K][L]");
  // On the listing the card lines follow the message as ordinary lines.
  auto state = NewReservoirState();
  std::ostringstream out;
  Listing L(out);
  DeckError e{1, "TEXT WHERE AN INTEGER BELONGS IN COLUMNS 6-8", ",1,", false, "LOCATION CARD",
              -1, -1, "INJ1,1,1,1,1,2", "NAME [N][I][J][K][L]"};
  ReportDeckError(*state, L, e);
  EXPECT_EQ(out.str(),
            " \n     -----DECK READING ERROR AT LINE 1: TEXT WHERE AN INTEGER BELONGS IN COLUMNS "
            "6-8: \",1,\" (LOCATION CARD)\n"
            "     THE CARD IS READ BY COLUMNS:\n"
            "          CARD    INJ1,1,1,1,1,2\n"
            "          COLUMNS NAME [N][I][J][K][L]\n");
}

TEST(EntryMessages, TheConsoleCopyNamesTheDeckLineOfTheEntry) {
  auto state = NewReservoirState();
  std::ostringstream out, console;
  Listing L(out);
  ReportFatalEntry(*state, L, "OIL COMP ERROR FOR PVT REGION", 1, 7, 52);  // no console copy
  {
    MessageConsole copies(console);
    ReportFatalEntry(*state, L, "OIL COMP ERROR FOR PVT REGION", 1, 7, 52);
    ReportFatalEntry(*state, L, "PGT ERROR FOR PVT REGION", 2, 3, 0);  // generated: no line
  }
  ReportFatalEntry(*state, L, "OIL COMP ERROR FOR PVT REGION", 1, 7, 52);
  const std::string line = " \n     -----OIL COMP ERROR FOR PVT REGION    1 AND ENTRY #     7\n";
  EXPECT_EQ(out.str().substr(0, line.size()), line);
  EXPECT_EQ(console.str(),
            "OIL COMP ERROR FOR PVT REGION 1 AND ENTRY # 7 (DECK LINE 52)\n"
            "PGT ERROR FOR PVT REGION 2 AND ENTRY # 3\n");
  EXPECT_EQ(state->FatalErrorCount, 4);
}

}  // namespace
}  // namespace quarling
