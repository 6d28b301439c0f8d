#pragma once
// End-to-end test harness: runs the real quarling executable on a deck in a
// fresh temporary directory, with the deck and listing names as command-line
// arguments and the console input taken from /dev/null, and returns the exit
// status, the console text and the listing lines.
//
//   quarling::e2e::RunResult r = quarling::e2e::RunDeck(quarling::e2e::MinimalRunHead() + grid);
//   EXPECT_EQ(r.status, 0);
//   int n = quarling::e2e::FindLine(r.listing, "RESTART OPTION HAS NOT BEEN ACTIVATED.");
//
// Listing lines are exactly as written, control character in position 1
// included, without the line end. Test programs get the executable's path
// from the compile definition QUARLING_EXE.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/text.h"

namespace quarling::e2e {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/quarling-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool Ok() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream out(File(name), std::ios::binary);
    out << text;
  }
  std::string Read(const std::string& name) const { return testing::ReadFile(File(name)); }

 private:
  std::string path_;
};

struct RunResult {
  int status = -1;                   // exit status; -1 when the process did not exit normally
  std::string console;               // standard output and standard error together
  bool listing_exists = false;
  std::vector<std::string> listing;  // listing lines as written, control character included
};

// The lines of a text file, without their line ends.
inline std::vector<std::string> ReadLines(const std::string& path) {
  return testing::SplitLines(testing::ReadFile(path));
}

// Runs the executable in dir (its working directory) with args. Console input
// comes from stdin_path. When listing_name is given, the result carries that
// file's lines.
inline RunResult RunExecutable(const TempDir& dir, const std::vector<std::string>& args,
                               const std::string& listing_name = "",
                               const std::string& stdin_path = "/dev/null") {
  RunResult result;
  const std::string console_path = dir.File(".console.txt");
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.Path().c_str()) != 0) ::_exit(127);
    const int in = ::open(stdin_path.c_str(), O_RDONLY);
    const int out = ::open(console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<std::string> argv_text;
    argv_text.push_back(QUARLING_EXE);
    for (const std::string& a : args) argv_text.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(QUARLING_EXE, argv.data());
    ::_exit(127);
  }
  if (pid > 0) {
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  }
  result.console = dir.Read(".console.txt");
  std::error_code ec;
  std::filesystem::remove(console_path, ec);
  if (!listing_name.empty() && dir.Exists(listing_name)) {
    result.listing_exists = true;
    result.listing = ReadLines(dir.File(listing_name));
  }
  return result;
}

// Writes deck_text as deck.dat in dir and runs "quarling deck.dat listing.lst";
// the directory keeps the files (restart files, listing) for inspection.
inline RunResult RunDeckIn(const TempDir& dir, const std::string& deck_text) {
  dir.Write("deck.dat", deck_text);
  return RunExecutable(dir, {"deck.dat", "listing.lst"}, "listing.lst");
}

// As RunDeckIn, in a fresh temporary directory.
inline RunResult RunDeck(const std::string& deck_text) {
  TempDir dir;
  return RunDeckIn(dir, deck_text);
}

// The smallest valid run head: title card, comment card, IREOPT = -1 (no
// restart files) and PostPlotCode = -1 (no run summary). The grid section
// follows it.
inline std::string MinimalRunHead(const std::string& title = "QUARLING TEST DECK") {
  return title + "\nRUN HEAD: IREOPT, POST-PLOT CODE\n-1 -1\n";
}

// Index of the first line at or after `from` that contains text; -1 when none does.
inline int FindLine(const std::vector<std::string>& lines, std::string_view text, int from = 0) {
  for (int n = from < 0 ? 0 : from; n < static_cast<int>(lines.size()); ++n) {
    if (lines[static_cast<size_t>(n)].find(text) != std::string::npos) return n;
  }
  return -1;
}

// An expected listing line built from (position, text) pairs: each text is
// placed at its position (1 = control character), blanks between. Positions
// must increase; a text may not reach past the next one's position.
//   Columns({{30, "*"}, {98, "*"}})
inline std::string Columns(std::initializer_list<std::pair<int, std::string_view>> fields) {
  std::string line;
  for (const auto& [position, text] : fields) {
    const size_t start = static_cast<size_t>(position - 1);
    if (line.size() < start) line.resize(start, ' ');
    line.replace(start, std::string::npos, text);
  }
  return line;
}

// The first line that contains text, or an empty string when none does.
inline std::string LineContaining(const std::vector<std::string>& lines, std::string_view text) {
  const int n = FindLine(lines, text);
  return n < 0 ? std::string() : lines[static_cast<size_t>(n)];
}

}  // namespace quarling::e2e
