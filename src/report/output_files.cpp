#include "report/output_files.h"

#include "deck/file_identity.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quarling {

namespace {

// A restart file name as the run head keeps it: 10 characters, blank padded.
std::string RestartFileName(const char* text) {
  std::string name(text, strnlen(text, RestartNameLength));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

void RunFileGuard::Protect(const std::string& path, const char* role) {
  if (!path.empty()) files_.push_back({path, role});
}

void RunFileGuard::ProtectRestartFiles(const ReservoirState& s) {
  // The input file is read only in a restart run; the output file is written
  // by every run with restart files.
  if (s.IREOPT >= 1) Protect(RestartFileName(s.RestartInName.text), "input restart file");
  if (s.IREOPT >= 0) Protect(RestartFileName(s.RestartOutName.text), "output restart file");
}

const char* RunFileGuard::RoleOf(const std::string& path) const {
  for (const Protected& other : files_) {
    if (SameFile(path, other.path)) return other.role;
  }
  return nullptr;
}

int CreateDirectory(const std::string& directory) {
  if (directory.empty()) return ENOENT;
  const std::filesystem::path dir(directory);
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return 0;
  ec.clear();
  std::filesystem::create_directories(dir, ec);
  if (ec) return ec.value();
  return std::filesystem::is_directory(dir, ec) ? 0 : ENOTDIR;
}

}  // namespace quarling
