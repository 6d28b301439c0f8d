#include "deck/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarling {

namespace {

// A chain of symbolic links longer than this is not followed further (the
// system's own limit on link chains is of the same order).
constexpr int kMaxLinkDepth = 40;

struct Identity {
  bool known = false;   // false: the name leads nowhere that can be identified
  bool exists = false;  // the file itself (dev, ino) or its directory entry (dev, ino, base)
  dev_t dev = 0;
  ino_t ino = 0;
  std::string base;
};

void SplitName(const std::string& name, std::string& dir, std::string& base) {
  const size_t slash = name.find_last_of('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  base = slash == std::string::npos ? name : name.substr(slash + 1);
}

// A name that does not lead to an existing file may still be a symbolic link
// to a file not yet created: the file would be created where the link points.
std::string FollowDanglingLinks(std::string name) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    char target[4096];
    const ssize_t n = ::readlink(name.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    const std::string link(target, static_cast<size_t>(n));
    if (link[0] == '/') {
      name = link;
    } else {
      std::string dir, base;
      SplitName(name, dir, base);
      name = dir + "/" + link;
    }
  }
  return name;
}

Identity Identify(const std::string& name) {
  Identity id;
  struct stat info;
  if (::stat(name.c_str(), &info) == 0) {
    id.known = id.exists = true;
    id.dev = info.st_dev;
    id.ino = info.st_ino;
    return id;
  }
  std::string dir;
  SplitName(FollowDanglingLinks(name), dir, id.base);
  if (id.base.empty() || id.base == "." || id.base == "..") return id;
  if (::stat(dir.c_str(), &info) != 0) return id;
  id.known = true;
  id.dev = info.st_dev;
  id.ino = info.st_ino;
  return id;
}

// Empty for a regular file; otherwise what the file is.
std::string KindReason(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return {};
  const char* kind = S_ISFIFO(info.st_mode)  ? "a FIFO"
                     : S_ISCHR(info.st_mode) ? "a character device"
                     : S_ISBLK(info.st_mode) ? "a block device"
                     : S_ISSOCK(info.st_mode) ? "a socket"
                     : S_ISDIR(info.st_mode) ? "a directory"
                                             : "not a file of data";
  return std::string("Not a regular file (") + kind + ")";
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  const Identity x = Identify(a);
  const Identity y = Identify(b);
  if (!x.known || !y.known || x.exists != y.exists) return false;
  return x.dev == y.dev && x.ino == y.ino && x.base == y.base;
}

RegularFileOpen OpenRegularFile(const std::string& name, int flags, unsigned mode) {
  RegularFileOpen result;
  struct stat info;
  // Refused before the open: opening a FIFO or a device can wait or act.
  if (::stat(name.c_str(), &info) == 0) {
    result.reason = KindReason(info);
    if (!result.reason.empty()) return result;
  }
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY, static_cast<mode_t>(mode));
  if (fd < 0) {
    result.error = errno;
    result.reason = std::strerror(result.error);
    return result;
  }
  // The name may have been replaced between the check and the open.
  if (::fstat(fd, &info) != 0) {
    result.error = errno;
    result.reason = std::strerror(result.error);
    ::close(fd);
    return result;
  }
  result.reason = KindReason(info);
  if (!result.reason.empty()) {
    ::close(fd);
    return result;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  result.fd = fd;
  return result;
}

}  // namespace quarling
