// Damaged restart records: a record written by a real run with one word
// changed is either refused, with a message naming the value and exit status
// 1, or used, and then every value it gave the run is in range. The record
// checks are held to the separate statement of those ranges in
// support/restart_values.h.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "deck/listing.h"
#include "driver/restart.h"
#include "state/state.h"
#include "support/capacities.h"
#include "support/e2e.h"
#include "support/restart_values.h"
#include "support/text.h"

namespace quarling {
namespace {

using testing_support::ValueOutOfRange;

using testing::ReadDeck;

// The record the waterflood of restart_write.dat writes at the beginning of
// step 10 (its schedule), read once.
const std::string& WrittenRecord() {
  static const std::string record = [] {
    e2e::TempDir dir;
    dir.Write("write.dat", ReadDeck("restart_write.dat"));
    const e2e::RunResult r = e2e::RunExecutable(dir, {"write.dat", "write.lst"}, "write.lst");
    EXPECT_EQ(r.status, 0) << r.console;
    return dir.Read("RESTART1");
  }();
  return record;
}

std::unique_ptr<RestartRecord> RecordOf(const std::string& bytes) {
  auto r = std::make_unique<RestartRecord>();
  EXPECT_EQ(bytes.size(), sizeof r->bytes);
  std::memcpy(r->bytes, bytes.data(), std::min(bytes.size(), sizeof r->bytes));
  return r;
}

std::string BytesOf(const RestartRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.bytes), sizeof r.bytes);
}

// Decodes a record and runs the record checks on it as the restart read does.
struct Checked {
  bool accepted = false;
  std::string message;  // the refusal, without its leading "     -----"
  std::unique_ptr<ReservoirState> values = NewReservoirState();
};

Checked Check(const RestartRecord& record, int32_t nstep = 10) {
  Checked c;
  DecodeRestartRecord(record, *c.values);
  auto s = NewReservoirState();
  s->NSTEP = nstep;
  std::ostringstream out;
  Listing L(out);
  c.accepted = CheckRestartRecord(L, *s, *c.values);
  EXPECT_EQ(s->FatalErrorCount, c.accepted ? 0 : 1);
  const std::string text = out.str();
  const size_t at = text.find("-----");
  if (at != std::string::npos) c.message = text.substr(at + 5, text.find('\n', at) - at - 5);
  return c;
}

// The number of bytes from the first to the last in which two records differ
// (values of block 2 after the well names and of block 3 do not start at a
// multiple of 4, so the span is measured rather than aligned words).
size_t ChangedSpan(const std::string& a, const std::string& b) {
  size_t first = a.size(), last = 0;
  for (size_t n = 0; n < a.size() && n < b.size(); ++n) {
    if (a[n] == b[n]) continue;
    if (first == a.size()) first = n;
    last = n;
  }
  return first == a.size() ? 0 : last - first + 1;
}

TEST(RestartValues, RecordsOfRealRunsAreAccepted) {
  const Checked c = Check(*RecordOf(WrittenRecord()));
  EXPECT_TRUE(c.accepted) << c.message;
  EXPECT_EQ(ValueOutOfRange(*c.values), "");
  // The fuzz seeds: records of other decks (wells of several kinds, a small
  // grid, two records in one file).
  const std::filesystem::path seeds =
      std::filesystem::path(QUARLING_DECKS) / ".." / ".." / "fuzz" / "seeds" / "restart";
  if (!ReleasedCapacities) GTEST_SKIP() << "the seeds are records of the released capacities";
  int records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    e2e::TempDir dir;
    const std::string bytes = testing::ReadFile(entry.path().string());
    for (size_t at = 0; at + RestartRecordBytes <= bytes.size(); at += RestartRecordBytes) {
      SCOPED_TRACE(entry.path().filename().string());
      const Checked seed = Check(*RecordOf(bytes.substr(at, RestartRecordBytes)));
      EXPECT_TRUE(seed.accepted) << seed.message;
      EXPECT_EQ(ValueOutOfRange(*seed.values), "");
      ++records;
    }
  }
  EXPECT_GE(records, 4);
}

// One word of the written record changed through its decoded state.
struct Damage {
  const char* label;
  std::function<void(ReservoirState&)> change;
  const char* refusal;  // the message; nullptr when the value is one the input also accepts
};

// The change is made on the decoded state, and the words it changes in the
// encoded state are copied into the written record (which also holds a word
// the state does not keep, so the whole record is not encoded again).
std::string Damaged(const Damage& d) {
  const std::string& original = WrittenRecord();
  auto s = NewReservoirState();
  DecodeRestartRecord(*RecordOf(original), *s);
  RestartRecord before, after;
  EncodeRestartRecord(*s, before);
  d.change(*s);
  EncodeRestartRecord(*s, after);
  std::string bytes = original;
  const std::string a = BytesOf(before), b = BytesOf(after);
  for (size_t n = 0; n < a.size(); ++n) {
    if (a[n] != b[n]) bytes[n] = b[n];
  }
  const size_t span = ChangedSpan(original, bytes);
  EXPECT_GE(span, 1u) << d.label;
  EXPECT_LE(span, 4u) << d.label;
  return bytes;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Each case through the real executable: the restart run of restart_read.dat
// at step 10 from the damaged record.
TEST(RestartValues, OneDamagedWordIsRefusedByNameOrIsAValueTheInputAccepts) {
  // The refusals name the released capacities (NX 1 TO 13, NTSTEP 1 TO 1001).
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  const std::string too_many = std::to_string(MaxTableEntries + 5);
  const std::vector<Damage> cases = {
      {"ETI not a number", [](ReservoirState& s) { s.ETI = kNaN; }, "ETI IS NOT A FINITE NUMBER"},
      {"ETI negative", [](ReservoirState& s) { s.ETI = -5.0f; },
       "ETI = -0.5000E+01 IS BELOW  0.0000E+00"},
      {"KSOL 7", [](ReservoirState& s) { s.KSOL = 7; }, "KSOL =          7 IS OUTSIDE    1 TO    4"},
      {"AQMODEL 7 without aquifer blocks", [](ReservoirState& s) { s.AQMODEL = 7; },
       "AQMODEL IS SET BUT NO GRID BLOCK CARRIES ITS AQUIFER CODE"},
      {"AQMODEL 13", [](ReservoirState& s) { s.AQMODEL = 13; },
       "AQMODEL =         13 IS OUTSIDE    0 TO   12"},
      {"well kind 10^6", [](ReservoirState& s) { s.WELLKIND(2) = 1000000; },
       "WELLKIND(2) =    1000000 IS OUTSIDE  -99 TO  999"},
      {"well outside the grid", [](ReservoirState& s) { s.WELLI(1) = 6; },
       "WELLI(1) =          6 IS OUTSIDE    1 TO    5"},
      {"well layers", [](ReservoirState& s) { s.NUMLAYERS(2) = 3; },
       "NUMLAYERS(2) =          3 IS OUTSIDE    1 TO    2"},
      {"well number", [](ReservoirState& s) { s.WELLNUM(1) = -4; },
       "WELLNUM(1) =         -4 IS OUTSIDE    0 TO   50"},
      {"NX", [](ReservoirState& s) { s.NX = 40; }, "NX =         40 IS OUTSIDE    1 TO   13"},
      {"NGAS", [](ReservoirState& s) { s.NGAS(1) = 0; }, "NGAS(1) =          0 IS OUTSIDE    1 TO   25"},
      {"pressure infinite", [](ReservoirState& s) { s.P(2, 3, 1) = kInf; },
       "P IS NOT A FINITE NUMBER AT IJK =    2    3    1"},
      {"pore volume negative", [](ReservoirState& s) { s.PV(1, 1, 2) = -1.0f; },
       "PV = -0.1000E+01 IS BELOW  0.0000E+00 AT IJK =    1    1    2"},
      {"transmissibility negative", [](ReservoirState& s) { s.TX(3, 2, 1) = -2.0f; },
       "TX = -0.2000E+01 IS BELOW  0.0000E+00 AT IJK =    3    2    1"},
      {"water viscosity 0", [](ReservoirState& s) { s.MUW(1, 2) = 0.0f; },
       "MUW(1,2) =  0.0000E+00 IS BELOW  0.1000E-03"},
      {"oil FVF tiny", [](ReservoirState& s) { s.BO(1, 3) = 1.0e-30f; },
       "BO(1,3) =  0.1000E-29 IS BELOW  0.1000E-05"},
      {"first saturation", [](ReservoirState& s) { s.SAT(1, 1) = 0.5f; },
       "SAT(1,1) =  0.5000E+00 IS NOT BELOW  0.0000E+00"},
      {"oil pressures decreasing", [](ReservoirState& s) { s.POT(1, 4) = 100.0f; },
       "POT(1,4) =  0.1000E+03 IS BELOW  0.8000E+03"},
      {"gas density", [](ReservoirState& s) { s.RHOSCG(1) = 0.0f; },
       "RHOSCG(1) =  0.0000E+00 IS NOT ABOVE  0.0000E+00"},
      {"FACT2 0", [](ReservoirState& s) { s.FACT2 = 0.0f; }, "FACT2 =  0.0000E+00 IS NOT ABOVE  0.0000E+00"},
      {"DSMAX 2", [](ReservoirState& s) { s.DSMAX = 2.0f; }, "DSMAX =  0.2000E+01 IS ABOVE  0.1000E+01"},
      {"stabilised without THRUIN", [](ReservoirState& s) { s.FORMULATIONOPTION = 1; },
       "THRUIN =  0.0000E+00 IS NOT ABOVE  0.0000E+00"},
      {"table count", [&](ReservoirState& s) { s.NOIL(1) = MaxTableEntries + 5; },
       "NOIL(1) =         30 IS OUTSIDE    1 TO   25"},
      {"region map", [](ReservoirState& s) { s.IPVT(5, 5, 2) = 2; },
       "IPVT =          2 IS OUTSIDE    1 TO    1 AT IJK =    5    5    2"},
      {"history step", [](ReservoirState& s) { s.StepHistory[HistStep](4) = 5000.0f; },
       "HISTORY STEP(4) =       5000 IS OUTSIDE    0 TO 1000"},
      {"history time", [](ReservoirState& s) { s.StepHistory[HistTime](4) = -1.0f; },
       "HISTORY TIME(4) = -0.1000E+01 IS BELOW  0.0000E+00"},
      {"cumulative infinite", [](ReservoirState& s) { s.CumOil = -kInf; },
       "CUM OIL IS NOT A FINITE NUMBER"},
      {"NTSTEP 0", [](ReservoirState& s) { s.NTSTEP = 0; }, "NTSTEP =          0 IS OUTSIDE    1 TO 1001"},
      {"debug interval that overflows", [](ReservoirState& s) {
         s.DEBUGLSOR = std::numeric_limits<int32_t>::max(); },
       nullptr},  // the next LSOR debug step is 0: never reached, as from a deck
      {"MITER -1", [](ReservoirState& s) { s.MITER = -1; }, nullptr},  // the input warns only
      {"OMEGA 2.5", [](ReservoirState& s) { s.OMEGA = 2.5f; }, nullptr},
      {"REPRS 5", [](ReservoirState& s) { s.REPRS = 5; }, nullptr},
  };
  e2e::TempDir dir;
  dir.Write("read.dat", ReadDeck("restart_read.dat"));
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.label);
    const std::string bytes = Damaged(d);
    const Checked c = Check(*RecordOf(bytes));
    dir.Write("RESTART1", bytes);
    std::filesystem::remove(dir.File("read.lst"));
    const e2e::RunResult r = e2e::RunExecutable(dir, {"read.dat", "read.lst"}, "read.lst");
    if (d.refusal != nullptr) {
      EXPECT_FALSE(c.accepted);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(e2e::LineContaining(r.listing, "-----RESTART RECORD REFUSED"),
                std::string("     -----RESTART RECORD REFUSED AT TIME STEP   10: ") + d.refusal);
      EXPECT_EQ(e2e::FindLine(r.listing, "RESTART DATA READ"), -1);  // nothing reached the state
      EXPECT_NE(e2e::FindLine(r.listing, "-----THE RUN WAS ENDED BY A RESTART RECORD THAT COULD NOT BE"
                                         " READ OR USED IN TIME STEP   10"),
                -1);
    } else {
      // The run goes on from the record; a value the input accepts as well
      // may still be a poor one (an over-relaxation factor of 2.5 diverges),
      // which the run then reports.
      EXPECT_TRUE(c.accepted) << c.message;
      EXPECT_EQ(ValueOutOfRange(*c.values), "");
      EXPECT_NE(e2e::FindLine(r.listing, "RESTART DATA READ AT BEGINNING OF TIME STEP    10"), -1);
      if (r.status != 0) {
        EXPECT_NE(e2e::FindLine(r.listing, "-----THE RUN WAS ENDED BY A FAILURE OF THE PRESSURE SOLUTION"),
                  -1);
      }
    }
  }
}

// Every word of block 3 and a spread of words over blocks 1 and 2, each set
// to values that damage a file typically holds: every record the checks
// accept has all its values in range.
TEST(RestartValues, EveryAcceptedDamagedRecordHasItsValuesInRange) {
  // Some 20 000 decodes of the whole record: minutes for the record of a
  // build with larger capacities, whose checks are the same code.
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  const std::string& original = WrittenRecord();
  ASSERT_EQ(original.size(), static_cast<size_t>(RestartRecordBytes));
  const uint32_t values[] = {0u,
                             0xFFFFFFFFu,  // -1
                             7u,
                             1000000u,
                             std::bit_cast<uint32_t>(kNaN),
                             std::bit_cast<uint32_t>(kInf),
                             std::bit_cast<uint32_t>(-1.0f),
                             std::bit_cast<uint32_t>(1.0e30f)};
  // The values of the record: those of block 1 and of block 2 up to the well
  // names, then (two bytes out of step with the file) the rest of block 2
  // and block 3.
  namespace layout = restart_layout;
  const size_t block2 = RestartHeaderBytes + RestartBlock1Bytes;
  const size_t names = block2 + 2 * layout::kRegionVector + HistoryQuantities * layout::kHistoryArray +
                       6 * layout::kWellVector;
  const size_t after_names = names + layout::kWellNames;
  const size_t block3 = block2 + RestartBlock2Bytes;
  std::vector<size_t> words;
  for (size_t at = RestartHeaderBytes; at + 4 <= names; at += 4 * 97) words.push_back(at);
  for (size_t at = after_names; at < block3; at += 4 * 13) words.push_back(at);
  for (size_t at = block3; at + 4 <= original.size(); at += 4) words.push_back(at);
  auto record = RecordOf(original);
  auto values_read = NewReservoirState();
  auto messages = NewReservoirState();
  int accepted = 0, refused = 0;
  for (size_t at : words) {
    for (uint32_t value : values) {
      std::memcpy(record->bytes, original.data(), original.size());
      for (int b = 0; b < 4; ++b) record->bytes[at + b] = static_cast<uint8_t>(value >> (8 * b));
      DecodeRestartRecord(*record, *values_read);
      messages->NSTEP = 10;
      messages->FatalErrorCount = 0;
      std::ostringstream out;
      Listing L(out);
      if (!CheckRestartRecord(L, *messages, *values_read)) {
        ++refused;
        EXPECT_EQ(messages->FatalErrorCount, 1);
        EXPECT_NE(out.str().find("-----RESTART RECORD REFUSED AT TIME STEP   10: "), std::string::npos);
        continue;
      }
      ++accepted;
      EXPECT_EQ(ValueOutOfRange(*values_read), "") << "word at byte " << at << " set to " << value;
    }
  }
  // Damage outside the grid, the wells and the tables in use, or to a value
  // whose every finite setting the input accepts too (a balance, a switch),
  // is used; the rest is refused.
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace quarling
