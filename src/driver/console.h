#pragma once
// The console dialogue for the two file names.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace quarling {

// Command-line options. They start with "--" (or are "-h") and never count as
// file names;
// the value after --results, --eclipse or --start is the option's value, not a
// name either.
struct CommandOptions {
  bool help = false;     // -h or --help
  bool version = false;
  bool force = false;    // --force: an existing listing of that name is replaced
  bool quiet = false;    // --quiet: no progress line on a terminal
  bool check = false;    // --check: read the whole deck, report its errors, run nothing
  int32_t threads = 1;   // --threads N: the threads of the parallel loops
  bool results = false;
  std::string results_dir;
  // --eclipse BASE: the Eclipse-format result files BASE.SMSPEC, .UNSMRY,
  // .EGRID, .INIT and .UNRST; --start: their calendar date of day 0.
  bool eclipse = false;
  std::string eclipse_base;
  int32_t start_year = 2000, start_month = 1, start_day = 1;
  std::string error;  // not empty: the command line cannot be used
};
CommandOptions ParseCommandOptions(int argc, char** argv);
// True when argv[n] is an option or the value of one.
bool IsOptionArgument(int argc, char** argv, int n);
// The text printed by --help.
const char* UsageText();

// The command-line arguments not yet used as file names, in order (options
// and their values are passed over).
class ArgumentQueue {
 public:
  ArgumentQueue(int argc, char** argv) : argc_(argc), argv_(argv) {}
  // Takes the next argument that is not blank; false when none is left.
  bool Next(std::string& name);

 private:
  int argc_;
  char** argv_;
  int next_ = 1;
};

// A name as typed: taken whole, with trailing blanks (and a carriage return
// left by a DOS-style line end) removed. Empty when the answer was blank.
std::string TrimFileName(const std::string& answer);

// Asks for the name of file `unit` with `prompt` (written as one line after a
// blank). A blank answer, or the end of console input, takes the next unused
// command-line argument. With no argument left, a blank answer is asked again;
// at the end of console input the program says so and the function returns
// false (the run cannot continue without the name).
bool AskFileName(std::istream& in, std::ostream& out, ArgumentQueue& args, int32_t unit,
                 const char* prompt, std::string& name);

}  // namespace quarling
