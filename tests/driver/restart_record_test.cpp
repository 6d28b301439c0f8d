// Restart records on hand-built states: the byte layout (sizes, item offsets,
// little-endian values, every byte carried), the reading with its checks and
// failure messages, and the write schedule.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "deck/listing.h"
#include "driver/restart.h"
#include "state/lookup.h"
#include "state/state.h"
#include "state/table_order.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

using e2e::Columns;

using testing::SplitLines;

// Puts the four bytes together by shifts, so the result does not depend on the host's byte order
// and the offset need not be a multiple of 4. WELLNUM(2), for instance, is read at 72888 + 69674 +
// 4 = 142566. The shifts are done unsigned, so a top byte of 0x80 or more does not shift into a
// sign bit.
int32_t IntAt(const RestartRecord& r, int32_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(r.bytes[offset]) |
                              (static_cast<uint32_t>(r.bytes[offset + 1]) << 8) |
                              (static_cast<uint32_t>(r.bytes[offset + 2]) << 16) |
                              (static_cast<uint32_t>(r.bytes[offset + 3]) << 24));
}

// Takes the bits from IntAt and copies them with memcpy, because reading an integer through a
// float pointer would break the aliasing rules.
float RealAt(const RestartRecord& r, int32_t offset) {
  const uint32_t u = static_cast<uint32_t>(IntAt(r, offset));
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// A small valid state: 2 x 2 x 1 blocks, one region of each kind with its
// tables, run control as the input allows it, one well.
std::unique_ptr<ReservoirState> SmallState() {
  // Every value that the reader checks lies inside its range here, so the refusal tests below can
  // spoil one item and know that it alone causes the message. Items not set keep what
  // NewReservoirState gives them.
  auto s = NewReservoirState();
  s->NX = 2;
  s->NY = 2;
  s->NZ = 1;
  s->NROCK = 1;
  s->NPVT = 1;
  // Region numbers must lie within 1 to NROCK and 1 to NPVT, both 1 here, or the record is
  // refused.
  s->IROCK.Fill(1);
  s->IPVT.Fill(1);
  s->NSAT(1) = 3;
  // The array counts from 0 and the tables from 1, hence sat[n - 1]. The entries increase, which
  // the recorded table order depends on.
  const float sat[] = {-0.1f, 0.5f, 1.1f};
  for (int32_t n = 1; n <= 3; ++n) {
    s->SAT(1, n) = sat[n - 1];
    s->KROW(1, n) = s->KRW(1, n) = 0.5f;
  }
  s->PMAX = 4000.0f;
  s->NOIL(1) = s->NWAT(1) = s->NGAS(1) = 2;
  for (int32_t n = 1; n <= 2; ++n) {
    const float p = n == 1 ? 14.7f : 4000.0f;
    s->POT(1, n) = s->PWT(1, n) = s->PGT(1, n) = s->PRT(1, n) = p;
    s->MUO(1, n) = 1.0f;
    s->BO(1, n) = 1.2f;
    s->MUW(1, n) = 0.5f;
    s->BW(1, n) = 1.0f;
    s->MUG(1, n) = 0.02f;
    s->BG(1, n) = 0.005f;
  }
  s->RHOSCO(1) = 45.0f;
  s->RHOSCW(1) = 62.4f;
  s->RHOSCG(1) = 0.06f;
  s->KSOL = 2;
  s->FACT1 = 1.0f;
  s->FACT2 = 0.5f;
  s->PAMIN = 100.0f;
  s->PAMAX = 10000.0f;
  s->DSMAX = 0.1f;
  s->DPMAX = 200.0f;
  s->NWELLMAX = 1;
  s->WELLNUM(1) = 1;
  s->WELLI(1) = s->WELLJ(1) = s->TOPLAYER(1) = s->NUMLAYERS(1) = 1;
  s->WELLKIND(1) = 1;
  s->P.Fill(3000.0f);
  s->PV.Fill(1000.0f);
  // NSTEP is left for each test to set. Messages that show 90.00 days without the test setting ETI
  // take it from here.
  s->ETI = 90.0f;
  s->IREOPT = 0;
  // Schedule entries count from 1, so this awaits the entry held in RestartSteps[0] and
  // RestartTimes[0].
  s->RestartWriteIndex = 1;
  return s;
}

// The byte offsets and capacity values written out below are those of the
// released capacities; a build with other capacities skips those tests.
bool ReleasedCapacities() {
  return MaxNX == 13 && MaxNY == 10 && MaxNZ == 4 && MaxTableEntries == 25 && MaxRegions == 3 &&
         MaxWells == 50 && MaxWellLayers == 4 && MaxTimeSteps == 1000 && MaxRestartRecords == 5;
}
// This must be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would end only the helper and the test would go on.
#define SKIP_UNLESS_RELEASED_CAPACITIES() \
  if (!ReleasedCapacities()) GTEST_SKIP() << "offsets of the released capacities"

// The byte offsets of the record tables: block 1 starts at 0, block 2 at
// 72 888, block 3 at 152 082.
constexpr int32_t kBlock2 = 72888;
constexpr int32_t kBlock3 = 72888 + 79194;

// The three blocks follow each other without gaps: 72888 + 79194 + 4508 = 156590. The sizeof check
// shows that the struct has no padding either, so its bytes can go to the file as they are.
TEST(RestartRecordLayout, SizesOfTheBlocksAndTheRecord) {
  SKIP_UNLESS_RELEASED_CAPACITIES();
  EXPECT_EQ(RestartBlock1Bytes, 72888);
  EXPECT_EQ(RestartBlock2Bytes, 79194);
  EXPECT_EQ(RestartBlock3Bytes, 4508);
  EXPECT_EQ(RestartRecordBytes, 156590);
  EXPECT_EQ(sizeof(RestartRecord), 156590u);
}

// Each marked element gets a value of its own and is then looked for at a literal offset. The
// offsets are written out rather than computed from the capacities, so a changed item size or
// order shows up here instead of silently making existing restart files unreadable.
TEST(RestartRecordLayout, ItemsOfEachBlockSitAtTheirOffsetsLittleEndian) {
  SKIP_UNLESS_RELEASED_CAPACITIES();
  auto s = SmallState();
  s->AQPAR1(1, 1, 1) = 1.5f;
  s->P(2, 1, 1) = 2500.25f;        // item 12, I fastest
  s->P(1, 2, 1) = 2600.0f;         // one row of 13 blocks further
  s->TX(14, 10, 4) = 7.0f;         // last element of item 23
  s->PID(2, 3) = 0.75f;            // item 29, well slot fastest, then layer
  s->DEPTH(1, 1, 1) = 5010.0f;     // item 40
  s->PBOTOLD(MaxNX, MaxNY, MaxNZ) = 1999.0f;  // last element of block 1
  s->AQREGCUM(3) = -4.0f;          // block 2 item 2
  s->StepHistory[HistStep](9) = 9.0f;   // item 3: integers
  s->StepHistory[HistTime](9) = 90.0f;  // item 4
  s->LIMITCHECK(1) = 1;
  // WELLNAME is a plain array counted from 0, so index 1 is the second well, the same slot as
  // WELLNUM(2) below. Its five characters are copied without a terminating null.
  std::memcpy(s->WELLNAME[1].text, "PROD1", 5);
  s->WELLNUM(2) = 2;
  s->POT(1, 2) = 400.0f;           // item 53, region fastest
  s->CR(3, 25) = 3.0e-6f;          // last element of block 2
  s->KSOL = 2;
  s->ETI = 90.0f;
  s->NTSTEP = 10;
  s->KR3P(2) = 1;
  s->IPVT(MaxNX, MaxNY, MaxNZ) = 3;  // last element of the record
  static RestartRecord r;  // a record of an enlarged build does not fit the stack
  EncodeRestartRecord(*s, r);

  EXPECT_EQ(RealAt(r, 0), 1.5f);
  // An item over all blocks takes 13 x 10 x 4 x 4 = 2080 bytes, so item 12 starts at 11 x 2080 =
  // 22880. I = 2 adds one real of 4 bytes.
  EXPECT_EQ(RealAt(r, 11 * 2080 + 4), 2500.25f);
  EXPECT_EQ(RealAt(r, 11 * 2080 + 13 * 4), 2600.0f);
  // Before item 23 come 19 items of 2080 bytes and three of 800 (50 wells x 4 layers x 4 bytes).
  // TX has 14 x 10 x 4 reals, 2240 bytes, and its last one starts 4 bytes before its end, at
  // 44156.
  EXPECT_EQ(RealAt(r, 19 * 2080 + 3 * 800 + 2240 - 4), 7.0f);
  // After TX come items of 2288 and 2600 bytes and three more well items of 800, which puts item
  // 29 at 51448. Slot 2 of layer 3 is element 1 + 50 x 2 = 101 counted from 0, so it lies 404
  // bytes further, at 51852.
  EXPECT_EQ(RealAt(r, 19 * 2080 + 3 * 800 + 2240 + 2288 + 2600 + 3 * 800 + (1 + 50 * 2) * 4), 0.75f);
  EXPECT_EQ(RealAt(r, 66648), 5010.0f);
  EXPECT_EQ(RealAt(r, 72888 - 4), 1999.0f);
  // The first item of block 2 takes 12 bytes. AQREGCUM(3) lies two reals into the second.
  EXPECT_EQ(RealAt(r, kBlock2 + 12 + 8), -4.0f);
  EXPECT_EQ(IntAt(r, kBlock2 + 24 + 8 * 4), 9);
  // The step numbers before this item fill 1000 x 4 = 4000 bytes. The ninth element is 8 x 4 bytes
  // into each of the two histories.
  EXPECT_EQ(RealAt(r, kBlock2 + 24 + 4000 + 8 * 4), 90.0f);
  EXPECT_EQ(IntAt(r, kBlock2 + 68824), 1);
  // Names are stored as 5 bytes each without a separator, so the second one starts 5 bytes into
  // the item and the string needs an explicit length.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes) + kBlock2 + 69224 + 5, 5), "PROD1");
  EXPECT_EQ(IntAt(r, kBlock2 + 69674 + 4), 2);
  // With the region running fastest, each table entry holds three reals, so entry 2 of region 1
  // starts 3 x 4 = 12 bytes into the item.
  EXPECT_EQ(RealAt(r, kBlock2 + 73494 + 3 * 4), 400.0f);
  EXPECT_EQ(RealAt(r, kBlock2 + 79194 - 4), 3.0e-6f);
  EXPECT_EQ(IntAt(r, kBlock3 + 0), 2);   // NX
  EXPECT_EQ(IntAt(r, kBlock3 + 24), 2);  // KSOL
  EXPECT_EQ(RealAt(r, kBlock3 + 92), 90.0f);
  EXPECT_EQ(IntAt(r, kBlock3 + 320), 10);  // NTSTEP
  EXPECT_EQ(IntAt(r, kBlock3 + 328 + 4), 1);
  EXPECT_EQ(IntAt(r, kBlock3 + 340), 1);   // NROCK
  EXPECT_EQ(IntAt(r, kBlock3 + 348), 1);   // IROCK(1,1,1) of a fresh state
  // IROCK and IPVT close the record: 348 + 2 x 2080 = 4508, the size of block 3.
  EXPECT_EQ(IntAt(r, 156590 - 4), 3);
  // Little-endian bytes whatever the host: 90.0f is 0x42B40000.
  EXPECT_EQ(r.bytes[kBlock3 + 92], 0x00);
  EXPECT_EQ(r.bytes[kBlock3 + 94], 0xB4);
  EXPECT_EQ(r.bytes[kBlock3 + 95], 0x42);
  EXPECT_EQ(r.bytes[kBlock3 + 320], 10);
  EXPECT_EQ(r.bytes[kBlock3 + 321], 0);
}

// Decoding a record whose every byte is distinct and re-encoding it gives the
// same bytes: every byte belongs to exactly one item, none is skipped or read
// twice.
TEST(RestartRecordLayout, EveryByteIsCarriedThroughTheState) {
  SKIP_UNLESS_RELEASED_CAPACITIES();
  auto pattern = std::make_unique<RestartRecord>();
  // Neighbouring bytes differ (n = 0, 1, 2 give 3, 10, 17), so an item read or written a byte or
  // an element off changes the result.
  for (int32_t n = 0; n < RestartRecordBytes; ++n) {
    // Bytes below 0x40 keep every real finite.
    pattern->bytes[n] = static_cast<uint8_t>((n * 7 + 3) & 0x3F);
  }
  // The step-number history is held as reals: its integers stay small, and
  // the item for the tables' bubble-point pressure is written as 0.
  for (int32_t n = kBlock2 + 24; n < kBlock2 + 4024; n += 4) {
    pattern->bytes[n + 2] = 0;
    pattern->bytes[n + 3] = 0;
  }
  std::memset(pattern->bytes + kBlock3 + 96, 0, 4);
  auto s = NewReservoirState();
  DecodeRestartRecord(*pattern, *s);
  auto again = std::make_unique<RestartRecord>();
  // 0xFF cannot occur in the pattern, whose bytes stay at or below 0x3F, so a byte that the
  // encoder leaves out shows up as a difference.
  std::memset(again->bytes, 0xFF, sizeof again->bytes);
  EncodeRestartRecord(*s, *again);
  // Only the first differing offset is kept, so a shifted item gives one failure with its position
  // instead of one for each byte after it.
  int32_t first_difference = -1;
  for (int32_t n = 0; n < RestartRecordBytes && first_difference < 0; ++n) {
    if (pattern->bytes[n] != again->bytes[n]) first_difference = n;
  }
  EXPECT_EQ(first_difference, -1);
}

// DELT, NN and DX get values in the target before decoding and must survive it, while P and NX
// must be replaced. A new state member that is not stored in the record has to survive in the same
// way.
TEST(RestartRecordLayout, DecodingTouchesOnlyRecordMembers) {
  auto source = SmallState();
  source->P(1, 1, 1) = 2750.0f;
  static RestartRecord r;  // a record of an enlarged build does not fit the stack
  EncodeRestartRecord(*source, r);
  auto target = NewReservoirState();
  target->DELT = 12.5f;  // not in the record
  target->NN = 40;
  target->DX(1, 1, 1) = 200.0f;
  DecodeRestartRecord(r, *target);
  EXPECT_EQ(target->P(1, 1, 1), 2750.0f);
  EXPECT_EQ(target->NX, 2);
  EXPECT_EQ(target->DELT, 12.5f);
  EXPECT_EQ(target->NN, 40);
  EXPECT_EQ(target->DX(1, 1, 1), 200.0f);
}

// The record's tables replace the state's: so does the recorded order of
// SAT and RSO, and KROW at 1 - SWR.
TEST(RestartRecordLayout, DecodingRecordsTheOrderOfTheRecordsTables) {
  auto source = SmallState();
  source->RSO(1, 1) = 1.0f;
  source->RSO(1, 2) = 100.0f;
  source->KROW(1, 3) = 1.0f;
  source->SWR(1) = 0.2f;  // KROW at 0.8: 0.5 + 0.3 / 0.6 * 0.5
  static RestartRecord r;
  EncodeRestartRecord(*source, r);
  auto target = NewReservoirState();
  target->NSAT(1) = 3;
  target->SAT(1, 1) = 0.5f;  // out of order, and recorded so
  RecordTableOrder(*target);
  // Makes sure that the target starts with no usable order for SAT. The count of 3 checked below
  // can then come only from DecodeRestartRecord, since RecordTableOrder is not called again.
  ASSERT_EQ(target->Order.SATGUIDE(1).count, 0);
  DecodeRestartRecord(r, *target);
  const TableOrder& o = target->Order;
  EXPECT_EQ(o.recorded, 1);
  EXPECT_EQ(o.SATGUIDE(1).count, 3);
  EXPECT_EQ(o.RSO(1), 2);
  // Exact equality is meant: KROCW keeps the result of this lookup, so it has to be renewed
  // whenever SAT, KROW or SWR changes.
  EXPECT_EQ(o.KROCW(1), LinearLookup(1, source->SAT, source->KROW, 3, 0.8f));
  EXPECT_EQ(o.KROCW(1), 0.75f);
}

// ---------------------------------------------------------------------------
// Reading.

class RestartFile : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, but TearDown still runs, which is why
  // it tests file_ for null.
  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  // Appends a record of `s` taken at the beginning of step ntstep.
  void Append(ReservoirState& s, int32_t ntstep, float eti) {
    // The caller's state is changed, not a copy: NTSTEP and ETI are part of the record, and NTSTEP
    // is what the reader compares with the step it looks for.
    s.NTSTEP = ntstep;
    s.ETI = eti;
    // The record lives on the heap, for it takes more than 150 000 bytes.
    auto r = std::make_unique<RestartRecord>();
    EncodeRestartRecord(s, *r);
    ASSERT_EQ(std::fwrite(r->bytes, 1, sizeof r->bytes, file_), sizeof r->bytes);
  }
  // Leaves a tail shorter than a record, as an interrupted write would.
  void AppendBytes(size_t n) {
    std::vector<uint8_t> bytes(n, 0);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, n, file_), n);
  }
  bool Read(ReservoirState& s, int32_t nstep) {
    // The stream was last written to, and C requires a flush or a repositioning before it may be
    // read. Reading then starts at the first record.
    std::fflush(file_);
    std::rewind(file_);
    // NSTEP is the step whose record is wanted. The listing goes to out_, which keeps growing over
    // several calls unless the test clears it.
    s.NSTEP = nstep;
    Listing L(out_);
    return RestartStore().Read(file_, L, s);
  }
  std::vector<std::string> Listed() const { return SplitLines(out_.str()); }

  std::FILE* file_ = nullptr;
  std::ostringstream out_;
};

// The time is passed as finished text of 10 characters, so the tests also pin its width and its
// two decimals. nstep is the step looked for, ntstep the one found in the record.
std::string ReadLine(int32_t nstep, int32_t ntstep, const char* eti) {
  return Columns({{10, "RESTART DATA READ AT BEGINNING OF TIME STEP " + Listing::FormatInt(nstep, 5) +
                           "; NTSTEP =" + Listing::FormatInt(ntstep, 5) +
                           " AND ELAPSED TIME (ETI) =" + eti + " DAYS."}});
}

// The record for step 10 does not match, yet it is decoded and announced in the listing before the
// next one is read. The state therefore ends with the pressures of the second record, and each try
// adds its own five lines.
TEST_F(RestartFile, RecordsForSteps10And20ReadAtStep20) {
  auto writer = SmallState();
  Append(*writer, 10, 90.0f);
  writer->P.Fill(2900.0f);
  Append(*writer, 20, 190.0f);
  auto s = NewReservoirState();
  EXPECT_TRUE(Read(*s, 20));
  EXPECT_EQ(s->RestartReadTries, 2);
  EXPECT_EQ(s->NTSTEP, 20);
  EXPECT_EQ(s->ETI, 190.0f);
  EXPECT_EQ(s->P(2, 2, 1), 2900.0f);
  EXPECT_EQ(s->FatalErrorCount, 0);
  const std::string rule = Columns({{10, std::string(110, '-')}});
  const std::vector<std::string> expected = {
      " ", rule, ReadLine(20, 10, "     90.00"), rule, " ",
      " ", rule, ReadLine(20, 20, "    190.00"), rule, " ",
  };
  EXPECT_EQ(Listed(), expected);
}

TEST_F(RestartFile, EndOfTheFileBeforeTheMatchingRecordEndsTheRun) {
  auto writer = SmallState();
  Append(*writer, 10, 90.0f);
  writer->P.Fill(2900.0f);
  Append(*writer, 20, 190.0f);
  auto s = NewReservoirState();
  EXPECT_FALSE(Read(*s, 30));
  // The third try is the one that meets the end of the file, so the tries count one more than the
  // 2 records named in the message.
  EXPECT_EQ(s->RestartReadTries, 3);
  EXPECT_EQ(s->FatalErrorCount, 1);
  EXPECT_EQ(s->NTSTEP, 20);  // the last whole record read
  const std::vector<std::string> lines = Listed();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], " ");
  EXPECT_EQ(lines.back(),
            "     -----RESTART INPUT FILE ENDS AFTER  2 RECORDS WITHOUT THE RECORD FOR TIME STEP   30");
}

TEST_F(RestartFile, AnIncompleteRecordIsNotUsed) {
  auto writer = SmallState();
  Append(*writer, 10, 90.0f);
  AppendBytes(100);
  auto s = NewReservoirState();
  EXPECT_FALSE(Read(*s, 20));
  EXPECT_EQ(s->FatalErrorCount, 1);
  // The 100 bytes never reach the state, which still holds the whole record read before them.
  EXPECT_EQ(s->NTSTEP, 10);
  // The byte counts are formatted with the program's own width and record size, so this test also
  // holds for a build with other capacities.
  EXPECT_EQ(Listed().back(), "     -----RESTART INPUT FILE ENDS WITHIN RECORD  2, AFTER" +
                                 Listing::FormatInt(100, RestartByteCountWidth) + " OF" +
                                 Listing::FormatInt(RestartRecordBytes, RestartByteCountWidth) +
                                 " BYTES (TIME STEP   20)");
}

TEST_F(RestartFile, NoMatchWithinFiveReadsEndsTheRunWithTheLastRecordRead) {
  auto writer = SmallState();
  // Six records are written but only five may be read, so the sixth stays unread and the message
  // shows the time of the fifth, 10 x 5 = 50 days.
  for (int32_t n = 1; n <= 6; ++n) Append(*writer, n, 10.0f * static_cast<float>(n));
  auto s = NewReservoirState();
  EXPECT_FALSE(Read(*s, 7));
  EXPECT_EQ(s->RestartReadTries, 5);
  EXPECT_EQ(s->NTSTEP, 5);
  // Unlike a file that ends too early, running out of tries does not count as a fatal error. A
  // caller has to act on the returned false, not on FatalErrorCount.
  EXPECT_EQ(s->FatalErrorCount, 0);
  const std::vector<std::string> lines = Listed();
  // Five lines for each of the five records read, then the six lines of the failure message: 31.
  ASSERT_EQ(lines.size(), 5u * 5u + 6u);
  const std::string rule = Columns({{10, std::string(110, '-')}});
  const std::vector<std::string> tail(lines.end() - 6, lines.end());
  const std::vector<std::string> expected = {
      " ",
      rule,
      Columns({{10, "ATTEMPT TO READ RESTART DATA FAILED AFTER  5 TRIES AT TIME STEP    7 (TIME =     50.00"
                    " DAYS)."}}),
      Columns({{10, "LAST RESTART TIME STEP READ =    5"}}),
      rule,
      " ",
  };
  EXPECT_EQ(tail, expected);
}

// A record holding dimensions or counts outside the capacities is refused
// whole: the state keeps what it held before the read.
struct RefusedCase {
  const char* name;
  // Spoils one item of a valid state before it is encoded. The lambdas in the table capture
  // nothing, so they convert to this plain function pointer.
  void (*spoil)(ReservoirState&);
  const char* message;
};

// Dimensions and counts are held against the capacities, but IPVT and IROCK against the record's
// own NPVT and NROCK: IPVT = 2 is refused because NPVT is 1, though three regions would fit.
// NOIL(2) shows that tables of regions beyond NPVT are checked too. NWELLMAX may be 0, while
// NSAT(1) must be at least 2.
const RefusedCase kRefused[] = {
    {"NX", [](ReservoirState& s) { s.NX = MaxNX + 1; }, "NX =         14 IS OUTSIDE    1 TO   13"},
    {"NY", [](ReservoirState& s) { s.NY = 0; }, "NY =          0 IS OUTSIDE    1 TO   10"},
    {"NZ", [](ReservoirState& s) { s.NZ = -3; }, "NZ =         -3 IS OUTSIDE    1 TO    4"},
    {"NROCK", [](ReservoirState& s) { s.NROCK = 4; }, "NROCK =          4 IS OUTSIDE    1 TO    3"},
    {"NPVT", [](ReservoirState& s) { s.NPVT = 0; }, "NPVT =          0 IS OUTSIDE    1 TO    3"},
    {"NWELLMAX", [](ReservoirState& s) { s.NWELLMAX = 51; },
     "NWELLMAX =         51 IS OUTSIDE    0 TO   50"},
    {"NOIL", [](ReservoirState& s) { s.NOIL(2) = 26; }, "NOIL(2) =         26 IS OUTSIDE    0 TO   25"},
    {"NSAT", [](ReservoirState& s) { s.NSAT(1) = 1; }, "NSAT(1) =          1 IS OUTSIDE    2 TO   25"},
    {"IPVT", [](ReservoirState& s) { s.IPVT(2, 1, 1) = 2; },
     "IPVT =          2 IS OUTSIDE    1 TO    1 AT IJK =    2    1    1"},
    {"IROCK", [](ReservoirState& s) { s.IROCK(1, 2, 1) = 0; },
     "IROCK =          0 IS OUTSIDE    1 TO    1 AT IJK =    1    2    1"},
};

TEST_F(RestartFile, RecordsOutsideTheCapacitiesAreRefusedWhole) {
  SKIP_UNLESS_RELEASED_CAPACITIES();
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.name);
    // Each case writes its record over the one before. All records have the same size, so the file
    // always holds exactly one.
    std::rewind(file_);
    out_.str("");
    auto writer = SmallState();
    writer->P.Fill(1234.0f);
    c.spoil(*writer);
    Append(*writer, 10, 90.0f);
    auto s = NewReservoirState();
    // The record holds 1234 and the state 3333, so a reader that decoded first and checked
    // afterwards would be caught by the comparison of P below. NX = 0 is the value of a fresh
    // state.
    s->P.Fill(3333.0f);
    EXPECT_FALSE(Read(*s, 10));
    EXPECT_EQ(s->FatalErrorCount, 1);
    EXPECT_EQ(s->P(1, 1, 1), 3333.0f);
    EXPECT_EQ(s->NX, 0);
    EXPECT_EQ(Listed().back(),
              std::string("     -----RESTART RECORD REFUSED AT TIME STEP   10: ") + c.message);
  }
}

// A null stream has to end in a message and a counted error, not in a crash. The record number 1
// is that of the first try.
TEST(RestartRead, AFileThatCannotBeReadIsAFatalError) {
  auto s = NewReservoirState();
  s->NSTEP = 10;
  std::ostringstream out;
  Listing L(out);
  EXPECT_FALSE(RestartStore().Read(nullptr, L, *s));
  EXPECT_EQ(s->FatalErrorCount, 1);
  EXPECT_NE(out.str().find("-----RESTART INPUT FILE CANNOT BE READ (RECORD  1, TIME STEP   10)"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// Writing.

struct DueCase {
  // The first two members are the schedule entry, the next two the step and elapsed time at which
  // WriteIfDue is called.
  int32_t step;
  float time;
  int32_t nstep;
  float eti;
  bool due;
};

// A positive part must equal the current value exactly, and a part that is not positive is not
// compared. With both parts positive both must match: step 10 with day 100 is not due at step 10
// on day 90. A time that the run steps over, such as 365 when it reaches 370, is not made up for,
// and the entry stays awaited.
TEST(RestartWrite, ScheduleEntryIsDueByStepTimeOrBoth) {
  const DueCase cases[] = {
      {10, 0.0f, 10, 90.0f, true},     // step only
      {10, 0.0f, 9, 80.0f, false},
      {0, 365.0f, 37, 365.0f, true},   // time only, met exactly
      {0, 365.0f, 37, 364.99f, false},
      {0, 365.0f, 38, 370.0f, false},  // passed, not met
      {10, 90.0f, 10, 90.0f, true},    // both, at the same step
      {10, 100.0f, 10, 90.0f, false},
      {10, 90.0f, 11, 90.0f, false},
      {0, 0.0f, 1, 0.0f, false},       // an empty entry is never due
      {-1, 0.0f, 7, 60.0f, true},      // neither part positive, not both zero
      {0, -5.0f, 3, 20.0f, true},
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.step << " " << c.time << " at " << c.nstep << " " << c.eti);
    // Each case needs a fresh state, because a write moves RestartWriteIndex on and sets NTSTEP.
    auto s = SmallState();
    s->RestartSteps[0] = c.step;
    s->RestartTimes[0] = c.time;
    s->NSTEP = c.nstep;
    s->ETI = c.eti;
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::ostringstream out;
    Listing L(out);
    // True means that nothing failed, not that a record was written. Whether one was shows in the
    // file position, the index and NTSTEP.
    EXPECT_TRUE(RestartStore().WriteIfDue(f, L, *s));
    const long size = std::ftell(f);
    std::fclose(f);
    EXPECT_EQ(size, c.due ? RestartRecordBytes : 0);
    EXPECT_EQ(s->RestartWriteIndex, c.due ? 2 : 1);
    EXPECT_EQ(s->NTSTEP, c.due ? c.nstep : 0);
    EXPECT_EQ(out.str().empty(), !c.due);
  }
}

TEST(RestartWrite, EntriesAreAwaitedInOrderAndTheMessageNamesStepAndTime) {
  auto s = SmallState();
  s->RestartSteps[0] = 10;
  s->RestartSteps[1] = 0;
  s->RestartTimes[0] = 0.0f;
  s->RestartTimes[1] = 200.0f;
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::ostringstream out;
  Listing L(out);
  // Time 200 comes first but entry 2 is not awaited yet.
  s->NSTEP = 5;
  s->ETI = 200.0f;
  // Only the awaited entry is compared, so this call writes nothing although day 200 matches entry
  // 2. That entry is met later, when the time is 200 again at step 21.
  EXPECT_TRUE(RestartStore().WriteIfDue(f, L, *s));
  EXPECT_EQ(s->RestartWriteIndex, 1);
  s->NSTEP = 10;
  s->ETI = 90.0f;
  EXPECT_TRUE(RestartStore().WriteIfDue(f, L, *s));
  EXPECT_EQ(s->RestartWriteIndex, 2);
  s->NSTEP = 21;
  s->ETI = 200.0f;
  EXPECT_TRUE(RestartStore().WriteIfDue(f, L, *s));
  EXPECT_EQ(s->RestartWriteIndex, 3);
  EXPECT_EQ(std::ftell(f), 2L * RestartRecordBytes);
  std::fclose(f);
  // The rule has 100 dashes and two blank lines follow it, against 110 dashes and one blank line
  // in the message for a record read.
  const std::string rule = Columns({{10, std::string(100, '-')}});
  const std::vector<std::string> expected = {
      " ", rule, Columns({{10, "RESTART RECORD WRITTEN AT BEGINNING OF TIME STEP   10 (TIME =     90.00 DAYS)"}}),
      rule, " ", " ",
      " ", rule, Columns({{10, "RESTART RECORD WRITTEN AT BEGINNING OF TIME STEP   21 (TIME =    200.00 DAYS)"}}),
      rule, " ", " ",
  };
  EXPECT_EQ(SplitLines(out.str()), expected);
}

TEST(RestartWrite, NothingBeyondTheLastScheduleEntry) {
  auto s = SmallState();
  // One past the last entry means that the schedule is used up. The call has to return before it
  // looks at the schedule arrays or the stream, which is null here.
  s->RestartWriteIndex = MaxRestartRecords + 1;
  s->NSTEP = 10;
  std::ostringstream out;
  Listing L(out);
  EXPECT_TRUE(RestartStore().WriteIfDue(nullptr, L, *s));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(s->RestartWriteIndex, MaxRestartRecords + 1);
}

// The first record a run writes replaces an earlier run's records; later
// records follow it.
TEST(RestartWrite, FirstRecordOfARunReplacesTheOldContents) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  dir.Write("RST", std::string(3 * RestartRecordBytes, 'x'));
  // The mode r+b keeps the old contents, so it is WriteIfDue that has to cut the file, and it does
  // so while RestartWriteIndex is 1. Otherwise old records would remain behind the new one and a
  // later restart could read them.
  std::FILE* f = std::fopen(dir.File("RST").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  auto s = SmallState();
  s->RestartSteps[0] = 10;
  s->RestartSteps[1] = 20;
  std::ostringstream out;
  Listing L(out);
  s->NSTEP = 10;
  EXPECT_TRUE(RestartStore().WriteIfDue(f, L, *s));
  struct stat info;
  // fstat sees only what has left the stream's buffer, so this check also needs the record to be
  // flushed before WriteIfDue returns.
  ASSERT_EQ(::fstat(::fileno(f), &info), 0);
  EXPECT_EQ(info.st_size, RestartRecordBytes);
  s->NSTEP = 20;
  EXPECT_TRUE(RestartStore().WriteIfDue(f, L, *s));
  std::fclose(f);
  const std::string bytes = dir.Read("RST");
  ASSERT_EQ(bytes.size(), 2u * RestartRecordBytes);
  // This works because no value in SmallState encodes to a byte equal to 'x' (0x78). A new value
  // there that does would make the test fail without a fault in the writing.
  EXPECT_EQ(bytes.find('x'), std::string::npos);
}

TEST(RestartWrite, AFailedWriteIsAFatalError) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  dir.Write("RST", "");
  std::FILE* f = std::fopen(dir.File("RST").c_str(), "rb");  // cannot be written
  ASSERT_NE(f, nullptr);
  auto s = SmallState();
  s->RestartSteps[0] = 10;
  s->NSTEP = 10;
  // With index 2 the entry compared is RestartSteps[1], so the error reported is that of the write
  // itself and not of cutting the file.
  s->RestartWriteIndex = 2;  // not the first record: no cut
  s->RestartSteps[1] = 10;
  std::ostringstream out;
  Listing L(out);
  EXPECT_FALSE(RestartStore().WriteIfDue(f, L, *s));
  std::fclose(f);
  EXPECT_EQ(s->FatalErrorCount, 1);
  // The index stays where it was, so a record that failed is not counted as written.
  EXPECT_EQ(s->RestartWriteIndex, 2);
  EXPECT_EQ(SplitLines(out.str()).back(),
            "     -----RESTART RECORD COULD NOT BE WRITTEN AT BEGINNING OF TIME STEP   10 (TIME =     90.00 DAYS)");
}

TEST(RestartFiles, SameFileUnderOneOrTwoNames) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  dir.Write("A", "records");
  // A and B hold the same text, so the comparison further down shows that identity counts and not
  // content.
  dir.Write("B", "records");
  ASSERT_EQ(::link(dir.File("A").c_str(), dir.File("C").c_str()), 0);
  EXPECT_TRUE(SameRestartFile(dir.File("A"), dir.File("A")));
  EXPECT_TRUE(SameRestartFile(dir.File("A"), dir.File("C")));            // a second link
  EXPECT_TRUE(SameRestartFile(dir.File("A"), dir.Path() + "/./A"));
  EXPECT_TRUE(SameRestartFile(dir.File("NEW"), dir.Path() + "/./NEW"));  // not yet created
  EXPECT_FALSE(SameRestartFile(dir.File("A"), dir.File("B")));
  EXPECT_FALSE(SameRestartFile(dir.File("A"), dir.File("NEW")));
  EXPECT_FALSE(SameRestartFile(dir.File("NEW"), dir.File("NEW2")));
  EXPECT_FALSE(SameRestartFile("", ""));
}

}  // namespace
}  // namespace quarling
