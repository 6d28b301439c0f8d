#include "report/eclipse_output.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quarling {

EclipseWriter::~EclipseWriter() = default;

namespace {

constexpr const char* kModuleName = "libquarling_eclipse.so";

// A writer without its module: Open() says why on the console, and the run
// goes on without Eclipse files and does not end as a success.
class UnavailableEclipseWriter final : public EclipseWriter {
 public:
  UnavailableEclipseWriter(std::string base, std::string reason, std::ostream& console)
      : base_(std::move(base)), reason_(std::move(reason)), console_(&console) {}
  void ProtectFile(const std::string&, const char*) override {}
  bool Open() override {
    *console_ << "Cannot write the Eclipse files of '" << base_ << "': " << reason_
              << " - the run goes on without them" << std::endl;
    return false;
  }
  void Start(const ReservoirState&) override {}
  void InitialState(const ReservoirState&) override {}
  void WellStep(const ReservoirState&) override {}
  void SummaryReport(const ReservoirState&) override {}
  void CompletedStep(const ReservoirState&) override {}
  bool Finish(const ReservoirState&) override { return false; }
  bool Ok() const override { return false; }
  std::string FileName(const char* extension) const override { return base_ + "." + extension; }

 private:
  std::string base_, reason_;
  std::ostream* console_;
};

// The module beside the running executable, else the one of the build tree
// this program was built in (the tests' executables live elsewhere). Never a
// name searched for on a library path: only these two files are loaded.
std::vector<std::string> ModuleCandidates() {
  std::vector<std::string> paths;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) paths.push_back((exe.parent_path() / kModuleName).string());
#if defined(QUARLING_ECLIPSE_MODULE)
  paths.push_back(QUARLING_ECLIPSE_MODULE);
#endif
  return paths;
}

// The module's entry point, loaded once; nullptr with the reason otherwise.
// The module stays loaded to the end of the program (the writers' code is in
// it).
CreateEclipseWriterFunction LoadModule(std::string& reason) {
  static CreateEclipseWriterFunction entry = nullptr;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    failure = std::string(kModuleName) + " not found";
    for (const std::string& path : ModuleCandidates()) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(path, ec)) continue;
      void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* error = ::dlerror();
        failure = "cannot load " + path + ": " + (error != nullptr ? error : "unknown error");
        break;
      }
      void* symbol = ::dlsym(handle, kEclipseModuleEntry);
      if (symbol == nullptr) {
        failure = path + " has no " + kEclipseModuleEntry;
        break;
      }
      entry = reinterpret_cast<CreateEclipseWriterFunction>(symbol);
      break;
    }
  }
  reason = failure;
  return entry;
}

}  // namespace

std::unique_ptr<EclipseWriter> CreateEclipseWriter(std::string base, EclipseWriter::Date start,
                                                   std::ostream& console) {
  std::string reason;
  if (const CreateEclipseWriterFunction create = LoadModule(reason)) {
    return std::unique_ptr<EclipseWriter>(
        create(base.c_str(), start.year, start.month, start.day, &console));
  }
  return std::make_unique<UnavailableEclipseWriter>(std::move(base), std::move(reason), console);
}

}  // namespace quarling
