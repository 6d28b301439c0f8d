#include "driver/restart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>

#include "deck/file_identity.h"
#include "deck/messages.h"
#include "driver/run_head.h"

namespace quarling {

// At the capacities the program is released with (13 x 10 x 4 blocks, 25 table
// entries, 3 regions, 50 wells of 4 layers, 1000 steps) a record is
// 156 590 bytes in blocks of 72 888, 79 194 and 4 508 bytes, holding 42, 71
// and 85 items; other builds derive their own sizes from the capacities.
inline constexpr bool kReleasedCapacities = ReleasedCapacities && HistoryQuantities == 17;
static_assert(restart_items::BlockItemCount(restart_items::kBlock1) == 42);
static_assert(restart_items::BlockItemCount(restart_items::kBlock2) == 71);
static_assert(restart_items::BlockItemCount(restart_items::kBlock3) == 85);
static_assert(!kReleasedCapacities || RestartBlock1Bytes == 72888);
static_assert(!kReleasedCapacities || RestartBlock2Bytes == 79194);
static_assert(!kReleasedCapacities || RestartBlock3Bytes == 4508);
static_assert(!kReleasedCapacities || RestartRecordBytes == 156590);

namespace {

// The mark of a record header: the bytes "QCAP". Read as the first value of a
// record of the released layout (AQPAR1 of block 1, 1, 1) it would be a real
// of about 1.3E10, which no aquifer parameter takes.
constexpr uint32_t kCapacityMark = 0x50414351u;
constexpr int32_t kCapacities[RestartCapacityCount] = {
    MaxNX, MaxNY, MaxNZ, MaxTableEntries, MaxRegions, MaxWells, MaxWellLayers, MaxTimeSteps,
    MaxRestartRecords};

uint32_t WordAt(const uint8_t* b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The history array of step numbers is written as integers; it holds whole
// step numbers (or 0 beyond the last step), so the conversion is exact.
int32_t StepNumberOf(float v) {
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<int32_t>(v);
}

// Writes the record's values in order, byte by byte, little-endian.
class RecordWriter {
 public:
  explicit RecordWriter(RestartRecord& record) : bytes_(record.bytes) {}

  void operator()(const int32_t& v, const char* = nullptr) { Word(static_cast<uint32_t>(v)); }
  void operator()(const float& v, const char* = nullptr) { Word(std::bit_cast<uint32_t>(v)); }
  template <typename T, int32_t N1, int32_t N2, int32_t N3>
  void operator()(const Array<T, N1, N2, N3>& a, const char*) {
    for (int32_t n = 0; n < a.kSize; ++n) (*this)(a.data[n]);
  }
  template <int32_t N, int32_t M>
  void operator()(const FixedName<N> (&names)[M], const char*) {
    for (int32_t m = 0; m < M; ++m)
      for (int32_t c = 0; c < N; ++c) Byte(static_cast<uint8_t>(names[m].text[c]));
  }
  void StepNumbers(const HistoryArray& h, const char*) {
    for (int32_t n = 0; n < h.kSize; ++n) (*this)(StepNumberOf(h.data[n]));
  }
  // A value the record holds but this program does not keep.
  void UnkeptReal() { (*this)(0.0f); }
  // The capacity header of a build with other than the released capacities.
  void Header() {
    if (RestartHeaderBytes == 0) return;
    Word(kCapacityMark);
    for (int32_t c : kCapacities) (*this)(c);
  }

  int32_t Position() const { return position_; }

 private:
  void Byte(uint8_t b) {
    if (position_ < RestartRecordBytes) bytes_[position_] = b;
    ++position_;
  }
  void Word(uint32_t u) {
    Byte(static_cast<uint8_t>(u & 0xFFu));
    Byte(static_cast<uint8_t>((u >> 8) & 0xFFu));
    Byte(static_cast<uint8_t>((u >> 16) & 0xFFu));
    Byte(static_cast<uint8_t>((u >> 24) & 0xFFu));
  }

  uint8_t* bytes_;
  int32_t position_ = 0;
};

// Reads the record's values in the same order into the state.
class RecordReader {
 public:
  explicit RecordReader(const RestartRecord& record) : bytes_(record.bytes) {}

  void operator()(int32_t& v, const char* = nullptr) { v = static_cast<int32_t>(Word()); }
  void operator()(float& v, const char* = nullptr) { v = std::bit_cast<float>(Word()); }
  template <typename T, int32_t N1, int32_t N2, int32_t N3>
  void operator()(Array<T, N1, N2, N3>& a, const char*) {
    for (int32_t n = 0; n < a.kSize; ++n) (*this)(a.data[n]);
  }
  template <int32_t N, int32_t M>
  void operator()(FixedName<N> (&names)[M], const char*) {
    for (int32_t m = 0; m < M; ++m) {
      for (int32_t c = 0; c < N; ++c) names[m].text[c] = static_cast<char>(Byte());
      names[m].text[N] = '\0';
    }
  }
  void StepNumbers(HistoryArray& h, const char*) {
    for (int32_t n = 0; n < h.kSize; ++n) {
      int32_t step = 0;
      (*this)(step);
      h.data[n] = static_cast<float>(step);
    }
  }
  void UnkeptReal() { (void)Word(); }
  void Header() {
    for (int32_t n = 0; n < RestartHeaderBytes; ++n) (void)Byte();
  }

  int32_t Position() const { return position_; }

 private:
  uint8_t Byte() {
    const uint8_t b = position_ < RestartRecordBytes ? bytes_[position_] : 0;
    ++position_;
    return b;
  }
  uint32_t Word() {
    const uint32_t b0 = Byte(), b1 = Byte(), b2 = Byte(), b3 = Byte();
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
  }

  const uint8_t* bytes_;
  int32_t position_ = 0;
};

void Dashes(Listing& L, int count) { L.at(10).rep('-', count); }

constexpr int kReadRuleLength = 110;
constexpr int kWriteRuleLength = 100;

enum class RecordRead { Whole, EndOfFile, Partial, Error };

RecordRead ReadRecordBytes(std::FILE* in, RestartRecord& record, size_t& got) {
  got = 0;
  if (in == nullptr) return RecordRead::Error;
  got = std::fread(record.bytes, 1, sizeof record.bytes, in);
  if (got == sizeof record.bytes) return RecordRead::Whole;
  if (std::ferror(in)) return RecordRead::Error;
  return got == 0 ? RecordRead::EndOfFile : RecordRead::Partial;
}

// Makes the record about to be written the last one of the file: whatever a
// file held beyond the write position belongs to an earlier series of
// records and must not be read after the new ones. Only regular files are
// cut; a device or pipe has nothing to cut.
bool CutFileAtPosition(std::FILE* out) {
  if (std::fflush(out) != 0) return false;
  const int fd = ::fileno(out);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return true;
  const off_t position = ::ftello(out);
  if (position < 0) return false;
  return ::ftruncate(fd, position) == 0;
}

// A piece that ends before a whole record is refused as foreign only when it
// says so: a capacity mark (or, in an enlarged build, the size of whole
// records of the released layout); otherwise it is incomplete.
bool IsForeignRecord(RecordRead read, const uint8_t* bytes, size_t got) {
  constexpr size_t kReleasedRecordBytes = 156590;
  if (read == RecordRead::Whole) return !RestartRecordCapacitiesMatch(bytes, got);
  if (read != RecordRead::Partial) return false;
  const bool marked = got >= 4 && WordAt(bytes, 0) == kCapacityMark;
  return (marked && !RestartRecordCapacitiesMatch(bytes, got)) ||
         (RestartHeaderBytes != 0 && !marked && got % kReleasedRecordBytes == 0);
}

void PrintRecordRead(Listing& L, const ReservoirState& s) {
  L.nl();
  Dashes(L, kReadRuleLength);
  L.nl().at(10).text("RESTART DATA READ AT BEGINNING OF TIME STEP ").integer(s.NSTEP, 5)
      .text("; NTSTEP =").integer(s.NTSTEP, 5)
      .text(" AND ELAPSED TIME (ETI) =").fix(s.ETI, 10, 2).text(" DAYS.").nl();
  Dashes(L, kReadRuleLength);
  L.nl().end();
}

void PrintReadFailure(Listing& L, const ReservoirState& s) {
  L.nl();
  Dashes(L, kReadRuleLength);
  L.nl().at(10).text("ATTEMPT TO READ RESTART DATA FAILED AFTER").integer(s.RestartReadTries, 3)
      .text(" TRIES AT TIME STEP").integer(s.NSTEP, 5)
      .text(" (TIME =").fix(s.ETI, 10, 2).text(" DAYS).").nl()
      .at(10).text("LAST RESTART TIME STEP READ =").integer(s.NTSTEP, 5).nl();
  Dashes(L, kReadRuleLength);
  L.nl().end();
}

}  // namespace

bool RestartRecordCapacitiesMatch(const uint8_t* bytes, size_t size) {
  const bool marked = size >= 4 && WordAt(bytes, 0) == kCapacityMark;
  if (RestartHeaderBytes == 0) return !marked;
  if (!marked || size < static_cast<size_t>(RestartHeaderBytes)) return false;
  for (int32_t n = 0; n < RestartCapacityCount; ++n) {
    if (static_cast<int32_t>(WordAt(bytes, 4 + 4 * static_cast<size_t>(n))) != kCapacities[n])
      return false;
  }
  return true;
}

void EncodeRestartRecord(const ReservoirState& s, RestartRecord& record) {
  RecordWriter w(record);
  w.Header();
  restart_items::CodeRecord(w, s);
}

void DecodeRestartRecord(const RestartRecord& record, ReservoirState& s) {
  RecordReader r(record);
  r.Header();
  restart_items::CodeRecord(r, s);
  restart_items::FinishDecodedRecord(s);
}

// The record buffer is left as allocated (its pages untouched until a record
// is read or written); the scratch state is a zeroed state.
RestartStore::RestartStore()
    : record_(new RestartRecord), scratch_(NewReservoirState()) {}

RestartStore::~RestartStore() = default;

bool RestartStore::ReadRecord(std::FILE* in, Listing& L, ReservoirState& s) {
  size_t got = 0;
  const RecordRead read = ReadRecordBytes(in, *record_, got);
  if (IsForeignRecord(read, record_->bytes, got)) {
    ReportFatal(s, L, "RESTART RECORD")
        .integer(s.RestartReadTries, 3)
        .text(" WAS WRITTEN BY A BUILD WITH OTHER CAPACITIES; IT IS NOT USED (TIME STEP")
        .integer(s.NSTEP, 5)
        .text(")")
        .end();
    return false;
  }
  switch (read) {
    case RecordRead::Whole:
      return true;
    case RecordRead::EndOfFile:
      ReportFatal(s, L, "RESTART INPUT FILE ENDS AFTER")
          .integer(s.RestartReadTries - 1, 3)
          .text(" RECORDS WITHOUT THE RECORD FOR TIME STEP")
          .integer(s.NSTEP, 5)
          .end();
      return false;
    case RecordRead::Partial:
      ReportFatal(s, L, "RESTART INPUT FILE ENDS WITHIN RECORD")
          .integer(s.RestartReadTries, 3)
          .text(", AFTER")
          .integer(static_cast<int64_t>(got), RestartByteCountWidth)
          .text(" OF")
          .integer(RestartRecordBytes, RestartByteCountWidth)
          .text(" BYTES (TIME STEP")
          .integer(s.NSTEP, 5)
          .text(")")
          .end();
      return false;
    case RecordRead::Error:
      break;
  }
  ReportFatal(s, L, "RESTART INPUT FILE CANNOT BE READ (RECORD")
      .integer(s.RestartReadTries, 3)
      .text(", TIME STEP")
      .integer(s.NSTEP, 5)
      .text(")")
      .end();
  return false;
}

bool RestartStore::Read(std::FILE* in, Listing& L, ReservoirState& s) {
  s.RestartReadTries = 0;
  for (;;) {
    s.RestartReadTries += 1;
    if (!ReadRecord(in, L, s)) return false;
    DecodeRestartRecord(*record_, *scratch_);
    if (!CheckRestartRecord(L, s, *scratch_)) return false;
    DecodeRestartRecord(*record_, s);
    PrintRecordRead(L, s);
    if (s.NTSTEP == s.NSTEP) return true;
    if (s.RestartReadTries < MaxRestartRecords) continue;
    PrintReadFailure(L, s);
    return false;
  }
}

bool RestartStore::WriteIfDue(std::FILE* out, Listing& L, ReservoirState& s) {
  const int32_t c = s.RestartWriteIndex;
  // The schedule holds MaxRestartRecords entries (a longer one is refused in
  // the run head): once they are all written nothing more can become due.
  if (c < 1 || c > MaxRestartRecords) return true;
  const int32_t step = s.RestartSteps[c - 1];
  const float time = s.RestartTimes[c - 1];
  const bool step_matches = !(step > 0) || step == s.NSTEP;
  const bool time_matches = !(time > 0.0f) || time == s.ETI;
  const bool empty_entry = step == 0 && time == 0.0f;
  if (!step_matches || !time_matches || empty_entry) return true;

  s.NTSTEP = s.NSTEP;
  EncodeRestartRecord(s, *record_);
  bool written = out != nullptr;
  if (written && c == 1) written = CutFileAtPosition(out);
  if (written) {
    written = std::fwrite(record_->bytes, 1, sizeof record_->bytes, out) == sizeof record_->bytes;
  }
  if (written) written = std::fflush(out) == 0;
  if (!written) {
    ReportFatal(s, L, "RESTART RECORD COULD NOT BE WRITTEN AT BEGINNING OF TIME STEP")
        .integer(s.NSTEP, 5)
        .text(" (TIME =")
        .fix(s.ETI, 10, 2)
        .text(" DAYS)")
        .end();
    return false;
  }

  L.nl();
  Dashes(L, kWriteRuleLength);
  L.nl().at(10).text("RESTART RECORD WRITTEN").text(" AT BEGINNING OF TIME STEP").integer(s.NTSTEP, 5)
      .text(" (TIME =").fix(s.ETI, 10, 2).text(" DAYS)").nl();
  Dashes(L, kWriteRuleLength);
  L.nl().nl().end();
  s.RestartWriteIndex = c + 1;
  return true;
}

RestartStepStart RestartStore::ReadAtStepStart(RunFiles& files, Listing& L, ReservoirState& s) {
  if (!IsRestartRun(s)) return RestartStepStart::Continue;
  if (s.NSTEP < s.IRSTRT) return RestartStepStart::SkipStep;
  if (s.NSTEP > s.IRSTRT) return RestartStepStart::Continue;
  return Read(files.restart_in, L, s) ? RestartStepStart::Continue : RestartStepStart::Failed;
}

bool RestartStore::WriteAtStepStart(RunFiles& files, Listing& L, ReservoirState& s) {
  if (!UsesRestartFiles(s)) return true;
  return WriteIfDue(files.restart_out, L, s);
}

bool CheckRestartRunLimits(Listing& L, ReservoirState& s) {
  const int32_t errors = s.FatalErrorCount;
  const bool nn_usable = s.NN >= 1 && s.NN <= MaxTimeSteps;
  if (!nn_usable) ReportFatal(s, L, "MAX # OF TIME STEPS ERROR").end();
  if (!(s.TMAX > 0.0f)) ReportFatal(s, L, "TMAX ERROR").end();
  if (nn_usable && s.IRSTRT > s.NN) {
    ReportFatal(s, L,
                "RESTART TIME STEP (IRSTRT) OF A RESTART RUN MUST NOT EXCEED THE MAXIMUM NUMBER OF"
                " TIME STEPS (NN), IRSTRT =")
        .integer(s.IRSTRT, 11)
        .text(", NN =")
        .integer(s.NN, 11)
        .end();
  }
  return s.FatalErrorCount == errors;
}

bool SameRestartFile(const std::string& in_name, const std::string& out_name) {
  return SameFile(in_name, out_name);
}

}  // namespace quarling
