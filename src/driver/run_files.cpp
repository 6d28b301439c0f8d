/*
 * Puts the deck and the listing behind C++ streams over C files and opens the two restart files as
 * plain C streams. Each open function returns an empty string on success and the system's error
 * text on failure. A descriptor is opened first and wrapped with fdopen, which gives control over
 * the open flags; a CFileBuf then owns the deck or listing file until Close. A failed listing
 * write is remembered in the buffer and comes out in the result of CloseAll.
 */
#include "driver/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "deck/file_identity.h"

namespace quarling {

bool CFileBuf::FlushOut() {
  const std::ptrdiff_t n = pptr() - pbase();
  if (n > 0 && file_ != nullptr) {
    if (std::fwrite(pbase(), 1, static_cast<size_t>(n), file_) != static_cast<size_t>(n)) {
      // Stays set for the life of the buffer: after one short write, later flushes and the final
      // Close also report failure.
      write_failed_ = true;
    }
  }
  setp(out_, out_ + kBufferSize);
  return !write_failed_;
}

CFileBuf::int_type CFileBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (file_ == nullptr) return traits_type::eof();
  const size_t n = std::fread(in_, 1, kBufferSize, file_);
  if (n == 0) return traits_type::eof();
  setg(in_, in_, in_ + n);
  return traits_type::to_int_type(*gptr());
}

// Called when the put area is full or not yet set up. The first character sets up the buffer and
// goes to out_[0]; the 8193rd finds 8192 waiting, writes them out and becomes the new out_[0].
CFileBuf::int_type CFileBuf::overflow(int_type ch) {
  if (file_ == nullptr) return traits_type::eof();
  if (pbase() == nullptr) setp(out_, out_ + kBufferSize);
  if (!FlushOut()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  // An eof argument only asks for a flush; not_eof turns it into another value, so success isn't
  // mistaken for failure.
  return traits_type::not_eof(ch);
}

int CFileBuf::sync() {
  if (file_ == nullptr) return 0;
  if (!FlushOut()) return -1;
  return std::fflush(file_) == 0 ? 0 : -1;
}

bool CFileBuf::Close() {
  if (file_ == nullptr) return true;
  bool ok = FlushOut();
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  return ok && !write_failed_;
}

bool RunFiles::CloseAll() {
  listing.flush();
  deck_buf.Close();
  // Close stands first in the condition so that it runs even when the stream is already bad.
  const bool listing_ok = listing_buf.Close() && !listing.bad();
  if (restart_in != nullptr) std::fclose(restart_in);
  if (restart_out != nullptr) std::fclose(restart_out);
  // Cleared because the destructor calls CloseAll again, and a second fclose on the same stream is
  // undefined.
  restart_in = nullptr;
  restart_out = nullptr;
  return listing_ok;
}

static OpenError Reason(int error) { return std::strerror(error); }

OpenError OpenDeck(RunFiles& files, const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) return Reason(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return Reason(error);
  }
  // A directory opens for reading on some systems but holds no deck.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Reason(EISDIR);
  }
  std::FILE* file = ::fdopen(fd, "r");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return Reason(error);
  }
  files.deck_buf.Attach(file);
  files.deck.clear();
  files.deck_name = name;
  return {};
}

OpenError CreateListing(RunFiles& files, const std::string& name, bool& already_exists) {
  already_exists = false;
  // O_EXCL: the listing is always a new file; an existing one is never touched.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    const int error = errno;
    already_exists = (error == EEXIST);
    return Reason(error);
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return Reason(error);
  }
  files.listing_buf.Attach(file);
  files.listing.clear();
  files.listing_name = name;
  return {};
}

namespace {

// A restart file as a C stream over a regular file (a FIFO, device or socket
// is refused without waiting on it).
OpenError OpenRestartStream(std::FILE*& file, const std::string& name, int flags,
                            const char* mode, int& open_error) {
  file = nullptr;
  const RegularFileOpen opened = OpenRegularFile(name, flags, 0644);
  open_error = opened.error;
  if (opened.fd < 0) return opened.reason;
  std::FILE* f = ::fdopen(opened.fd, mode);
  if (f == nullptr) {
    const int error = errno;
    ::close(opened.fd);
    return Reason(error);
  }
  file = f;
  return {};
}

}  // namespace

OpenError OpenRestartInput(std::FILE*& file, const std::string& name, bool& missing) {
  int error = 0;
  const OpenError reason = OpenRestartStream(file, name, O_RDONLY, "rb", error);
  // error stays 0 after a successful open, so missing is then false.
  missing = error == ENOENT;
  return reason;
}

OpenError OpenRestartOutput(std::FILE*& file, const std::string& name) {
  int error = 0;
  // No O_TRUNC: opening keeps whatever records the file already holds.
  return OpenRestartStream(file, name, O_RDWR | O_CREAT, "r+b", error);
}

}  // namespace quarling
