#pragma once
// Text helpers shared by the tests: a text split into its lines, a file read
// whole, a deck with one line replaced, and a deck of tests/decks read by name.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quarling::testing {

// The lines of a text, each without its line end (a last line without one
// counts too).
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A deck with its line `index` (0 = the title card) replaced by text.
inline std::string WithLine(const std::string& deck, int index, const std::string& text) {
  size_t start = 0;
  for (int n = 0; n < index; ++n) start = deck.find('\n', start) + 1;
  const size_t end = deck.find('\n', start);
  std::string changed = deck;
  changed.replace(start, end - start, text);
  return changed;
}

#ifdef QUARLING_DECKS
// A deck of tests/decks by its file name.
inline std::string ReadDeck(const std::string& name) {
  return ReadFile(std::string(QUARLING_DECKS) + "/" + name);
}
#endif

}  // namespace quarling::testing
