// Restart records through the real executable: a waterflood run that writes
// records on its schedule (tests/decks/restart_write.dat) and a restart run
// that resumes from them (tests/decks/restart_read.dat).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/restart.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using e2e::Columns;
using e2e::FindLine;

constexpr size_t kRecordBytes = RestartRecordBytes;
constexpr size_t kBlock2 = RestartHeaderBytes + RestartBlock1Bytes;
constexpr size_t kBlock3 = RestartHeaderBytes + RestartBlock1Bytes + RestartBlock2Bytes;

using testing::ReadDeck;

using testing::WithLine;

// Run-head lines of both decks: IREOPT and post-plot code; IRNUM IRSTRT NN
// TMAX; the restart file names; the schedule steps and times.
constexpr int kOptions = 2, kCodes = 3, kNames = 4, kSteps = 5, kTimes = 6;

std::string Writer(const std::string& steps, const std::string& times, int irnum = 1) {
  std::string deck = ReadDeck("restart_write.dat");
  deck = WithLine(deck, kCodes, std::to_string(irnum) + " 0 30 365.0");
  deck = WithLine(deck, kSteps, steps);
  return WithLine(deck, kTimes, times);
}

std::string Restart(int irstrt, const std::string& options = "1 0") {
  std::string deck = ReadDeck("restart_read.dat");
  deck = WithLine(deck, kOptions, options);
  return WithLine(deck, kCodes, "0 " + std::to_string(irstrt) + " 30 365.0");
}

e2e::RunResult RunIn(const e2e::TempDir& dir, const std::string& deck, const std::string& listing) {
  dir.Write(listing + ".dat", deck);
  return e2e::RunExecutable(dir, {listing + ".dat", listing + ".lst"}, listing + ".lst");
}

// Time-step summary lines by step number: int(4) step, then the elapsed time
// as fix(6,0) in positions 5 to 10.
std::map<int, std::string> StepLines(const std::vector<std::string>& listing) {
  std::map<int, std::string> lines;
  const int heading = FindLine(listing, "*   TIME   STEP   SUMMARY   *");
  for (size_t n = heading < 0 ? listing.size() : static_cast<size_t>(heading); n < listing.size(); ++n) {
    const std::string& line = listing[n];
    if (line.size() < 100 || line[9] != '.' || line[3] < '0' || line[3] > '9') continue;
    bool number = true;
    for (int c = 0; c < 4; ++c) number = number && (line[c] == ' ' || (line[c] >= '0' && line[c] <= '9'));
    if (number) lines[std::stoi(line.substr(0, 4))] = line;
  }
  return lines;
}

// The well reports or summary reports of a listing by step number: each from
// the line holding `begin` to the line holding `end`, the step being the
// number that follows `key` inside it.
std::map<int, std::vector<std::string>> Reports(const std::vector<std::string>& listing,
                                                const std::string& begin, const std::string& end,
                                                const std::string& key) {
  std::map<int, std::vector<std::string>> reports;
  for (int n = FindLine(listing, begin); n >= 0; n = FindLine(listing, begin, n + 1)) {
    const int last = FindLine(listing, end, n);
    const int keyed = FindLine(listing, key, n);
    if (last < 0 || keyed < 0 || keyed > last) break;
    const std::string& line = listing[static_cast<size_t>(keyed)];
    const int step = std::stoi(line.substr(line.find(key) + key.size()));
    reports[step] = std::vector<std::string>(listing.begin() + n, listing.begin() + last + 1);
  }
  return reports;
}

std::map<int, std::vector<std::string>> WellReports(const std::vector<std::string>& listing) {
  return Reports(listing, "WELL REPORT FOR TIME STEP NUMBER", "END OF WELL REPORT",
                 "WELL REPORT FOR TIME STEP NUMBER");
}

std::map<int, std::vector<std::string>> SummaryReports(const std::vector<std::string>& listing) {
  return Reports(listing, "SUMMARY REPORT: QUARLING", "END OF SUMMARY REPORT", "TIME STEP NUMBER             =");
}

// Every report of the restart run equals the writing run's report of that step.
void ExpectSameReports(const std::map<int, std::vector<std::string>>& before,
                       const std::map<int, std::vector<std::string>>& after, int first_step) {
  int expected = 0;
  for (const auto& entry : before) expected += entry.first >= first_step ? 1 : 0;
  EXPECT_GE(expected, 2);
  EXPECT_EQ(after.size(), static_cast<size_t>(expected));
  for (const auto& [step, lines] : after) {
    ASSERT_EQ(before.count(step), 1u) << step;
    EXPECT_EQ(lines, before.at(step)) << step;
  }
}

// From the total run summary heading to the end of the listing.
std::vector<std::string> RunSummary(const std::vector<std::string>& listing) {
  const int n = FindLine(listing, "*  TOTAL    RUN    SUMMARY  *");
  if (n < 0) return {};
  return std::vector<std::string>(listing.begin() + n, listing.end());
}

int32_t IntAt(const std::string& bytes, size_t offset) {
  uint32_t u = 0;
  for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(b)]);
  return static_cast<int32_t>(u);
}

float RealAt(const std::string& bytes, size_t offset) {
  const uint32_t u = static_cast<uint32_t>(IntAt(bytes, offset));
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

std::vector<std::string> WrittenMessage(const char* step_and_time) {
  const std::string rule = Columns({{10, std::string(100, '-')}});
  return {" ", rule,
          Columns({{10, std::string("RESTART RECORD WRITTEN AT BEGINNING OF TIME STEP") + step_and_time}}),
          rule, " ", " "};
}

std::vector<std::string> ReadMessage(const char* text) {
  const std::string rule = Columns({{10, std::string(110, '-')}});
  return {" ", rule, Columns({{10, text}}), rule, " "};
}

// The lines of the listing from line n on, as many as expected holds.
std::vector<std::string> LinesAt(const std::vector<std::string>& listing, int n, size_t count) {
  if (n < 0 || static_cast<size_t>(n) + count > listing.size()) return {};
  return std::vector<std::string>(listing.begin() + n, listing.begin() + n + static_cast<long>(count));
}

int Count(const std::vector<std::string>& listing, const std::string& text) {
  int count = 0;
  for (int n = FindLine(listing, text); n >= 0; n = FindLine(listing, text, n + 1)) ++count;
  return count;
}

TEST(RestartRun, RecordInTheFileHasTheLayoutOfTheTables) {
  // The item offsets below are those of the released capacities.
  if (!(MaxNX == 13 && MaxNY == 10 && MaxNZ == 4 && MaxTableEntries == 25 && MaxRegions == 3 &&
        MaxWells == 50 && MaxWellLayers == 4 && MaxTimeSteps == 1000)) {
    GTEST_SKIP() << "offsets of the released capacities";
  }
  ASSERT_EQ(kRecordBytes, 156590u);
  e2e::TempDir dir;
  const e2e::RunResult w = RunIn(dir, Writer("10", "0.0"), "write");
  ASSERT_EQ(w.status, 0) << w.console;
  const int at = FindLine(w.listing, "RESTART RECORD WRITTEN") - 2;
  EXPECT_EQ(LinesAt(w.listing, at, 6), WrittenMessage("   10 (TIME =     90.00 DAYS)"));
  EXPECT_EQ(Count(w.listing, "RESTART RECORD WRITTEN"), 1);

  const std::string r = dir.Read("RESTART1");
  ASSERT_EQ(r.size(), kRecordBytes);
  // Block 1: DEPTH (item 40) of blocks (1,1,1) and (1,1,2), 13 x 10 blocks apart.
  EXPECT_EQ(RealAt(r, 66648), 5010.0f);
  EXPECT_EQ(RealAt(r, 66648 + 13 * 10 * 4), 5030.0f);
  // PID (item 29) of well 2 in layer 2, well slot fastest.
  EXPECT_EQ(RealAt(r, 51448 + (1 + 50 * 1) * 4), 1.0f);
  // Block 2: step numbers of the history as integers (steps 9 and 10), the
  // well table, densities and table counts, POT(1, 2) with the region fastest.
  EXPECT_EQ(IntAt(r, kBlock2 + 24 + 8 * 4), 9);
  EXPECT_EQ(IntAt(r, kBlock2 + 24 + 9 * 4), 0);
  EXPECT_EQ(RealAt(r, kBlock2 + 4024 + 8 * 4), 90.0f);
  EXPECT_EQ(IntAt(r, kBlock2 + 69024), 2);      // WELLKIND(1)
  EXPECT_EQ(IntAt(r, kBlock2 + 69024 + 4), 1);  // WELLKIND(2)
  EXPECT_EQ(r.substr(kBlock2 + 69224, 10), "INJ1 PROD1");
  EXPECT_EQ(IntAt(r, kBlock2 + 70674 + 4), 5);  // WELLI(2)
  EXPECT_EQ(IntAt(r, kBlock2 + 71286), 12);     // NOIL(1)
  EXPECT_EQ(RealAt(r, kBlock2 + 71322), 46.244f);
  EXPECT_EQ(RealAt(r, kBlock2 + 73494 + 3 * 4), 400.0f);
  // Block 3: dimensions, solution method, time, NTSTEP, regions.
  EXPECT_EQ(IntAt(r, kBlock3 + 0), 5);
  EXPECT_EQ(IntAt(r, kBlock3 + 4), 5);
  EXPECT_EQ(IntAt(r, kBlock3 + 8), 2);
  EXPECT_EQ(IntAt(r, kBlock3 + 24), 2);    // KSOL
  EXPECT_EQ(IntAt(r, kBlock3 + 28), 100);  // MITER
  EXPECT_EQ(RealAt(r, kBlock3 + 44), 1.5f);  // FACT1
  EXPECT_EQ(RealAt(r, kBlock3 + 92), 90.0f);  // ETI
  EXPECT_EQ(RealAt(r, kBlock3 + 100), 5000.0f);  // PMAX
  EXPECT_EQ(RealAt(r, kBlock3 + 264), 0.05f);  // DSMAX
  EXPECT_EQ(IntAt(r, kBlock3 + 320), 10);  // NTSTEP
  EXPECT_EQ(IntAt(r, kBlock3 + 340), 1);   // NROCK
  EXPECT_EQ(IntAt(r, kBlock3 + 344), 1);   // NPVT
  EXPECT_EQ(IntAt(r, kBlock3 + 2428), 1);  // IPVT(1,1,1)
}

// The restart run prints the same time-step summary lines from the restart
// step on and the same run summary as the run that wrote the record.
TEST(RestartRun, RestartRunContinuesExactlyAsTheWritingRun) {
  e2e::TempDir dir;
  const e2e::RunResult w = RunIn(dir, Writer("10", "0.0"), "write");
  ASSERT_EQ(w.status, 0) << w.console;
  for (const char* options : {"1 0", "2 0"}) {
    SCOPED_TRACE(options);
    const e2e::RunResult r = RunIn(dir, Restart(10, options), std::string("r") + options[0]);
    ASSERT_EQ(r.status, 0) << r.console;
    const std::map<int, std::string> before = StepLines(w.listing), after = StepLines(r.listing);
    ASSERT_EQ(before.size(), 30u);
    ASSERT_EQ(after.size(), 21u);
    EXPECT_EQ(after.begin()->first, 10);
    for (const auto& [step, line] : after) {
      ASSERT_EQ(before.count(step), 1u) << step;
      EXPECT_EQ(line, before.at(step)) << step;
    }
    ExpectSameReports(WellReports(w.listing), WellReports(r.listing), 10);
    ExpectSameReports(SummaryReports(w.listing), SummaryReports(r.listing), 10);
    const std::vector<std::string> summary = RunSummary(r.listing);
    EXPECT_GT(summary.size(), 30u);
    EXPECT_EQ(summary, RunSummary(w.listing));
    const int at = FindLine(r.listing, "RESTART DATA READ") - 2;
    EXPECT_EQ(LinesAt(r.listing, at, 5),
              ReadMessage("RESTART DATA READ AT BEGINNING OF TIME STEP    10; NTSTEP =   10 AND ELAPSED"
                          " TIME (ETI) =     90.00 DAYS."));
    // The restart banner only for IREOPT 1.
    EXPECT_EQ(FindLine(r.listing, "THIS IS A RESTART RUN BEGINNING AT TIME STEP   10") >= 0, options[0] == '1');
  }
  EXPECT_EQ(dir.Read("RESTART2"), "");  // its own schedule writes nothing
}

// A run with a Carter-Tracy aquifer (the correlation of code 11, and
// the infinite radial aquifer, code 12) restarts from its record and goes on
// as the run that wrote it.
TEST(RestartRun, RunsWithAnAquiferRestart) {
  const std::string aquifer =
      "AQUIFER MODEL\n"
      "CODE\n"
      "1\n"
      "4.0E-6 6.0E-6 0.5 100. 0.2 50. 0.5 7956.\n"
      "1\n"
      "3 3 1 1 1 2\n";
  for (const char* code : {"11", "12"}) {
    SCOPED_TRACE(code);
    std::string writer = Writer("10", "0.0");
    const size_t at = writer.find("AQUIFER MODEL (0 = NONE)\n0\n");
    ASSERT_NE(at, std::string::npos);
    std::string records = aquifer;
    records.replace(records.find("CODE"), 4, code);
    writer.replace(at, std::strlen("AQUIFER MODEL (0 = NONE)\n0\n"), records);
    e2e::TempDir dir;
    const e2e::RunResult w = RunIn(dir, writer, "write");
    ASSERT_EQ(w.status, 0) << w.console;
    ASSERT_GE(FindLine(w.listing, "CUM. AQUIFER INFLUX (STB)"), 0);
    const e2e::RunResult r = RunIn(dir, Restart(10), "read");
    ASSERT_EQ(r.status, 0) << r.console;
    const std::map<int, std::string> before = StepLines(w.listing), after = StepLines(r.listing);
    ASSERT_EQ(after.size(), 21u);
    for (const auto& [step, line] : after) EXPECT_EQ(line, before.at(step)) << step;
  }
}

TEST(RestartRun, RecordsAtAStepAndLaterAtATimeThatAStepStartsAt) {
  struct Case {
    const char* times;
    int records;
  };
  // With steps of 10 days step 21 starts at 200 days; no step starts at 205.
  for (const Case& c : {Case{"0.0 200.0", 2}, Case{"0.0 205.0", 1}}) {
    SCOPED_TRACE(c.times);
    e2e::TempDir dir;
    const e2e::RunResult w = RunIn(dir, Writer("10 0", c.times, 2), "write");
    ASSERT_EQ(w.status, 0) << w.console;
    EXPECT_EQ(Count(w.listing, "RESTART RECORD WRITTEN"), c.records);
    EXPECT_EQ(dir.Read("RESTART1").size(), kRecordBytes * static_cast<size_t>(c.records));
    if (c.records == 2) {
      const int at = FindLine(w.listing, "TIME STEP   21 (TIME =") - 2;
      EXPECT_EQ(LinesAt(w.listing, at, 6), WrittenMessage("   21 (TIME =    200.00 DAYS)"));
    }
  }
}

TEST(RestartRun, EntryWithStepAndTimeNeedsBoth) {
  struct Case {
    const char* times;
    int records;
  };
  // Step 10 starts at 90 days.
  for (const Case& c : {Case{"90.0", 1}, Case{"100.0", 0}}) {
    SCOPED_TRACE(c.times);
    e2e::TempDir dir;
    const e2e::RunResult w = RunIn(dir, Writer("10", c.times), "write");
    ASSERT_EQ(w.status, 0) << w.console;
    EXPECT_EQ(Count(w.listing, "RESTART RECORD WRITTEN"), c.records);
    EXPECT_EQ(dir.Read("RESTART1").size(), kRecordBytes * static_cast<size_t>(c.records));
  }
}

TEST(RestartRun, RecordsForSteps10And20ReadForARestartAt20Or30) {
  e2e::TempDir dir;
  const e2e::RunResult w = RunIn(dir, Writer("10 20", "0.0 0.0", 2), "write");
  ASSERT_EQ(w.status, 0) << w.console;
  ASSERT_EQ(dir.Read("RESTART1").size(), 2 * kRecordBytes);

  const e2e::RunResult r20 = RunIn(dir, Restart(20), "r20");
  ASSERT_EQ(r20.status, 0) << r20.console;
  const int first = FindLine(r20.listing, "RESTART DATA READ") - 2;
  EXPECT_EQ(LinesAt(r20.listing, first, 5),
            ReadMessage("RESTART DATA READ AT BEGINNING OF TIME STEP    20; NTSTEP =   10 AND ELAPSED"
                        " TIME (ETI) =     90.00 DAYS."));
  EXPECT_EQ(LinesAt(r20.listing, first + 5, 5),
            ReadMessage("RESTART DATA READ AT BEGINNING OF TIME STEP    20; NTSTEP =   20 AND ELAPSED"
                        " TIME (ETI) =    190.00 DAYS."));
  const std::map<int, std::string> before = StepLines(w.listing), after = StepLines(r20.listing);
  ASSERT_EQ(after.size(), 11u);
  for (const auto& [step, line] : after) EXPECT_EQ(line, before.at(step)) << step;
  ExpectSameReports(WellReports(w.listing), WellReports(r20.listing), 20);

  const e2e::RunResult r30 = RunIn(dir, Restart(30), "r30");
  EXPECT_EQ(r30.status, 1);
  EXPECT_EQ(Count(r30.listing, "RESTART DATA READ"), 2);
  const int end = FindLine(r30.listing, "-----RESTART INPUT FILE ENDS");
  ASSERT_GE(end, 1);
  EXPECT_EQ(r30.listing[static_cast<size_t>(end)],
            "     -----RESTART INPUT FILE ENDS AFTER  2 RECORDS WITHOUT THE RECORD FOR TIME STEP   30");
  EXPECT_EQ(r30.listing[static_cast<size_t>(end - 1)], " ");
  EXPECT_NE(FindLine(r30.listing, "FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        1). RUN TERMINATED."), -1);
  EXPECT_TRUE(StepLines(r30.listing).empty());
}

// A restart run reads no run control: the NN and TMAX of its run head are
// checked as run control checks them, and its restart step must leave a step
// to simulate; otherwise the run stops before the record is read.
TEST(RestartRun, LimitsOfTheRestartRunHeadAreChecked) {
  e2e::TempDir dir;
  ASSERT_EQ(RunIn(dir, Writer("10", "0.0"), "write").status, 0);
  const std::string too_many = std::to_string(MaxTimeSteps + 1);
  struct Case {
    std::string codes;  // IRNUM IRSTRT NN TMAX
    std::string message;
  } cases[] = {
      {"0 10 " + too_many + " 365.0", "     -----MAX # OF TIME STEPS ERROR"},
      {"0 10 0 365.0", "     -----MAX # OF TIME STEPS ERROR"},
      {"0 10 30 0.0", "     -----TMAX ERROR"},
      {"0 10 9 365.0",
       "     -----RESTART TIME STEP (IRSTRT) OF A RESTART RUN MUST NOT EXCEED THE MAXIMUM NUMBER OF"
       " TIME STEPS (NN), IRSTRT =         10, NN =          9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    const e2e::RunResult r = RunIn(dir, WithLine(Restart(10), kCodes, c.codes), "limits");
    EXPECT_EQ(r.status, 1);
    const int at = FindLine(r.listing, "     -----");
    ASSERT_GE(at, 1);
    EXPECT_EQ(r.listing[static_cast<size_t>(at)], c.message);
    EXPECT_EQ(Count(r.listing, "     -----"), 2);  // the message and the fatal-error line
    EXPECT_NE(FindLine(r.listing, "FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        1)."), -1);
    EXPECT_EQ(FindLine(r.listing, "RESTART DATA READ"), -1);
    EXPECT_TRUE(StepLines(r.listing).empty());
    std::remove(dir.File("limits.lst").c_str());
  }
  // The restart step may be the last step.
  const e2e::RunResult last = RunIn(dir, WithLine(Restart(10), kCodes, "0 10 10 365.0"), "last");
  EXPECT_EQ(last.status, 0) << last.console;
  EXPECT_EQ(StepLines(last.listing).size(), 1u);
}

TEST(RestartRun, NoMatchingRecordInFiveReadsEndsTheRun) {
  e2e::TempDir dir;
  const e2e::RunResult w = RunIn(dir, Writer("2 4 6 8 10", "0.0 0.0 0.0 0.0 0.0", 5), "write");
  ASSERT_EQ(w.status, 0) << w.console;
  ASSERT_EQ(dir.Read("RESTART1").size(), 5 * kRecordBytes);
  const e2e::RunResult r = RunIn(dir, Restart(11), "r11");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Count(r.listing, "RESTART DATA READ"), 5);
  const int at = FindLine(r.listing, "ATTEMPT TO READ RESTART DATA FAILED");
  ASSERT_GE(at, 0);
  EXPECT_EQ(r.listing[static_cast<size_t>(at)],
            Columns({{10, "ATTEMPT TO READ RESTART DATA FAILED AFTER  5 TRIES AT TIME STEP   11 (TIME =     90.00"
                          " DAYS)."}}));
  EXPECT_EQ(r.listing[static_cast<size_t>(at + 1)], Columns({{10, "LAST RESTART TIME STEP READ =   10"}}));
  EXPECT_EQ(FindLine(r.listing, "FATAL INPUT ERRORS"), -1);
  EXPECT_NE(FindLine(r.listing, "*  TOTAL    RUN    SUMMARY  *"), -1);
  EXPECT_NE(FindLine(r.listing, " QUARLING (RELEASE 1.1) SIMULATION TERMINATED "), -1);
}

TEST(RestartRun, RestartRunThatWouldWriteTheFileItReadsIsRefused) {
  e2e::TempDir dir;
  ASSERT_EQ(RunIn(dir, Writer("10", "0.0"), "write").status, 0);
  const std::string records = dir.Read("RESTART1");
  for (const char* names : {"RESTART1  RESTART1", "RESTART1  ./RESTART1"}) {
    SCOPED_TRACE(names);
    const e2e::RunResult r = RunIn(dir, WithLine(Restart(10), kNames, names), "same");
    EXPECT_EQ(r.status, 1);
    const std::string out(names + 10);
    const int at = FindLine(r.listing, "-----INPUT AND OUTPUT RESTART FILES");
    ASSERT_GE(at, 1);
    EXPECT_EQ(r.listing[static_cast<size_t>(at)],
              "     -----INPUT AND OUTPUT RESTART FILES ARE THE SAME FILE ('RESTART1', '" + out +
                  "'): A RESTART RUN CANNOT WRITE THE FILE IT READS");
    EXPECT_NE(FindLine(r.listing, "FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        1)."), -1);
    EXPECT_EQ(FindLine(r.listing, "RESTART DATA READ"), -1);
    EXPECT_NE(r.console.find("a restart run cannot write the file it reads"), std::string::npos);
    EXPECT_EQ(dir.Read("RESTART1"), records);
    std::remove(dir.File("same.lst").c_str());
  }
}

// An existing restart output file is replaced when the run writes its first
// record, and left as it is by a run that writes none.
TEST(RestartRun, OutputFileIsReplacedOnlyByARunThatWrites) {
  const std::string old_records(3 * kRecordBytes, 'x');
  {
    e2e::TempDir dir;
    dir.Write("RESTART1", old_records);
    ASSERT_EQ(RunIn(dir, Writer("10", "0.0"), "write").status, 0);
    const std::string r = dir.Read("RESTART1");
    EXPECT_EQ(r.size(), kRecordBytes);
    // NTSTEP: block 3 item 79, after 77 single values and SWR.
    EXPECT_EQ(IntAt(r, kBlock3 + (77 + MaxRegions) * 4), 10);
  }
  {
    e2e::TempDir dir;
    dir.Write("RESTART1", old_records);
    ASSERT_EQ(RunIn(dir, Writer("0", "0.0"), "write").status, 0);
    EXPECT_EQ(dir.Read("RESTART1"), old_records);
  }
}

}  // namespace
}  // namespace quarling
