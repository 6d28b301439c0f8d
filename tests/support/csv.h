#pragma once
// Reading back the CSV files of --results: the fields of one line (a quoted
// field may hold commas and doubled quotes) and the rows of a file.
#include <string>
#include <vector>

#include "support/e2e.h"

namespace quarling::e2e {

using CsvRow = std::vector<std::string>;

inline CsvRow ParseCsv(const std::string& line) {
  CsvRow fields(1);
  bool quoted = false;
  for (size_t n = 0; n < line.size(); ++n) {
    const char c = line[n];
    if (quoted && c == '"' && n + 1 < line.size() && line[n + 1] == '"') {
      fields.back() += '"';
      ++n;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Every row of the file, the header row first.
inline std::vector<CsvRow> ReadCsv(const std::string& path) {
  std::vector<CsvRow> rows;
  for (const std::string& line : ReadLines(path)) rows.push_back(ParseCsv(line));
  return rows;
}

}  // namespace quarling::e2e
