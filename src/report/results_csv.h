#pragma once
// One CSV row built in a fixed line: comma-separated fields, '.' as the
// decimal point whatever the locale, reals with nine significant digits (the
// shortest width that reads back every single-precision value exactly).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarling {

class CsvLine {
 public:
  static constexpr size_t kCapacity = 1024;

  void Clear() {
    length_ = 0;
    fields_ = 0;
    overflow_ = false;
  }
  CsvLine& Int(int64_t value);
  CsvLine& Real(float value);
  // Text, quoted when it holds a comma, a double quote or a line end (a quote
  // inside is doubled). Text that starts with =, +, -, @, a tab or a carriage
  // return, which spreadsheets evaluate as a formula, is quoted and led by an
  // apostrophe: -W1 is written "'-W1". Numbers (Int, Real) stay as they are.
  CsvLine& Text(std::string_view text);
  // Ends the row with a line end; false when the row did not fit.
  bool End();

  const char* Data() const { return text_; }
  size_t Length() const { return length_; }

 private:
  void Separator();
  void Append(std::string_view s);

  char text_[kCapacity];
  size_t length_ = 0;
  int fields_ = 0;
  bool overflow_ = false;
};

// A real as the CSV files print it: nine significant digits, '.' decimal
// point, "nan", "inf" or "-inf" for values that are not finite.
size_t FormatCsvReal(float value, char* out, size_t size);

}  // namespace quarling
