// Bad decks never hurt: every prefix of a good deck (cut after each line) and
// variants with one number replaced by letters, by a huge value or by a
// negative count, each run through the real executable in its own directory.
//
// Every run must end through the end-of-run sequence: exit status 0 or 1, the
// termination banner at the end of the listing, "Stop - Program terminated."
// on the console, no sanitizer report, no other file than the listing (and
// the restart files the deck itself names), and no hang. Beyond that:
// - a prefix ends normally (exit 0) exactly when the deck stops at the first
//   line of a recurrent-data group, and otherwise with exit 1 and the reading
//   error naming the last line of the prefix;
// - letters in place of a value give exit 1 and the reading error naming
//   that line; letters in a comment card or a remark change nothing (the
//   listing is that of the good deck, with the changed title where the title
//   card was changed);
// - a huge value or a negative count either is accepted (exit 0) or ends the
//   run with exit 1 and a message: a reading error at that line or later, or
//   validation messages and the fatal-error line.
//
// The decks start each recurrent-data group with a comment card beginning
// "GROUP". A restart-run deck is given the restart file that the deck beside
// it writes. The runs of one deck and one kind go through a pool of threads;
// each run has a time limit so that a hang is a failure, not a stuck suite.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

extern char** environ;

namespace quarling {
namespace {

constexpr int kRunSeconds = 60;  // a run taking longer than this is a hang
const char* const kDeckName = "deck.dat";
const char* const kListingName = "listing.lst";
const char* const kConsoleName = ".console.txt";

struct Outcome {
  int status = -1;          // exit status; -1 when the process did not exit
  int signal = 0;           // the signal that ended it, if any
  bool timed_out = false;   // killed after kRunSeconds
  std::string console;
  std::vector<std::string> listing;
  std::vector<std::string> other_files;  // files left in the directory besides deck and listing
  std::map<std::string, std::string> file_bytes;  // their contents
};

// A file placed in the run's directory before it starts (the restart input
// file of a restart run).
struct GivenFile {
  std::string name;
  std::string bytes;
};

// Runs the executable on deck_text in a fresh directory. posix_spawn, not
// fork: the pool's threads may hold locks that a forked child would inherit.
Outcome RunIsolated(const std::string& deck_text, const std::vector<GivenFile>& given = {}) {
  Outcome out;
  e2e::TempDir dir;
  if (!dir.Ok()) {
    out.console = "no temporary directory";
    return out;
  }
  dir.Write(kDeckName, deck_text);
  for (const GivenFile& f : given) dir.Write(f.name, f.bytes);
  const std::string console_path = dir.File(kConsoleName);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string exe = QUARLING_EXE, deck = kDeckName, listing = kListingName;
  char* argv[] = {exe.data(), deck.data(), listing.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    out.console = "spawn failed";
    return out;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
  auto pause = std::chrono::microseconds(200);
  int wstatus = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (done < 0) return out;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      out.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  if (!out.timed_out && WIFEXITED(wstatus)) out.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) out.signal = WTERMSIG(wstatus);

  out.console = dir.Read(kConsoleName);
  if (dir.Exists(kListingName)) out.listing = e2e::ReadLines(dir.File(kListingName));
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name != kDeckName && name != kListingName && name != kConsoleName) {
      out.other_files.push_back(name);
      out.file_bytes[name] = dir.Read(name);
    }
  }
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t n = 0; n < count && n < lines.size(); ++n) text += lines[n] + "\n";
  return text;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool ListingContains(const std::vector<std::string>& listing, const std::string& part) {
  return e2e::FindLine(listing, part) >= 0;
}

// What every run must show, whatever the deck: it ended through the
// end-of-run sequence and touched no file but its own. Empty when it did.
std::string CheckEnding(const Outcome& r, const std::set<std::string>& restart_files) {
  if (r.timed_out) return "did not end within " + std::to_string(kRunSeconds) + " s (hang)";
  if (r.signal != 0) return "killed by signal " + std::to_string(r.signal);
  if (r.status != 0 && r.status != 1) return "exit status " + std::to_string(r.status);
  if (Contains(r.console, "Sanitizer") || Contains(r.console, "runtime error")) {
    return "sanitizer report: " + r.console.substr(0, 2000);
  }
  if (!Contains(r.console, "Stop - Program terminated.")) return "no closing console line";
  bool banner = false;
  for (size_t n = r.listing.size() >= 4 ? r.listing.size() - 4 : 0; n < r.listing.size(); ++n) {
    if (Contains(r.listing[n], " QUARLING (RELEASE 1.1) SIMULATION TERMINATED ")) banner = true;
  }
  if (!banner) return "the listing does not end with the termination banner";
  for (const std::string& f : r.other_files) {
    if (restart_files.count(f) == 0) return "wrote the file '" + f + "'";
  }
  return {};
}

// A run that ended with exit 1 must say why: a deck reading error naming a
// line, or validation messages and the fatal-error line. Returns the named
// line of a reading error, 0 when there is none, -1 when the reason is missing.
int ReasonLine(const Outcome& r) {
  for (const char* lead : {"DECK READING ERROR: THE DECK ENDS AFTER LINE ", "DECK READING ERROR AT LINE "}) {
    const size_t at = r.console.find(lead);
    if (at == std::string::npos) continue;
    size_t end = at + std::string(lead).size();
    int line = 0;
    while (end < r.console.size() && std::isdigit(static_cast<unsigned char>(r.console[end]))) {
      line = line * 10 + (r.console[end] - '0');
      ++end;
    }
    if (end >= r.console.size() || r.console[end] != ':') return -1;
    const std::string listed = "-----" + r.console.substr(at, end + 1 - at);
    return ListingContains(r.listing, listed) ? line : -1;
  }
  const int fatal = e2e::FindLine(r.listing, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =");
  if (fatal < 0) return -1;
  // At least one message of its own before the fatal-error line: the
  // message layout, or the one free-form fatal line of run control.
  for (int n = 0; n < fatal; ++n) {
    const std::string& line = r.listing[static_cast<size_t>(n)];
    if (line.rfind("     -----", 0) == 0) return 0;
    if (line.rfind(" IMPROPER SOLUTION METHOD SPECIFIED,KSOL=", 0) == 0) return 0;
  }
  return -1;
}

// A number token of a deck line: its start and length.
struct Token {
  size_t line;  // 0-based
  size_t start, length;
  bool integer;
};

// An optionally signed number with or without a decimal point and with an
// optional exponent, as a whole token; `whole` tells an integer.
bool IsNumber(const std::string& t, bool& whole) {
  size_t p = 0;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
  size_t digits = 0;
  while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) ++p, ++digits;
  whole = digits > 0 && p == t.size();
  if (p < t.size() && t[p] == '.') {
    ++p;
    while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) ++p, ++digits;
  }
  if (digits == 0) return false;
  if (p < t.size() && (t[p] == 'E' || t[p] == 'e')) {
    ++p;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
    size_t exponent = 0;
    while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) ++p, ++exponent;
    if (exponent == 0) return false;
  }
  return p == t.size();
}

std::vector<Token> NumberTokens(const std::vector<std::string>& lines) {
  std::vector<Token> tokens;
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& s = lines[l];
    size_t pos = 0;
    while (pos < s.size()) {
      while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == ',')) ++pos;
      const size_t start = pos;
      while (pos < s.size() && s[pos] != ' ' && s[pos] != '\t' && s[pos] != ',') ++pos;
      if (pos == start) continue;
      bool whole = false;
      if (IsNumber(s.substr(start, pos - start), whole)) tokens.push_back(Token{l, start, pos - start, whole});
    }
  }
  return tokens;
}

// The line with the token replaced by `by`. Blanks just before the token are
// used up first, so that a fixed-column card keeps its columns where it can.
std::string Replace(const std::string& line, const Token& t, const std::string& by) {
  size_t start = t.start;
  size_t length = t.length;
  while (length < by.size() && start > 0 && line[start - 1] == ' ') {
    --start;
    ++length;
  }
  std::string padded = by;
  if (padded.size() < length) padded.insert(0, length - padded.size(), ' ');
  std::string changed = line;
  changed.replace(start, length, padded);
  return changed;
}

struct DeckCase {
  std::string name;
  std::string path;
  int variant_stride;  // every n-th number token gets its variants
};

void PrintTo(const DeckCase& c, std::ostream* os) { *os << c.name; }

std::vector<DeckCase> DeckCases() {
  std::vector<DeckCase> cases;
  std::error_code ec;
  std::vector<std::string> examples;
  for (const auto& entry : std::filesystem::directory_iterator(QUARLING_EXAMPLES, ec)) {
    if (entry.path().extension() == ".dat") examples.push_back(entry.path().string());
  }
  std::sort(examples.begin(), examples.end());
  for (const std::string& path : examples) {
    cases.push_back({std::filesystem::path(path).stem().string(), path, 1});
  }
  const std::string decks = QUARLING_DECKS;
  cases.push_back({"grid_sections", decks + "/grid_sections.dat", 3});
  cases.push_back({"init_head_ct_aquifer", decks + "/init_head_ct_aquifer.dat", 3});
  cases.push_back({"tables_two_regions", decks + "/tables_two_regions.dat", 3});
  // Three recurrent-data groups, every well kind and rate changes.
  cases.push_back({"wells_all_kinds",
                   std::string(QUARLING_EXAMPLES) + "/../fuzz/seeds/deck/wells_all_kinds.dat", 3});
#ifdef QUARLING_CHECK_BOUNDS
  // The sanitizer build runs several times slower: a thinner sample of the
  // variants, every prefix still.
  for (DeckCase& c : cases) c.variant_stride *= 4;
#endif
  return cases;
}

// The run head of a deck: IREOPT and the restart files it names (line 5 when
// IREOPT is 0 or more; columns 1-10 the input file, 11-20 the output file).
struct RunHead {
  int ireopt = -1;
  std::string in_name, out_name;
};

RunHead ReadRunHead(const std::vector<std::string>& lines) {
  RunHead head;
  if (lines.size() < 5) return head;
  std::istringstream record(lines[2]);
  if (!(record >> head.ireopt) || head.ireopt < 0) return head;
  auto field = [&](size_t first) {
    std::string name = lines[4].size() > first ? lines[4].substr(first, 10) : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  };
  head.in_name = field(0);
  head.out_name = field(10);
  return head;
}

// Runs job(n) for n = 0..count-1 on a pool of threads; returns the failures
// (at most a screenful; the count of the rest).
template <typename Job>
std::vector<std::string> RunAll(size_t count, Job job) {
  std::vector<std::string> failures;
  size_t more = 0;
  std::mutex lock;
  std::atomic<size_t> next{0};
  const unsigned threads = std::max(2u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t n = next++; n < count; n = next++) {
        std::string failure = job(n);
        if (failure.empty()) continue;
        std::lock_guard<std::mutex> guard(lock);
        if (failures.size() < 20) {
          failures.push_back(std::move(failure));
        } else {
          ++more;
        }
      }
    });
  }
  for (std::thread& t : pool) t.join();
  if (more > 0) failures.push_back("... and " + std::to_string(more) + " more");
  return failures;
}

class BadDeck : public ::testing::TestWithParam<DeckCase> {
 protected:
  void SetUp() override {
    lines_ = e2e::ReadLines(GetParam().path);
    ASSERT_GT(lines_.size(), 5u) << GetParam().path;
    const RunHead head = ReadRunHead(lines_);
    for (const std::string& name : {head.in_name, head.out_name}) {
      if (!name.empty()) restart_files_.insert(name);
    }
    if (head.ireopt >= 1) {
      ASSERT_NO_FATAL_FAILURE(FindRestartInput(head.in_name));
    }
  }

  // A restart run reads a record that another deck of its folder writes:
  // that deck runs once, and its restart output is given to every run.
  void FindRestartInput(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(GetParam().path).parent_path();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().extension() != ".dat") continue;
      const std::vector<std::string> writer = e2e::ReadLines(entry.path().string());
      const RunHead head = ReadRunHead(writer);
      if (head.ireopt != 0 || head.out_name != name) continue;
      const Outcome r = RunIsolated(JoinLines(writer, writer.size()));
      ASSERT_EQ(r.status, 0) << entry.path() << " writes the records of " << GetParam().name;
      ASSERT_EQ(r.file_bytes.count(name), 1u) << entry.path();
      given_.push_back({name, r.file_bytes.at(name)});
      return;
    }
    FAIL() << GetParam().name << " is a restart run, and no deck beside it writes " << name;
  }

  Outcome Run(const std::vector<std::string>& lines, size_t count) const {
    return RunIsolated(JoinLines(lines, count), given_);
  }

  // The good deck itself runs to a normal end: the base for the variants.
  Outcome RunGoodDeck() {
    Outcome base = Run(lines_, lines_.size());
    EXPECT_EQ(CheckEnding(base, restart_files_), "");
    EXPECT_EQ(base.status, 0) << GetParam().name << " is not a good deck:\n" << base.console;
    return base;
  }

  // Variants of every variant_stride-th number token (integers only when
  // integers_only), each checked by check(token, outcome).
  template <typename Check>
  void RunVariants(bool integers_only, const std::string& kind,
                   std::string (*replacement)(const std::string&), Check check) {
    std::vector<Token> tokens;
    int seen = 0;
    for (const Token& t : NumberTokens(lines_)) {
      if (integers_only && !t.integer) continue;
      if (seen++ % GetParam().variant_stride == 0) tokens.push_back(t);
    }
    ASSERT_FALSE(tokens.empty());
    const std::vector<std::string> failures = RunAll(tokens.size(), [&](size_t n) -> std::string {
      const Token& t = tokens[n];
      std::vector<std::string> changed = lines_;
      const std::string original = lines_[t.line].substr(t.start, t.length);
      changed[t.line] = Replace(lines_[t.line], t, replacement(original));
      const Outcome r = Run(changed, changed.size());
      std::string failure = CheckEnding(r, restart_files_);
      if (failure.empty()) failure = check(t, changed, r);
      if (failure.empty()) return {};
      return kind + " at line " + std::to_string(t.line + 1) + " ('" + changed[t.line] +
             "'): " + failure;
    });
    for (const std::string& f : failures) ADD_FAILURE() << GetParam().name << ": " << f;
  }

  std::vector<std::string> lines_;
  std::set<std::string> restart_files_;
  std::vector<GivenFile> given_;
};

// A group's comment card: the decks mark the first line of each
// recurrent-data group with a comment card that starts with "GROUP"; the end
// of the deck after the last group is the first line of a group not given.
bool StartsGroup(const std::vector<std::string>& lines, size_t next) {
  return next == lines.size() || lines[next].rfind("GROUP", 0) == 0;
}

TEST_P(BadDeck, EveryPrefixEndsWithAReadingErrorOrAtAGroup) {
  const std::vector<std::string> failures = RunAll(lines_.size() + 1, [&](size_t n) -> std::string {
    const Outcome r = Run(lines_, n);
    std::string failure = CheckEnding(r, restart_files_);
    if (failure.empty()) {
      if (StartsGroup(lines_, n)) {
        if (r.status != 0) failure = "expected a normal end:\n" + r.console;
      } else if (r.status != 1) {
        failure = "expected exit status 1, got " + std::to_string(r.status);
      } else {
        const std::string text = "DECK READING ERROR: THE DECK ENDS AFTER LINE " + std::to_string(n) + ":";
        if (!Contains(r.console, text)) {
          failure = "console does not name the last line: " + r.console;
        } else if (!ListingContains(r.listing, "-----" + text)) {
          failure = "listing does not name the last line";
        }
      }
    }
    return failure.empty() ? failure : "prefix of " + std::to_string(n) + " lines: " + failure;
  });
  for (const std::string& f : failures) ADD_FAILURE() << GetParam().name << ": " << f;
}

std::string Letters(const std::string& original) { return std::string(original.size(), 'Q'); }
std::string Huge(const std::string&) { return "1E30"; }
std::string NegativeCount(const std::string& original) {
  const std::string digits = original[0] == '+' || original[0] == '-' ? original.substr(1) : original;
  return digits == "0" ? "-1" : "-" + digits;
}

TEST_P(BadDeck, LettersForANumberAreAReadingErrorAtThatLineOrChangeNothing) {
  const Outcome base = RunGoodDeck();
  const std::string title = lines_[0].substr(0, std::min<size_t>(lines_[0].size(), 80));
  RunVariants(false, "letters", Letters,
              [&](const Token& t, const std::vector<std::string>& changed, const Outcome& r) -> std::string {
    if (r.status == 1) {
      const int line = ReasonLine(r);
      if (line == static_cast<int>(t.line) + 1) return {};
      return "expected the reading error at this line, found: " + r.console;
    }
    // Not a value: the run is the good deck's, title apart.
    std::vector<std::string> expected = base.listing;
    if (t.line == 0) {
      std::string from = title, to = changed[0].substr(0, std::min<size_t>(changed[0].size(), 80));
      from.resize(80, ' ');
      to.resize(80, ' ');
      for (std::string& line : expected) {
        const size_t at = line.find(from);
        if (at != std::string::npos) line.replace(at, 80, to);
      }
    }
    if (r.listing != expected) return "exit 0 with a listing that differs from the good deck's";
    return {};
  });
}

TEST_P(BadDeck, AHugeValueIsAcceptedOrRefusedWithAMessage) {
  RunGoodDeck();
  RunVariants(false, "1E30", Huge,
              [&](const Token& t, const std::vector<std::string>&, const Outcome& r) -> std::string {
    if (r.status == 0) return {};
    const int line = ReasonLine(r);
    if (line < 0) return "exit 1 without a message:\n" + r.console;
    if (line > 0 && line < static_cast<int>(t.line) + 1) return "reading error before the changed line: " + r.console;
    return {};
  });
}

TEST_P(BadDeck, ANegativeCountIsAcceptedOrRefusedWithAMessage) {
  RunGoodDeck();
  RunVariants(true, "negative", NegativeCount,
              [&](const Token& t, const std::vector<std::string>&, const Outcome& r) -> std::string {
    if (r.status == 0) return {};
    const int line = ReasonLine(r);
    if (line < 0) return "exit 1 without a message:\n" + r.console;
    if (line > 0 && line < static_cast<int>(t.line) + 1) return "reading error before the changed line: " + r.console;
    return {};
  });
}

INSTANTIATE_TEST_SUITE_P(Decks, BadDeck, ::testing::ValuesIn(DeckCases()),
                         [](const ::testing::TestParamInfo<DeckCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quarling
