#pragma once
// A listing written to memory, read back as lines (control character in
// position 1, without the line end), and small helpers to build the
// expected lines.
//
//   ListingCapture c;
//   PrintSomething(c.L, ...);
//   EXPECT_EQ(c.Lines()[0], "1");
#include <sstream>
#include <string>
#include <vector>

#include "deck/listing.h"
#include "support/text.h"

namespace quarling::testing {

// The lines written to a listing held in memory.
inline std::vector<std::string> Lines(const std::ostringstream& out) { return SplitLines(out.str()); }

struct ListingCapture {
  std::ostringstream out;
  Listing L{out};

  std::vector<std::string> Lines() const { return SplitLines(out.str()); }
};

inline std::string Blanks(int n) { return std::string(n, ' '); }
inline std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

// An empty listing line: the blank control character alone.
inline const std::string kEmpty = " ";

// Index of the first line equal to `line` at or after `from`, or -1.
inline int FindLine(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
  for (int n = from; n < static_cast<int>(lines.size()); ++n)
    if (lines[n] == line) return n;
  return -1;
}

inline int CountLines(const std::vector<std::string>& lines, const std::string& line) {
  int count = 0;
  for (const auto& l : lines) count += l == line ? 1 : 0;
  return count;
}

}  // namespace quarling::testing
