#include "driver/console.h"

namespace quarling {

std::string TrimFileName(const std::string& answer) {
  size_t end = answer.size();
  while (end > 0 && (answer[end - 1] == ' ' || answer[end - 1] == '\t' || answer[end - 1] == '\r')) {
    --end;
  }
  return answer.substr(0, end);
}

bool ArgumentQueue::Next(std::string& name) {
  while (next_ < argc_) {
    const std::string candidate = TrimFileName(argv_[next_]);
    ++next_;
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
