#pragma once
// Restart records: a binary image of the simulation state, written into the
// restart output file (file 25) at the steps and times of the run head's
// schedule, and read back from the restart input file (file 24) by a restart
// run at its restart step, so that it continues exactly as the run that wrote
// the record would have.
//
// A record is three blocks of raw values back to back, with no length fields
// or markers: 32-bit signed integers and 32-bit IEEE reals, both
// little-endian whatever the host, names as 5 bytes of text. Every array is
// written at its full capacity in storage order (first index fastest), so the
// record size follows from the capacities alone.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "deck/listing.h"
#include "driver/restart_items.h"
#include "driver/run_files.h"
#include "state/state.h"

namespace quarling {

namespace restart_layout {
inline constexpr int32_t kWord = restart_items::kWord;  // one integer or real
inline constexpr int32_t kBlockArray = MaxBlocks * kWord;
inline constexpr int32_t kWellLayerArray = WellLayerArray::kSize * kWord;
inline constexpr int32_t kFaceArrays =
    (FaceXArray::kSize + FaceYArray::kSize + FaceZArray::kSize) * kWord;
inline constexpr int32_t kRegionVector = MaxRegions * kWord;
inline constexpr int32_t kRegionTable = RegionTable::kSize * kWord;
inline constexpr int32_t kWellVector = MaxWells * kWord;
inline constexpr int32_t kWellNames = MaxWells * WellNameLength;
inline constexpr int32_t kHistoryArray = MaxTimeSteps * kWord;
}  // namespace restart_layout

// The sizes of the three blocks, from their items (driver/restart_items.h).
inline constexpr int32_t RestartBlock1Bytes = restart_items::BlockBytes(restart_items::kBlock1);
inline constexpr int32_t RestartBlock2Bytes = restart_items::BlockBytes(restart_items::kBlock2);
inline constexpr int32_t RestartBlock3Bytes = restart_items::BlockBytes(restart_items::kBlock3);

// A build with other capacities than the released ones writes its record
// behind a header that names them: a four-byte mark and the nine capacities.
// A record of the released layout has no header, so a released build keeps
// its 156 590-byte records, and each build refuses the other's files instead
// of misreading them.
inline constexpr int32_t RestartCapacityCount = 9;
inline constexpr int32_t RestartHeaderBytes =
    ReleasedCapacities ? 0 : (1 + RestartCapacityCount) * restart_layout::kWord;
inline constexpr int32_t RestartRecordBytes =
    RestartHeaderBytes + RestartBlock1Bytes + RestartBlock2Bytes + RestartBlock3Bytes;

// The byte image of one record.
struct RestartRecord {
  uint8_t bytes[RestartRecordBytes];
};

// Width of the byte counts in the messages about an incomplete record.
inline constexpr int RestartByteCountWidth = RestartRecordBytes < 1000000 ? 7 : 10;

// True when a record (or its first `size` bytes) comes from a build with the
// capacities of this one.
bool RestartRecordCapacitiesMatch(const uint8_t* bytes, size_t size);

// State to bytes and back; only the members the record holds are touched.
void EncodeRestartRecord(const ReservoirState& s, RestartRecord& record);
void DecodeRestartRecord(const RestartRecord& record, ReservoirState& s);

// Checks every value of a decoded record (values) with the ranges the input
// sections enforce: dimensions, region, well and table counts within the
// capacities, region maps, every real a finite number, option codes, aquifer
// codes, the well table inside the table and the grid, the tables of the
// regions in use as the table section checks them, run control as run
// control checks it, non-negative times and sizes. The first value outside
// its range is one fatal message counted in s, naming the value; the record
// layout is untouched. True when the record can be used.
bool CheckRestartRecord(Listing& listing, ReservoirState& s, const ReservoirState& values);

// A restart run reads no run control: its NN and TMAX are those of its run
// head. Checks them as run control does (NN within 1..MaxTimeSteps, the
// length of the step history; TMAX greater than 0) and that the restart step
// leaves a step to simulate (IRSTRT not beyond NN). Each failure is a fatal
// message counted in s; true when the run can go on.
bool CheckRestartRunLimits(Listing& listing, ReservoirState& s);

// The first work of every step of the time-step loop.
enum class RestartStepStart {
  Continue,  // the step goes on
  SkipStep,  // a restart run before its restart step: the step does nothing
  Failed,    // the restart read failed; the run ends
};

// The restart reading and writing of a run, with the byte image of one record
// and a scratch state. A record read is first decoded into the scratch state
// and checked; only a usable record is decoded into the run's state. The
// time-step loop holds one for the run, allocated before the first step.
class RestartStore {
 public:
  RestartStore();
  ~RestartStore();
  RestartStore(const RestartStore&) = delete;
  RestartStore& operator=(const RestartStore&) = delete;

  // Reading at NSTEP = IRSTRT: reads records from `in` until the one written
  // at the beginning of this step. False, after its message, when no record
  // matches within five reads, the file ends before a whole record, a record
  // cannot be used or the file cannot be read; nothing of a refused or
  // incomplete record reaches the state.
  bool Read(std::FILE* in, Listing& listing, ReservoirState& s);

  // Writing at the beginning of a step, when the awaited schedule entry is
  // due: the record goes to `out` at its current position, and the first
  // record a run writes replaces whatever the file held beyond that position.
  // False, after a fatal message, when the record could not be written.
  bool WriteIfDue(std::FILE* out, Listing& listing, ReservoirState& s);

  // In a restart run: nothing before IRSTRT, the restart read at IRSTRT from
  // file 24.
  RestartStepStart ReadAtStepStart(RunFiles& files, Listing& listing, ReservoirState& s);
  // In every run with restart files: the restart write to file 25 when due.
  // False when the run is to end.
  bool WriteAtStepStart(RunFiles& files, Listing& listing, ReservoirState& s);

 private:
  // One read of the restart step: true when a whole record of this build's
  // capacities was read into the record buffer, after the message otherwise.
  bool ReadRecord(std::FILE* in, Listing& listing, ReservoirState& s);

  std::unique_ptr<RestartRecord> record_;
  std::unique_ptr<ReservoirState> scratch_;
};

// True when the two restart file names lead to the same file (one name, the
// same existing file under two names, or the same directory entry not yet
// created). A restart run that would write the file it reads is refused.
bool SameRestartFile(const std::string& in_name, const std::string& out_name);

}  // namespace quarling
