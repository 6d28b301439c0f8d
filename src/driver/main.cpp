// QUARLING entry point: the console dialogue and the run sequence live in the
// driver library; main only hands over the command line.
#include <iostream>

#include "driver/run.h"

int main(int argc, char** argv) {
  return quarling::RunProgram(argc, argv, std::cin, std::cout);
}
