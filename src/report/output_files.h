#pragma once
// What the writers of the extra result files (--results, --eclipse) share:
// the files of the run that no result file may replace, and the creation of
// the directory the results go to.
#include <string>
#include <vector>

#include "state/state.h"

namespace quarling {

class RunFileGuard {
 public:
  // A file of the run (the deck, the listing), with its role in messages
  // ("input data file").
  void Protect(const std::string& path, const char* role);
  // The restart files that the run head named (runs with IREOPT 0 or more).
  void ProtectRestartFiles(const ReservoirState& s);
  // The role of the protected file that `path` is (the same file, whatever
  // the name it is reached by); nullptr when it is none of them.
  const char* RoleOf(const std::string& path) const;

 private:
  struct Protected {
    std::string path;
    const char* role;
  };
  std::vector<Protected> files_;
};

// Creates `directory` (and its parents) when missing: 0, or the reason as an
// errno value when it cannot be created or is not a directory.
int CreateDirectory(const std::string& directory);

// The grid dimensions lie within the capacities.
inline bool GridInRange(const ReservoirState& s) {
  return s.NX >= 1 && s.NX <= MaxNX && s.NY >= 1 && s.NY <= MaxNY && s.NZ >= 1 && s.NZ <= MaxNZ;
}

}  // namespace quarling
