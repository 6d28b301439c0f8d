#pragma once
// The files of a run: the input deck (file 20), the listing (file 21) and the
// two restart files (24 input, 25 output). The driver opens them and closes
// them all in the end-of-run sequence; closing a file that was never opened
// does nothing.
#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace quarling {

class ResultsWriter;
class EclipseWriter;

// A stream buffer over a C file, so that the listing can be created with an
// exclusive open and the deck opened with the operating system's reason on
// failure, and both still be read and written as C++ streams.
class CFileBuf : public std::streambuf {
 public:
  CFileBuf() = default;
  CFileBuf(const CFileBuf&) = delete;
  CFileBuf& operator=(const CFileBuf&) = delete;
  ~CFileBuf() override { Close(); }

  void Attach(std::FILE* file) { file_ = file; }
  bool IsOpen() const { return file_ != nullptr; }
  // Writes what is buffered and closes the file; false when a write or the
  // close failed. Closing a buffer without a file succeeds.
  bool Close();

 protected:
  int_type underflow() override;
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool FlushOut();

  static constexpr int kBufferSize = 8192;
  std::FILE* file_ = nullptr;
  char in_[kBufferSize];
  char out_[kBufferSize];
  bool write_failed_ = false;
};

struct RunFiles {
  CFileBuf deck_buf;
  CFileBuf listing_buf;
  std::istream deck{&deck_buf};
  std::ostream listing{&listing_buf};
  std::FILE* restart_in = nullptr;   // file 24
  std::FILE* restart_out = nullptr;  // file 25
  std::string deck_name, listing_name;
  // The --results writer, owned by the driver; null without --results.
  ResultsWriter* results = nullptr;
  // The --eclipse writer, owned by the driver; null without --eclipse.
  EclipseWriter* eclipse = nullptr;
  // False for a reading of the deck that writes no file (--check): the run
  // head then opens no restart file.
  bool open_restart_files = true;

  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() { CloseAll(); }

  // Closes files 20, 21, 24 and 25; false when the listing could not be
  // written completely (the run must then not report success).
  bool CloseAll();
};

// Calls fn with each writer that follows the run (--results, --eclipse), in
// that order, where the run has one.
template <typename Fn>
void ForEachResultWriter(const RunFiles& files, Fn&& fn) {
  if (files.results != nullptr) fn(*files.results);
  if (files.eclipse != nullptr) fn(*files.eclipse);
}

// Result of opening a file: empty on success, otherwise the operating
// system's reason.
using OpenError = std::string;

// File 20: an existing file, read-only.
OpenError OpenDeck(RunFiles& files, const std::string& name);
// File 21: created new; when the name is already in use the open fails,
// already_exists is set and the existing file is left untouched.
OpenError CreateListing(RunFiles& files, const std::string& name, bool& already_exists);
// File 24 of a restart run: binary, read-only, an existing regular file; it
// is never created. missing is set when no file of that name exists.
OpenError OpenRestartInput(std::FILE*& file, const std::string& name, bool& missing);
// File 25: binary, read and update, a regular file created empty when absent
// and never truncated by the open (only the restart code writes it).
OpenError OpenRestartOutput(std::FILE*& file, const std::string& name);

}  // namespace quarling
