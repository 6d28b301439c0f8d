// The thread count changes no file a run writes: the listing, the restart
// record, the CSV tables and plot page of --results and the Eclipse-format
// files of --eclipse are byte for byte those of a run with one thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/capacities.h"
#include "support/e2e.h"
#include "support/text.h"

namespace quarling {
namespace {

namespace fs = std::filesystem;

std::string Example(const std::string& name) {
  return std::string(QUARLING_EXAMPLES) + "/" + name + ".dat";
}

// Every regular file under dir (relative path to contents), the console
// transcript left out.
std::map<std::string, std::string> FilesUnder(const e2e::TempDir& dir) {
  std::map<std::string, std::string> files;
  const fs::path root = dir.File("");
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string name = fs::relative(e.path(), root).string();
    if (name == ".console.txt") continue;
    files[name] = testing::ReadFile(e.path().string());
  }
  return files;
}

// The files of a run of the example decks, in order, all in one directory
// (a restart run reads the record the run before it wrote), with threads.
std::map<std::string, std::string> RunExamples(const std::vector<std::string>& names,
                                               int32_t threads) {
  e2e::TempDir dir;
  EXPECT_TRUE(dir.Ok());
  for (const std::string& name : names) {
    const e2e::RunResult r = e2e::RunExecutable(
        dir, {"--threads", std::to_string(threads), "--results", name + "-results", "--eclipse",
              name + "-eclipse/" + name, Example(name), name + ".lst"});
    EXPECT_EQ(r.status, 0) << name << ": " << r.console;
  }
  return FilesUnder(dir);
}

TEST(ThreadCount, ChangesNoFileOfARun) {
  QUARLING_REQUIRE_RELEASED_CAPACITIES();
  const std::vector<std::vector<std::string>> runs = {
      {"restart_write", "restart_resume"}, {"gas_injection"}, {"implicit_wells"},
      {"linear_stabilised"}, {"regions"}};
  // The restart runs' record is compared too.
  ASSERT_TRUE(RunExamples(runs[0], 1).count("RSTWF.BIN") == 1);
  for (const std::vector<std::string>& names : runs) {
    const std::map<std::string, std::string> one = RunExamples(names, 1);
    ASSERT_TRUE(one.count(names[0] + "-eclipse/" + names[0] + ".UNRST") == 1) << names[0];
    for (const int32_t threads : {2, 7}) {
      const std::map<std::string, std::string> many = RunExamples(names, threads);
      ASSERT_EQ(many.size(), one.size()) << names[0] << " with " << threads << " threads";
      for (const auto& [name, contents] : one) {
        const auto found = many.find(name);
        ASSERT_TRUE(found != many.end()) << name << " is missing with " << threads << " threads";
        EXPECT_TRUE(found->second == contents) << name << " differs with " << threads << " threads";
      }
    }
  }
}

}  // namespace
}  // namespace quarling
