// Restart files of a build with other capacities are refused, not misread.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "driver/restart.h"
#include "state/state.h"

namespace quarling {
namespace {

// A whole record's worth of bytes as a build with other capacities would
// write it: a released build's record carries a capacity header, an enlarged
// build's record has none.
std::vector<uint8_t> ForeignRecord() {
  std::vector<uint8_t> bytes(RestartRecordBytes + 64, 0);
  if (ReleasedCapacities) {
    const uint8_t mark[4] = {'Q', 'C', 'A', 'P'};
    for (int n = 0; n < 4; ++n) bytes[n] = mark[n];
    bytes[4] = 100;  // a build with 100 blocks in x
  }
  return bytes;
}

TEST(RestartCapacities, ARecordOfAnotherBuildIsRefused) {
  const std::vector<uint8_t> bytes = ForeignRecord();
  std::FILE* in = std::tmpfile();
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), in), bytes.size());
  std::rewind(in);
  auto s = NewReservoirState();
  s->NSTEP = s->IRSTRT = 10;
  std::ostringstream out;
  Listing L(out);
  EXPECT_FALSE(RestartStore().Read(in, L, *s));
  std::fclose(in);
  EXPECT_EQ(s->FatalErrorCount, 1);
  EXPECT_NE(out.str().find("WAS WRITTEN BY A BUILD WITH OTHER CAPACITIES"), std::string::npos)
      << out.str();
  EXPECT_EQ(s->NX, 0);  // nothing of the record reached the state
}

TEST(RestartCapacities, OwnRecordsCarryTheirCapacitiesWhenNotReleased) {
  auto s = NewReservoirState();
  s->NX = s->NY = s->NZ = 1;
  static RestartRecord record;
  EncodeRestartRecord(*s, record);
  EXPECT_TRUE(RestartRecordCapacitiesMatch(record.bytes, RestartRecordBytes));
  EXPECT_EQ(RestartHeaderBytes == 0, ReleasedCapacities);
}

}  // namespace
}  // namespace quarling
