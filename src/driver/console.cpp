#include "driver/console.h"

#include <string_view>

namespace quarling {

std::string TrimFileName(const std::string& answer) {
  size_t end = answer.size();
  while (end > 0 && (answer[end - 1] == ' ' || answer[end - 1] == '\t' || answer[end - 1] == '\r')) {
    --end;
  }
  return answer.substr(0, end);
}

namespace {

bool StartsWithDashes(const char* arg) { return arg[0] == '-' && arg[1] == '-'; }

}  // namespace

bool IsOptionArgument(int argc, char** argv, int n) {
  if (n < 1 || n >= argc) return false;
  if (StartsWithDashes(argv[n])) return true;
  return n > 1 && std::string_view(argv[n - 1]) == "--results";
}

CommandOptions ParseCommandOptions(int argc, char** argv) {
  CommandOptions options;
  for (int n = 1; n < argc; ++n) {
    const std::string_view arg = argv[n];
    if (!StartsWithDashes(argv[n])) continue;
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--results") {
      if (n + 1 >= argc || StartsWithDashes(argv[n + 1]) || TrimFileName(argv[n + 1]).empty()) {
        if (options.error.empty()) options.error = "--results needs the name of a directory";
        continue;
      }
      options.results = true;
      options.results_dir = TrimFileName(argv[n + 1]);
      ++n;
    } else if (options.error.empty()) {
      options.error = "Unknown option '" + std::string(arg) + "'";
    }
  }
  return options;
}

const char* UsageText() {
  return "Usage: quarling [--results DIR] [DECK [LISTING]]\n"
         "       quarling --help | --version\n"
         "\n"
         "Runs the input deck DECK and writes the listing LISTING, a new file. A name\n"
         "not given on the command line is asked for on the console.\n"
         "\n"
         "Options (before the names):\n"
         "  --results DIR  also write history.csv, wells.csv, blocks.csv and plots.html\n"
         "                 into the directory DIR (created when missing)\n"
         "  --help         print this text and stop\n"
         "  --version      print the release and stop\n";
}

bool ArgumentQueue::Next(std::string& name) {
  while (next_ < argc_) {
    const bool option = IsOptionArgument(argc_, argv_, next_);
    const std::string candidate = TrimFileName(argv_[next_]);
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
  if (!in.good()) return false;
  if (!std::getline(in, answer)) return !answer.empty();
  return true;
}

bool AskFileName(std::istream& in, std::ostream& out, ArgumentQueue& args, int32_t unit,
                 const char* prompt, std::string& name) {
  out << ' ' << prompt << '\n' << std::flush;
  std::string answer;
  for (;;) {
    const bool answered = ReadAnswer(in, answer);
    name = TrimFileName(answer);
    if (!name.empty()) return true;
    if (args.Next(name)) return true;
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
