// Linked into every fuzz target with -Wl,--wrap=open: the simulator's open()
// calls (restart files a fuzzed run head names, with O_CREAT) never create or
// touch a file. Each gets a fresh, empty in-memory file (a regular file, as
// the simulator requires of restart files), except the one name a target
// serves from memory with its bytes.
#include "no_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

const char* g_name = nullptr;
const uint8_t* g_data = nullptr;
size_t g_size = 0;

int MemoryFile(const uint8_t* data, size_t size) {
  const int fd = ::memfd_create("quarling-fuzz", 0);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

namespace quarling_fuzz {

void ServeFile(const char* name, const uint8_t* data, size_t size) {
  g_name = name;
  g_data = data;
  g_size = size;
}

}  // namespace quarling_fuzz

extern "C" int __wrap_open(const char* path, int /*flags*/, ...) {
  const bool served = g_name != nullptr && path != nullptr && std::strcmp(path, g_name) == 0;
  return MemoryFile(served ? g_data : nullptr, served ? g_size : 0);
}
