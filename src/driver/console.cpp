/*
 * Reads the command line and settles the names of the files to open. ParseCommandOptions gathers
 * the options and keeps the first error it meets while it goes on reading; ArgumentQueue::Next
 * walks the same arguments and hands out the names, skipping whatever IsOptionArgument claims.
 * AskFileName takes a typed answer first and falls back on that queue. An option with a value has
 * to be known both to TakesValue and to ParseCommandOptions, otherwise its value would also be
 * handed out as a file name.
 */
#include "driver/console.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "state/parallel.h"

namespace quarling {

// Only the end is trimmed, so leading blanks stay part of the name. The '\r' remains when a line
// with a CR LF ending is read, and an answer of blanks alone becomes empty.
std::string TrimFileName(const std::string& answer) {
  size_t end = answer.size();
  while (end > 0 && (answer[end - 1] == ' ' || answer[end - 1] == '\t' || answer[end - 1] == '\r')) {
    --end;
  }
  return answer.substr(0, end);
}

namespace {

// Apart from -h, an argument with a single dash counts as a name. For an empty argument the first
// comparison already fails, so nothing past its terminator is read.
bool StartsWithDashes(const char* arg) {
  return (arg[0] == '-' && arg[1] == '-') || std::string_view(arg) == "-h";
}

bool TakesValue(std::string_view option) {
  return option == "--results" || option == "--eclipse" || option == "--start" ||
         option == "--threads";
}

// A base name must end in a file name: "out/" or "out/.." names a directory.
bool HasFileName(const std::string& base) {
  const std::string name = std::filesystem::path(base).filename().string();
  return !name.empty() && name != "." && name != "..";
}

// 2000 is a leap year, 1900 is not.
bool LeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// YYYY-MM-DD, a date of the Gregorian calendar from the year 1900 on.
bool ParseDate(std::string_view text, int32_t& year, int32_t& month, int32_t& day) {
  // The length is checked first, which keeps every index used below within the text. Single-digit
  // months or days must therefore be written with a leading zero.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t n : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[n] < '0' || text[n] > '9') return false;
  }
  auto number = [&](size_t from, size_t count) {
    int32_t v = 0;
    for (size_t n = from; n < from + count; ++n) v = v * 10 + (text[n] - '0');
    return v;
  };
  const int32_t y = number(0, 4), m = number(5, 2), d = number(8, 2);
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
  // 2024-02-29 passes with 29 days, 2023-02-29 fails with 28.
  const int32_t days = kDays[m - 1] + (m == 2 && LeapYear(y) ? 1 : 0);
  if (d > days) return false;
  // The results are assigned only after all checks, so a rejected date leaves the caller's values
  // as they were.
  year = y;
  month = m;
  day = d;
  return true;
}

// A whole number of threads, 1..MaxWorkerThreads, in decimal digits.
bool ParseThreadCount(std::string_view text, int32_t& threads) {
  // Three digits keep v at 999 or less, so it cannot overflow before the range check. Leading
  // zeros count as digits: "004" gives 4, but "0004" is refused.
  if (text.empty() || text.size() > 3) return false;
  int32_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > MaxWorkerThreads) return false;
  threads = v;
  return true;
}

}  // namespace

bool IsOptionArgument(int argc, char** argv, int n) {
  if (n < 1 || n >= argc) return false;
  if (StartsWithDashes(argv[n])) return true;
  // In "--threads 4 DECK" the 4 belongs to the option before it and only DECK is left as a name.
  // Position 1 has just the program name before it, so it is never a value.
  return n > 1 && TakesValue(argv[n - 1]);
}

CommandOptions ParseCommandOptions(int argc, char** argv) {
  CommandOptions options;
  for (int n = 1; n < argc; ++n) {
    const std::string_view arg = argv[n];
    if (!StartsWithDashes(argv[n])) continue;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--results") {
      // On an error n is not moved on, so an option that follows directly, as in "--results
      // --quiet", is still read in its own right.
      if (n + 1 >= argc || StartsWithDashes(argv[n + 1]) || TrimFileName(argv[n + 1]).empty()) {
        if (options.error.empty()) options.error = "--results needs the name of a directory";
        continue;
      }
      options.results = true;
      options.results_dir = TrimFileName(argv[n + 1]);
      ++n;
    } else if (arg == "--eclipse") {
      const bool has_value = n + 1 < argc && !StartsWithDashes(argv[n + 1]);
      const std::string base = has_value ? TrimFileName(argv[n + 1]) : std::string();
      // The value is stepped over even when it turns out to be unusable, in line with
      // IsOptionArgument, which does not treat it as a name either.
      if (has_value) ++n;
      if (!HasFileName(base)) {
        if (options.error.empty()) options.error = "--eclipse needs a base name for its files";
        continue;
      }
      options.eclipse = true;
      options.eclipse_base = base;
    } else if (arg == "--start") {
      const bool has_value = n + 1 < argc && !StartsWithDashes(argv[n + 1]);
      const std::string date = has_value ? TrimFileName(argv[n + 1]) : std::string();
      if (has_value) ++n;
      // ParseDate stands on the left of the && so that the date is read even when an earlier error
      // is already held. Only the message depends on there being none.
      if (!ParseDate(date, options.start_year, options.start_month, options.start_day) &&
          options.error.empty()) {
        options.error = "--start needs a date YYYY-MM-DD";
      }
    } else if (arg == "--threads") {
      const bool has_value = n + 1 < argc && !StartsWithDashes(argv[n + 1]);
      const std::string count = has_value ? TrimFileName(argv[n + 1]) : std::string();
      if (has_value) ++n;
      if (!ParseThreadCount(count, options.threads) && options.error.empty()) {
        options.error = "--threads needs a number of threads from 1 to " +
                        std::to_string(MaxWorkerThreads);
      }
    } else if (options.error.empty()) {
      options.error = "Unknown option '" + std::string(arg) + "'";
    }
  }
  return options;
}

const char* UsageText() {
  return "Usage: quarling [--force] [--quiet] [--threads N] [--results DIR]\n"
         "                [--eclipse BASE [--start YYYY-MM-DD]] [DECK [LISTING]]\n"
         "       quarling --check DECK\n"
         "       quarling -h | --help | --version\n"
         "\n"
         "Runs the input deck DECK and writes the listing LISTING, a new file. A name\n"
         "not given on the command line is asked for on the console. The console\n"
         "ends with a line \"Run ended: ...\" that says why the run ended.\n"
         "\n"
         "Options (before the names):\n"
         "  --force        replace an existing listing LISTING (never the deck, a\n"
         "                 restart file or a results file of the run)\n"
         "  --quiet        no progress line on a terminal\n"
         "  --threads N    share the work of each time step among N threads (default\n"
         "                 1); the listing and every file are the same for every N\n"
         "  --check        read the whole deck DECK, report every reading error and\n"
         "                 fatal input error with its deck line, and stop (no listing,\n"
         "                 no file; exit status 0 when the deck has none)\n"
         "  --results DIR  also write history.csv, wells.csv, blocks.csv and plots.html\n"
         "                 into the directory DIR (created when missing)\n"
         "  --eclipse BASE also write the Eclipse-format result files BASE.SMSPEC,\n"
         "                 BASE.UNSMRY, BASE.EGRID, BASE.INIT and BASE.UNRST (the\n"
         "                 directory of BASE is created when missing)\n"
         "  --start DATE   the calendar date of day 0 in those files, YYYY-MM-DD\n"
         "                 (default 2000-01-01)\n"
         "  -h, --help     print this text and stop\n"
         "  --version      print the release and stop\n"
         "\n"
         "Exit status: 0 for a normal end; 1 for fatal input errors, a deck reading\n"
         "error, a restart failure or a file that cannot be opened.\n";
}

bool ArgumentQueue::Next(std::string& name) {
  while (next_ < argc_) {
    const bool option = IsOptionArgument(argc_, argv_, next_);
    const std::string candidate = TrimFileName(argv_[next_]);
    // Moves on before the argument is judged, so each one is used at most once, and successive
    // calls give the names in command-line order. When none is left, name keeps its value.
    ++next_;
    if (option) continue;
    if (!candidate.empty()) {
      name = candidate;
      return true;
    }
  }
  return false;
}

// Reads one console line; false at the end of console input.
static bool ReadAnswer(std::istream& in, std::string& answer) {
  answer.clear();
  // A last line without a newline is still returned as an answer, but it leaves the stream at its
  // end, and the next call stops here.
  if (!in.good()) return false;
  if (!std::getline(in, answer)) return !answer.empty();
  return true;
}

// Returns true with a name that is not empty, or false with name empty once both sources are used
// up. Pressing Enter at the prompt therefore accepts the next name from the command line.
bool AskFileName(std::istream& in, std::ostream& out, ArgumentQueue& args, int32_t unit,
                 const char* prompt, std::string& name) {
  out << ' ' << prompt << '\n' << std::flush;
  std::string answer;
  for (;;) {
    const bool answered = ReadAnswer(in, answer);
    name = TrimFileName(answer);
    if (!name.empty()) return true;
    if (args.Next(name)) return true;
    // Checked only after the queue, so a run without console input can still take its names from
    // the command line. Without this exit the loop would repeat its question forever at the end of
    // input.
    if (!answered) {
      out << "File name missing or blank - no command-line argument left and no more console"
             " input for UNIT "
          << unit << '\n'
          << std::flush;
      return false;
    }
    out << "File name missing or blank - please enter file name\n"
        << "UNIT " << unit << "?\n"
        << std::flush;
  }
}

}  // namespace quarling
