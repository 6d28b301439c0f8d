// Linked into every fuzz target with -Wl,--wrap=open: the simulator's open()
// calls (the restart files a fuzzed run head names, with O_CREAT) reach
// /dev/null instead, so arbitrary names never create or touch a file.
#include <fcntl.h>

extern "C" int __real_open(const char* path, int flags, ...);

extern "C" int __wrap_open(const char* /*path*/, int flags, ...) {
  return __real_open("/dev/null", flags & ~(O_CREAT | O_EXCL | O_TRUNC));
}
