/*
 * Pins the text of the printed summary report, line by line, on a field of four blocks. The
 * fixture fills a reservoir state, Report prints it into a listing capture, and the tests compare
 * the lines with blocks of expected text put together by Heading, LayerHead and Closing. A step
 * argument of 1 gives the initial arrays report, while the larger ones used here give the periodic
 * report with its figures page. State and report memory outlive a single Report call, so in tests
 * that print twice the second result depends on the first.
 */
#include "report/summary_report.h"

#include <gtest/gtest.h>

#include "support/listing_capture.h"

namespace quarling {
namespace {

using testing::Blanks;
using testing::CountLines;
using testing::FindLine;
using testing::kEmpty;
using testing::ListingCapture;
using testing::Repeat;

using Lines = std::vector<std::string>;

// The two arguments must be different vectors, since inserting a vector's own range into itself is
// undefined.
void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

// A 2 x 2 x 1 field at the end of a step.
class SummaryReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = NewReservoirState();
    ReservoirState& s = *s_;
    s.NX = 2;
    s.NY = 2;
    s.NZ = 1;
    s.NROCK = 2;
    s.PV.Fill(1000.0f);
    s.DEPTH.Fill(5000.0f);
    // 3010.5 and 2990.25 are there to show the rounding to whole units: they print as 3011. and
    // 2990.
    s.P(1, 1, 1) = 3000.0f;
    s.P(2, 1, 1) = 3010.5f;
    s.P(1, 2, 1) = 2990.25f;
    s.P(2, 2, 1) = 3005.0f;
    s.SO.Fill(0.7f);
    s.SW.Fill(0.3f);
    s.SG.Fill(0.0f);
    s.PBOT.Fill(2500.0f);
    // The old arrays are copied after the current ones are filled, so all changes over the step
    // start at zero. A test then sets one old value to get one known change.
    s.POLD = s.P;
    s.SOOLD = s.SO;
    s.SWOLD = s.SW;
    s.SGOLD = s.SG;
  }

  // Each call captures into a new listing, so line positions count from the start of that report
  // alone.
  Lines Report(int32_t stepArgument) {
    ListingCapture c;
    PrintSummaryReport(c.L, *s_, stepArgument, memory_);
    return c.Lines();
  }

  std::unique_ptr<ReservoirState> s_;
  // Shared by all Report calls of one test. Googletest builds a new fixture for each test, so
  // nothing carries over from one test to the next.
  SummaryReportMemory memory_;
};

// The title is the fourth line. A search for a title therefore lands three empty lines after the
// end of the block before it.
Lines Heading(const std::string& title) { return {kEmpty, kEmpty, kEmpty, Blanks(14) + title, kEmpty}; }

// Layer line, column numbers of a one-group fix(8,d) distribution of two
// columns, two empty lines.
Lines LayerHead(int k) {
  // Each column number takes 8 characters, the width of the fix(8,d) cells below it, after 5
  // characters for the row number.
  return {kEmpty, " K = " + std::to_string(k), Blanks(5) + "     1  " + "     2  ", kEmpty, kEmpty};
}

Lines Closing(const std::string& text) {
  // The text brings its own two blanks on either side, so the stars do not touch the words.
  Lines l = {kEmpty, kEmpty, kEmpty, Blanks(3) + std::string(49, '*') + text + std::string(49, '*')};
  for (int n = 0; n < 6; ++n) l.push_back(kEmpty);
  return l;
}

TEST_F(SummaryReportTest, InitialArraysReportPrintsEveryDistributionWithoutMaps) {
  s_->MapCodes[0] = 2;  // codes do not matter for the initial arrays
  const Lines lines = Report(1);

  // The "1" in the first column is the printer control character for a new page.
  Lines expected = {"1", kEmpty, Blanks(14) + "******* INITIAL ARRAYS *******", kEmpty, kEmpty};
  Append(expected, Heading("***** RESERVOIR PRESSURE DISTRIBUTION *****"));
  Append(expected, LayerHead(1));
  // Rows run over the second index and columns over the first, so P(2,1,1) = 3010.5 stands in row
  // 1, column 2. The tie rounds away from zero to 3011.
  Append(expected, {"   1    3000.   3011.", "   2    2990.   3005."});
  Append(expected, Heading("*********  OIL SATURATION  *********"));
  Append(expected, LayerHead(1));
  Append(expected, {"   1    0.700   0.700", "   2    0.700   0.700"});
  Append(expected, Heading("******** WATER SATURATION *********"));
  Append(expected, LayerHead(1));
  Append(expected, {"   1    0.300   0.300", "   2    0.300   0.300"});
  Append(expected, Heading("*********  GAS SATURATION  *********"));
  Append(expected, LayerHead(1));
  Append(expected, {"   1    0.000   0.000", "   2    0.000   0.000"});
  Append(expected, Heading("***** BUBBLE POINT PRESSURE DISTRIBUTION *****"));
  Append(expected, LayerHead(1));
  Append(expected, {"   1    2500.   2500.", "   2    2500.   2500."});
  Append(expected, Closing("  END OF INITIALIZATION  "));
  EXPECT_EQ(lines, expected);
}

TEST_F(SummaryReportTest, DatumCorrectedPressureForBlocksWithPoreVolume) {
  s_->DATUMDEPTH = 5000.0f;
  s_->DATUMGRAD = 0.5f;
  s_->DEPTH(1, 1, 1) = 4990.0f;  // 10 ft above the datum: 5 psi lower there
  s_->DEPTH(2, 2, 1) = 5020.0f;
  s_->PV(1, 2, 1) = 0.0f;  // keeps its former value
  const Lines lines = Report(1);
  // Six stars on each side tell this title from that of the plain pressures, which has five.
  const int at = FindLine(lines, Blanks(14) + "****** RESERVOIR PRESSURE DISTRIBUTION ******");
  // FindLine gives -1 for a missing line, so the test has to stop here before the position is used
  // as an index.
  ASSERT_GT(at, 0);
  // It follows the plain pressure distribution directly.
  EXPECT_EQ(lines[at - 4], "   2    2990.   3005.");
  Lines expected = {Blanks(14) + "****** RESERVOIR PRESSURE DISTRIBUTION ******",
                    Blanks(14) + "(CORRECTED TO REFERENCE DEPTH OF  5000. FEET)", kEmpty};
  Append(expected, LayerHead(1));
  // Corrected pressure is P + (DATUMDEPTH - DEPTH) * DATUMGRAD. Block (1,1) gives 3000 + 10 * 0.5
  // = 3005 and block (2,2), 20 ft below the datum, 3005 - 20 * 0.5 = 2995. Block (2,1) lies at the
  // datum and keeps 3010.5. Block (1,2) has no pore volume and shows the 0 it started with.
  Append(expected, {"   1    3005.   3011.", "   2       0.   2995."});
  Append(expected, Heading("*********  OIL SATURATION  *********"));
  ASSERT_LE(at + expected.size(), lines.size());
  EXPECT_EQ(Lines(lines.begin() + at, lines.begin() + at + expected.size()), expected);

  // The work array keeps its values between reports.
  s_->PV(1, 2, 1) = 1000.0f;
  // The two blocks swap roles: (1,2) is now computed, while (2,2) is skipped and must show the
  // 2995 left by the first report, not 0.
  s_->PV(2, 2, 1) = 0.0f;
  const Lines again = Report(1);
  const int at2 = FindLine(again, Blanks(14) + "****** RESERVOIR PRESSURE DISTRIBUTION ******");
  ASSERT_GT(at2, 0);
  // Row 2 is nine lines below the title: depth line, empty line, five lines of layer head, row 1,
  // row 2.
  EXPECT_EQ(again[at2 + 9], "   2    2990.   2995.");
}

TEST_F(SummaryReportTest, NoCorrectedPressureWithoutPositiveGradient) {
  s_->DATUMDEPTH = 5000.0f;
  // Zero and a negative value both switch the correction off.
  for (float gradient : {0.0f, -0.4f}) {
    s_->DATUMGRAD = gradient;
    EXPECT_EQ(FindLine(Report(1), Blanks(14) + "****** RESERVOIR PRESSURE DISTRIBUTION ******"), -1);
  }
}

// The whole periodic report with all map codes 0: banner, figures, aquifer
// lines, then a new page holding only the closing line.
TEST_F(SummaryReportTest, FiguresPageLayout) {
  ReservoirState& s = *s_;
  s.ETI = 125.5f;
  s.DELT = 10.25f;
  s.AveragePressure = 2987.66f;
  s.PrevAveragePressure = 2995.12f;
  s.POLD(2, 1, 1) = 3023.0f;   // dP = -12.5
  s.SO(1, 2, 1) = 0.65625f;    // dSO = -0.03125
  s.SOOLD(1, 2, 1) = 0.6875f;
  s.SG(1, 1, 1) = 0.015625f;   // a tie: the first block in scan order wins
  s.SG(2, 2, 1) = 0.015625f;
  s.OilBalance = 0.001234f;
  s.GasBalance = -0.5f;
  s.WaterBalance = 0.0f;
  s.CumOilBalance = 0.25f;
  s.CumGasBalance = -0.0625f;
  s.CumWaterBalance = 12.5f;
  s.OilRate = 1234.56f;
  s.CumOil = 156789.0f;
  s.GasRate = 2469.1f;
  s.CumGas = 350000.0f;
  s.WaterRate = 12.25f;
  s.CumWater = 4096.0f;
  s.GasInjectionRate = -500.75f;
  s.CumGasInjected = -25000.0f;
  s.WaterInjectionRate = -10000000.0f;  // too wide for fix(9,1)
  s.CumWaterInjected = -1500000.0f;
  s.ProducingWOR = 0.125f;
  s.CumWOR = 0.0625f;
  s.ProducingGOR = 0.75f;  // MCF/STB
  // Printed as it stands, whereas the producing ratio above is multiplied by 1000: 0.75 becomes
  // 750.0.
  s.CumGOR = 812.5f;

  // The step number printed is the argument less one, so 8 shows as 7.
  const Lines lines = Report(8);

  // The frame is 69 wide with 67 inside. The title line fills it with 14 blanks, 40 characters of
  // text and 13 blanks, so a change to the text must keep that sum.
  const std::string stars = Blanks(29) + std::string(69, '*');
  const std::string sides = Blanks(29) + "*" + Blanks(67) + "*";
  Lines expected = {kEmpty, kEmpty, stars, sides, sides,
                    Blanks(29) + "*" + Blanks(14) + "SUMMARY REPORT: QUARLING (RELEASE 1.1)  " +
                        Blanks(13) + "*",
                    sides, sides, stars, kEmpty, kEmpty, kEmpty};
  // Ties round away from zero, as 0.015625 to 0.01563 and 12.25 to 12.3. A negative number in
  // exponent form drops the zero before its point to stay within ten characters. Water saturation
  // did not change, so its indices stay 0, 0, 0.
  Append(expected, {
      kEmpty,
      " ELAPSED TIME (DAYS)         =   125.50   TIME STEP NUMBER             =    7"
      "      TIME STEP SIZE (DAYS)         =    10.25",
      kEmpty,
      " CURRENT AVG RES PRESSURE    =   2987.7   PREVIOUS AVG RES PRESSURE    =   2995.1"
      "  PRESSURE DPMAX(  2,  1,  1)   =    -12.5",
      " OIL DSMAX(  1,  2,  1)      = -0.03125   GAS DSMAX(  1,  1,  1)       =  0.01563"
      "  WATER DSMAX(  0,  0,  0)      =  0.00000",
      " OIL MATERIAL BALANCE (%)    = 0.001234   GAS MATERIAL BALANCE (%)     =-0.500000"
      "  WATER MATERIAL BALANCE (%)    = 0.000000",
      " CUM. OIL MATERIAL BALANCE(%)= 0.250000   CUM. GAS MATERIAL BALANCE(%) =-0.062500"
      "  CUM. WATER MATERIAL BALANCE(%)=12.500000",
      kEmpty,
      " OIL PRODUCTION RATE (STB/D) =   1234.6   CUM. OIL PRODUCTION (STB)    =0.1568E+06",
      " GAS PRODUCTION RATE (MSCF/D)=   2469.1   CUM. GAS PRODUCTION (MSCF)   =0.3500E+06",
      " WATER PRODUCTION RATE(STB/D)=     12.3",
      Blanks(41) + "CUM. WATER PRODUCTION (STB)  =0.4096E+04",
      kEmpty,
      " GAS INJECTION RATE (MSCF/D) =   -500.8   CUM. GAS INJECTION (MSCF)    =-.2500E+05",
      " WATER INJECTION RATE (STB/D)=*********   CUM. WATER INJECTION (STB)   =-.1500E+07",
      kEmpty,
      " PRODUCING WOR (STB/STB)     =    0.125   CUM. WOR (STB/STB)           =    0.063",
      " PRODUCING GOR (SCF/STB)     =    750.0   CUM. GOR (SCF/STB)           =    812.5",
      kEmpty,
      kEmpty,
  });
  // One block for each of the NROCK = 2 rock regions, printed with zeros although this test sets
  // no AQMODEL.
  for (int r = 1; r <= 2; ++r) {
    Append(expected, {" AQUIFER MODEL FOR ROCK REGION   " + std::to_string(r) + ":",
                      " AQUIFER INFLUX RATE (STB/D) =      0.0   CUM. AQUIFER INFLUX (STB)    =0.0000E+00",
                      kEmpty, kEmpty});
  }
  expected.push_back("1");
  Append(expected, Closing("  END OF SUMMARY REPORT  "));
  EXPECT_EQ(lines, expected);
}

TEST_F(SummaryReportTest, LargestChangeIndicesPersistWhenNothingChanges) {
  s_->POLD(2, 1, 1) = 3023.0f;
  s_->SWOLD(2, 2, 1) = 0.25f;  // dSW = +0.05
  Lines lines = Report(2);
  EXPECT_EQ(lines[15].substr(81), "  PRESSURE DPMAX(  2,  1,  1)   =    -12.5");
  EXPECT_EQ(lines[16].substr(81), "  WATER DSMAX(  2,  2,  1)      =  0.05000");

  // Next report: the pressure is still, water moved elsewhere.
  s_->POLD = s_->P;
  s_->SWOLD = s_->SW;
  s_->SWOLD(1, 1, 1) = 0.375f;  // dSW = -0.075, a decrease
  lines = Report(3);
  // The largest change starts again from zero in each report, but the indices move only when some
  // block exceeds it. The still pressure therefore shows 0.0 beside the old block 2, 1, 1. Water
  // changes are compared by size and printed with their sign.
  EXPECT_EQ(lines[15].substr(81), "  PRESSURE DPMAX(  2,  1,  1)   =      0.0");
  EXPECT_EQ(lines[16].substr(81), "  WATER DSMAX(  1,  1,  1)      = -0.07500");
  EXPECT_EQ(lines[16].substr(0, 39), " OIL DSMAX(  0,  0,  0)      =  0.00000");
}

TEST_F(SummaryReportTest, MapCodesSelectDistributionsAndCharacterMaps) {
  s_->DATUMDEPTH = 5000.0f;
  s_->DATUMGRAD = 0.5f;
  s_->MapCodes[0] = 1;  // pressure: numbers only
  Lines lines = Report(2);
  EXPECT_NE(FindLine(lines, Blanks(14) + "***** RESERVOIR PRESSURE DISTRIBUTION *****"), -1);
  EXPECT_EQ(FindLine(lines, "     P  ARRAY PLOT:"), -1);
  EXPECT_EQ(FindLine(lines, Blanks(14) + "*********  OIL SATURATION  *********"), -1);

  s_->MapCodes[0] = 2;   // numbers and map
  s_->MapCodes[3] = -1;  // any value other than 0 and 1 asks for the map
  lines = Report(2);
  const int corrected = FindLine(lines, Blanks(14) + "****** RESERVOIR PRESSURE DISTRIBUTION ******");
  const int pmap = FindLine(lines, "     P  ARRAY PLOT:");
  const int sg = FindLine(lines, Blanks(14) + "*********  GAS SATURATION  *********");
  const int sgmap = FindLine(lines, "     SG ARRAY PLOT:");
  // Since a missing line gives -1, this rising chain from 0 also proves that all four lines were
  // found.
  EXPECT_LT(0, corrected);
  EXPECT_LT(corrected, pmap);  // the map follows the corrected pressure
  EXPECT_LT(pmap, sg);
  EXPECT_LT(sg, sgmap);
  EXPECT_EQ(CountLines(lines, Blanks(14) + "*********  OIL SATURATION  *********"), 0);
  EXPECT_EQ(lines[pmap + 1], "          MINIMUM ARRAY VALUE =" + Blanks(18) + " 2990.2500");
}

// Aquifer influx in exp(10,4) cells, ten columns to a group: columns 1-10
// for every layer, then 11-12 for every layer.
TEST_F(SummaryReportTest, AquiferInfluxInColumnGroupsOfTen) {
  ReservoirState& s = *s_;
  s.NX = 12;
  s.NY = 1;
  s.NZ = 2;
  s.AQMODEL = 1;
  s.AQCUMSTB.Fill(0.0f);
  s.AQCUMSTB(1, 1, 1) = -1250.0f;
  // The last column of the last layer, so the value must appear in the second column group under K
  // = 2 and nowhere else.
  s.AQCUMSTB(12, 1, 2) = 3.5f;
  s.MapCodes[5] = 1;
  const Lines lines = Report(2);
  const int at = FindLine(lines, Blanks(14) + "***** CUM. AQ INFLUX (STB) DISTRIBUTION *****");
  ASSERT_GT(at, 0);
  // Column numbers take 10 characters here, the width of the exponent cells, so LayerHead does not
  // fit.
  std::string first = Blanks(5);
  for (int i = 1; i <= 9; ++i) first += Blanks(7) + std::to_string(i) + "  ";
  first += Blanks(6) + "10  ";
  const std::string second = Blanks(5) + "      11  " + "      12  ";
  const std::string zero = "0.0000E+00";
  // The column group is the outer loop and the layer the inner one. Cells fill their whole width,
  // so neighbouring zeros run together without a blank.
  Lines expected = {Blanks(14) + "***** CUM. AQ INFLUX (STB) DISTRIBUTION *****", kEmpty,
                    kEmpty, " K = 1", first, kEmpty, kEmpty,
                    "   1 -.1250E+04" + Repeat(zero, 9),
                    kEmpty, " K = 2", first, kEmpty, kEmpty, "   1 " + Repeat(zero, 10),
                    kEmpty, " K = 1", second, kEmpty, kEmpty, "   1 " + Repeat(zero, 2),
                    kEmpty, " K = 2", second, kEmpty, kEmpty, "   1 " + zero + "0.3500E+01",
                    kEmpty};
  ASSERT_LE(at + expected.size(), lines.size());
  EXPECT_EQ(Lines(lines.begin() + at, lines.begin() + at + expected.size()), expected);
  EXPECT_EQ(FindLine(lines, "     AQ ARRAY PLOT:"), -1);
}

TEST_F(SummaryReportTest, AquiferDistributionOnlyWithAnAquiferModel) {
  const std::string title = Blanks(14) + "***** CUM. AQ INFLUX (STB) DISTRIBUTION *****";
  s_->MapCodes[5] = 2;
  EXPECT_EQ(FindLine(Report(1), title), -1);
  EXPECT_EQ(FindLine(Report(2), title), -1);
  s_->AQMODEL = 2;
  // With a model set, the distribution appears in the initial report as well as in the periodic
  // one.
  EXPECT_NE(FindLine(Report(1), title), -1);
  const Lines lines = Report(2);
  EXPECT_LT(FindLine(lines, title), FindLine(lines, "     AQ ARRAY PLOT:"));
  // Code 0 suppresses the distribution even though a model is set.
  s_->MapCodes[5] = 0;
  EXPECT_EQ(FindLine(Report(2), title), -1);
}

TEST_F(SummaryReportTest, AquiferLinesShowRegionInflux) {
  s_->NROCK = 1;
  s_->AQREGRATE(1) = -250.25f;
  s_->AQREGCUM(1) = -1234567.0f;
  const Lines lines = Report(2);
  const int at = FindLine(lines, " AQUIFER MODEL FOR ROCK REGION   1:");
  ASSERT_GT(at, 0);
  EXPECT_EQ(lines[at + 1],
            " AQUIFER INFLUX RATE (STB/D) =   -250.3   CUM. AQUIFER INFLUX (STB)    =-.1235E+07");
  // With a single region, its two text lines and two empty lines are followed at once by the new
  // page.
  EXPECT_EQ(lines[at + 4], "1");
}

}  // namespace
}  // namespace quarling
