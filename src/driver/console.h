#pragma once
// The console dialogue for the two file names.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace quarling {

// The command-line arguments not yet used as file names, in order.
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
