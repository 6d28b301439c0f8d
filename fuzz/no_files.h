#pragma once
// The open() redirection of the fuzz targets (no_files.cpp). By default every
// open() of the simulator gives a fresh, empty in-memory file. A target may
// name one file whose opening instead gives one holding the given bytes (the
// restart input file of a fuzzed restart run).
#include <cstddef>
#include <cstdint>

namespace quarling_fuzz {

void ServeFile(const char* name, const uint8_t* data, size_t size);

}  // namespace quarling_fuzz
