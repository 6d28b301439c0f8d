#include "report/results_csv.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace quarling {

size_t FormatCsvReal(float value, char* out, size_t size) {
  if (size == 0) return 0;
  int n = 0;
  if (std::isnan(value)) {
    n = std::snprintf(out, size, "nan");
  } else if (std::isinf(value)) {
    n = std::snprintf(out, size, value < 0.0f ? "-inf" : "inf");
  } else {
    // The float widens to double exactly; nine significant digits identify
    // it. The program keeps the "C" locale, so the decimal point is '.'.
    n = std::snprintf(out, size, "%.9g", static_cast<double>(value));
  }
  if (n < 0) return 0;
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

void CsvLine::Append(std::string_view s) {
  if (length_ + s.size() >= kCapacity) {
    overflow_ = true;
    return;
  }
  for (char c : s) text_[length_++] = c;
}

void CsvLine::Separator() {
  if (fields_ > 0) Append(",");
  ++fields_;
}

CsvLine& CsvLine::Int(int64_t value) {
  Separator();
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%" PRId64, value);
  if (n > 0) Append(std::string_view(buf, static_cast<size_t>(n)));
  return *this;
}

CsvLine& CsvLine::Real(float value) {
  Separator();
  char buf[48];
  const size_t n = FormatCsvReal(value, buf, sizeof buf);
  Append(std::string_view(buf, n));
  return *this;
}

CsvLine& CsvLine::Text(std::string_view text) {
  Separator();
  // A spreadsheet takes a cell that starts with one of these for a formula;
  // such a cell is written as quoted text led by an apostrophe.
  constexpr std::string_view kFormulaStart = "=+-@\t\r";
  const bool formula = !text.empty() && kFormulaStart.find(text[0]) != std::string_view::npos;
  const bool quote = formula || text.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quote) {
    Append(text);
    return *this;
  }
  Append(formula ? "\"'" : "\"");
  for (char c : text) {
    if (c == '"') Append("\"");
    Append(std::string_view(&c, 1));
  }
  Append("\"");
  return *this;
}

bool CsvLine::End() {
  Append("\n");
  text_[length_ < kCapacity ? length_ : kCapacity - 1] = '\0';
  return !overflow_;
}

}  // namespace quarling
