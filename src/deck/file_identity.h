#pragma once
// Identity and kind of the files a run names: the deck, the listing, the
// restart files and the results files. Two names are the same file when they
// lead to the same device and inode, whatever the path (a second hard link, a
// symbolic link, "./name"); a name that does not exist yet is identified by
// the directory entry it would create (its resolved directory and last
// component). Restart and results files are binary or table files that the
// run reads to their end or replaces: only regular files qualify, and a FIFO,
// a device or a socket is refused without waiting on it.
#include <string>

namespace quarling {

// True when both names lead to the same file, or, when neither exists yet,
// to the same directory entry. A blank name is no file and matches nothing.
bool SameFile(const std::string& a, const std::string& b);

// The result of OpenRegularFile: the descriptor, or -1 with the reason
// (the operating system's, or "Not a regular file (a FIFO)" and the like)
// and the errno of a failed open (0 when the file was refused for its kind).
struct RegularFileOpen {
  int fd = -1;
  int error = 0;
  std::string reason;
};

// Opens `name` with the open(2) flags and creation mode when it is a regular
// file, or does not exist and the flags create it. Anything else is refused
// before it is opened, and checked again on the open descriptor; the open
// itself never waits (O_NONBLOCK, cleared once the file is known to be
// regular) and never takes a terminal as controlling terminal.
RegularFileOpen OpenRegularFile(const std::string& name, int flags, unsigned mode);

}  // namespace quarling
