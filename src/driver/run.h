#pragma once
// The program: console dialogue, files, run head, input sections, the
// time-step loop and the one end-of-run sequence. Returns the exit status:
// 0 for a run that ends normally, 1 for a run that ends through fatal input
// errors, a restart failure, a deck reading error or a file that cannot be
// opened.
#include <istream>
#include <ostream>

namespace quarling {

int RunProgram(int argc, char** argv, std::istream& console_in, std::ostream& console_out);

}  // namespace quarling
