// Files a run must never lose or wait on, through the real executable:
// restart names that are the deck, the listing or a results file of the run
// (by name, ./name, hard link, symbolic link), restart files that are FIFOs,
// devices or sockets, and a restart input file that does not exist. Each run
// is refused with exit status 1 and a message, leaves every file of its
// directory as it was and creates nothing but its listing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace quarling {
namespace {

using e2e::FindLine;
namespace fs = std::filesystem;

// A test deck with its restart names (line 5) replaced: input in columns
// 1-10, output in columns 11-20.
std::string DeckWithNames(const char* deck, const std::string& in, const std::string& out) {
  std::vector<std::string> lines = e2e::ReadLines(std::string(QUARLING_DECKS) + "/" + deck);
  std::string names = in;
  names.resize(10, ' ');
  lines.at(4) = names + out;
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Every entry below the directory: its kind, and the bytes of a regular file
// or the target of a link. FIFOs and sockets are recorded, never opened.
std::map<std::string, std::string> Entries(const e2e::TempDir& dir) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.Path())) {
    const std::string name = e.path().lexically_relative(dir.Path()).string();
    const fs::file_status status = e.symlink_status();
    if (fs::is_symlink(status)) {
      entries[name] = "link " + fs::read_symlink(e.path()).string();
    } else if (fs::is_regular_file(status)) {
      entries[name] = "file " + dir.Read(name);
    } else if (fs::is_directory(status)) {
      entries[name] = "directory";
    } else {
      entries[name] = "special " + std::to_string(static_cast<int>(status.type()));
    }
  }
  return entries;
}

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

constexpr const char* kWriter = "restart_write.dat";  // IREOPT 0, a record at step 10
constexpr const char* kReader = "restart_read.dat";   // IREOPT 1 from the record of step 10

struct Case {
  const char* label;
  const char* deck;
  std::string in, out;          // the restart names
  const char* results;          // the --results directory, or null
  std::function<void(const e2e::TempDir&)> setup;
  std::string message;          // the listing's message line after "-----"
  std::string console;          // the console's line
  bool counted;                 // a fatal input error (counted), else a file that cannot be used
};

// The results directory "r" of an earlier run, holding its history.csv.
void EarlierResults(const e2e::TempDir& dir) {
  fs::create_directory(dir.File("r"));
  dir.Write("r/history.csv", "step,days\n1,10\n");
}

void Link(const e2e::TempDir& dir, const char* target, const char* name) {
  ASSERT_EQ(::link(dir.File(target).c_str(), dir.File(name).c_str()), 0);
}

void Symlink(const e2e::TempDir& dir, const char* target, const char* name) {
  fs::create_symlink(target, dir.File(name));
}

std::string Own(const std::string& role, const std::string& name, const std::string& what,
                const std::string& other) {
  return role + " RESTART FILE '" + name + "' IS " + what + " ('" + other +
         "') OF THE RUN: A RESTART FILE MUST BE A FILE OF ITS OWN";
}

std::string OwnConsole(const std::string& role, const std::string& name, const std::string& what,
                       const std::string& other) {
  return role + " restart file '" + name + "' is " + what + " ('" + other +
         "') of the run: a restart file must be a file of its own";
}

std::vector<Case> Cases() {
  const auto none = [](const e2e::TempDir&) {};
  std::vector<Case> cases;
  // The output file of a run that writes a record at step 10.
  const auto out_is = [&](const char* label, const char* out, const char* results,
                          std::function<void(const e2e::TempDir&)> setup, const char* what,
                          const char* console_what, const char* other) {
    cases.push_back({label, kWriter, "RESTART1", out, results, std::move(setup),
                     Own("OUTPUT", out, what, other), OwnConsole("Output", out, console_what, other),
                     true});
  };
  const char* deck = "THE INPUT DATA FILE";
  const char* listing = "THE OUTPUT DATA FILE";
  const char* results = "A RESULTS FILE";
  out_is("deck by name", "deck.dat", nullptr, none, deck, "the input data file", "deck.dat");
  out_is("deck as ./name", "./deck.dat", nullptr, none, deck, "the input data file", "deck.dat");
  out_is("deck by hard link", "HARD", nullptr, [](const e2e::TempDir& d) { Link(d, "deck.dat", "HARD"); },
         deck, "the input data file", "deck.dat");
  out_is("deck by symbolic link", "SOFT", nullptr,
         [](const e2e::TempDir& d) { Symlink(d, "deck.dat", "SOFT"); }, deck, "the input data file",
         "deck.dat");
  out_is("listing by name", "out.lst", nullptr, none, listing, "the output data file", "out.lst");
  out_is("listing as ./name", "./out.lst", nullptr, none, listing, "the output data file", "out.lst");
  // The link is made before the run creates the listing it points to.
  out_is("listing by symbolic link", "LSOFT", nullptr,
         [](const e2e::TempDir& d) { Symlink(d, "out.lst", "LSOFT"); }, listing,
         "the output data file", "out.lst");
  out_is("results file by name, not yet written", "wells.csv", ".", none, results, "a results file",
         "./wells.csv");
  out_is("results file by hard link", "RHARD", "r",
         [](const e2e::TempDir& d) {
           EarlierResults(d);
           Link(d, "r/history.csv", "RHARD");
         },
         results, "a results file", "r/history.csv");
  out_is("results file by symbolic link, not yet written", "RSOFT", "r",
         [](const e2e::TempDir& d) {
           EarlierResults(d);
           Symlink(d, "r/wells.csv", "RSOFT");
         },
         results, "a results file", "r/wells.csv");

  // The input file of a restart run (its output file RESTART2).
  const auto in_is = [&](const char* label, const char* in, const char* results_dir,
                         std::function<void(const e2e::TempDir&)> setup, const char* what,
                         const char* console_what, const char* other) {
    cases.push_back({label, kReader, in, "RESTART2", results_dir, std::move(setup),
                     Own("INPUT", in, what, other), OwnConsole("Input", in, console_what, other),
                     true});
  };
  in_is("input: deck by name", "deck.dat", nullptr, none, deck, "the input data file", "deck.dat");
  in_is("input: listing by symbolic link", "LSOFT", nullptr,
        [](const e2e::TempDir& d) { Symlink(d, "out.lst", "LSOFT"); }, listing,
        "the output data file", "out.lst");
  in_is("input: results file by hard link", "RHARD", "r",
        [](const e2e::TempDir& d) {
          EarlierResults(d);
          Link(d, "r/history.csv", "RHARD");
        },
        results, "a results file", "r/history.csv");

  // Restart files that are not regular files, and a missing input file.
  const auto cannot = [&](const char* label, const char* deck_name, const std::string& in,
                          const std::string& out, std::function<void(const e2e::TempDir&)> setup,
                          const std::string& role, const std::string& name, const char* reason) {
    std::string console_role = role == "INPUT" ? "input" : "output";
    cases.push_back({label, deck_name, in, out, nullptr, std::move(setup),
                     "CANNOT OPEN " + role + " RESTART FILE '" + name + "': " + reason,
                     "Cannot open " + console_role + " restart file '" + name + "': " + reason,
                     false});
  };
  const auto fifo = [](const e2e::TempDir& d) { ASSERT_EQ(::mkfifo(d.File("FIFO").c_str(), 0644), 0); };
  cannot("input: a FIFO", kReader, "FIFO", "RESTART2", fifo, "INPUT", "FIFO",
         "Not a regular file (a FIFO)");
  cannot("input: /dev/null", kReader, "/dev/null", "RESTART2", none, "INPUT", "/dev/null",
         "Not a regular file (a character device)");
  cannot("output: a FIFO", kWriter, "RESTART1", "FIFO", fifo, "OUTPUT", "FIFO",
         "Not a regular file (a FIFO)");
  cannot("output: /dev/null", kWriter, "RESTART1", "/dev/null", none, "OUTPUT", "/dev/null",
         "Not a regular file (a character device)");
  cannot("output: a socket", kWriter, "RESTART1", "SOCK",
         [](const e2e::TempDir& d) { MakeSocket(d.File("SOCK")); }, "OUTPUT", "SOCK",
         "Not a regular file (a socket)");
  cases.push_back({"input: missing", kReader, "NOSUCH", "RESTART2", nullptr, none,
                   "INPUT RESTART FILE 'NOSUCH' NOT FOUND: No such file or directory",
                   "Input restart file 'NOSUCH' not found: No such file or directory", false});
  // A control character of the deck is shown as '?'.
  cases.push_back({"input: missing, a control character in its name", kReader, "NO\x1bSUCH",
                   "RESTART2", nullptr, none,
                   "INPUT RESTART FILE 'NO?SUCH' NOT FOUND: No such file or directory",
                   "Input restart file 'NO?SUCH' not found: No such file or directory", false});
  return cases;
}

bool Printable(const std::string& line) {
  for (char c : line) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

TEST(FileSafety, RestartNamesThatAreFilesOfTheRunOrNotRegularFilesAreRefused) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.label);
    e2e::TempDir dir;
    ASSERT_TRUE(dir.Ok());
    dir.Write("deck.dat", DeckWithNames(c.deck, c.in, c.out));
    c.setup(dir);
    const std::map<std::string, std::string> before = Entries(dir);

    std::vector<std::string> args = {"deck.dat", "out.lst"};
    if (c.results != nullptr) args.insert(args.begin(), {"--results", c.results});
    const e2e::RunResult r = e2e::RunExecutable(dir, args, "out.lst");

    EXPECT_EQ(r.status, 1) << r.console;
    // Every file as it was; nothing created but the listing.
    std::map<std::string, std::string> after = Entries(dir);
    EXPECT_EQ(after.erase("out.lst"), 1u);
    EXPECT_EQ(after, before);

    // The message after an empty line, on the listing and the console.
    const int at = FindLine(r.listing, "     -----" + c.message);
    ASSERT_GE(at, 1) << r.console;
    EXPECT_EQ(r.listing[static_cast<size_t>(at)], "     -----" + c.message);
    EXPECT_EQ(r.listing[static_cast<size_t>(at - 1)], " ");
    EXPECT_NE(r.console.find(c.console + "\n"), std::string::npos) << r.console;
    // Nothing read or written beyond the run head; the listing is plain text
    // and ends through the end-of-run sequence.
    EXPECT_EQ(FindLine(r.listing, "RESTART TIME STEPS:"), -1);
    EXPECT_EQ(FindLine(r.listing, "-----FATAL INPUT ERRORS HAVE BEEN DETECTED (# =        1)") != -1,
              c.counted);
    for (const std::string& line : r.listing) EXPECT_TRUE(Printable(line)) << line;
    ASSERT_GE(r.listing.size(), 3u);
    EXPECT_NE(r.listing[r.listing.size() - 3].find(" QUARLING (RELEASE 1.1) SIMULATION TERMINATED "),
              std::string::npos);
    EXPECT_EQ(r.console.substr(r.console.size() - 27), "Stop - Program terminated.\n");
  }
}

// The listing is always a new file: a FIFO of its name is refused at once
// (an exclusive create never opens an existing file), and left as it was.
TEST(FileSafety, AListingNameThatIsAFifoIsRefusedWithoutWaiting) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  dir.Write("deck.dat", DeckWithNames(kWriter, "RESTART1", "RESTART1"));
  ASSERT_EQ(::mkfifo(dir.File("out.lst").c_str(), 0644), 0);
  const std::map<std::string, std::string> before = Entries(dir);
  const e2e::RunResult r = e2e::RunExecutable(dir, {"deck.dat", "out.lst"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("Output data file 'out.lst' already exists"), std::string::npos)
      << r.console;
  EXPECT_EQ(Entries(dir), before);
}

// Restart names are taken without leading and trailing blanks: the files are
// RSTA and RSTB, and the echo shows the name as it is used.
TEST(FileSafety, RestartNamesLoseTheirLeadingBlanks) {
  e2e::TempDir dir;
  ASSERT_TRUE(dir.Ok());
  const e2e::RunResult w = [&] {
    dir.Write("deck.dat", DeckWithNames(kWriter, "  RSTA", "   RSTB"));
    return e2e::RunExecutable(dir, {"deck.dat", "write.lst"}, "write.lst");
  }();
  ASSERT_EQ(w.status, 0) << w.console;
  EXPECT_NE(FindLine(w.listing, e2e::Columns({{26, "INPUT RESTART FILE"}, {70, "RSTA      "}})), -1);
  EXPECT_FALSE(dir.Read("RSTB").empty());
  EXPECT_FALSE(dir.Exists("RSTA"));  // a run that only writes never opens its input file
  for (const fs::directory_entry& e : fs::directory_iterator(dir.Path())) {
    EXPECT_NE(e.path().filename().string()[0], ' ') << e.path();
  }

  // The restart run reads " RSTB" as RSTB.
  dir.Write("restart.dat", DeckWithNames(kReader, "     RSTB", " RSTC"));
  const e2e::RunResult r = e2e::RunExecutable(dir, {"restart.dat", "restart.lst"}, "restart.lst");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_NE(FindLine(r.listing, "RESTART DATA READ AT BEGINNING OF TIME STEP    10"), -1);
  EXPECT_TRUE(dir.Exists("RSTC"));
}

// A UTF-8 byte-order mark that an editor put before the title card is not
// part of the title: the listing is that of the deck without it.
TEST(FileSafety, AByteOrderMarkBeforeTheTitleIsSkipped) {
  std::string deck;
  for (const std::string& line : e2e::ReadLines(std::string(QUARLING_EXAMPLES) + "/waterflood.dat")) {
    deck += line + "\n";
  }
  const e2e::RunResult plain = e2e::RunDeck(deck);
  const e2e::RunResult marked = e2e::RunDeck("\xEF\xBB\xBF" + deck);
  ASSERT_EQ(plain.status, 0) << plain.console;
  EXPECT_EQ(marked.status, 0) << marked.console;
  EXPECT_EQ(marked.listing, plain.listing);
}

}  // namespace
}  // namespace quarling
