#include "deck/listing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace quarling {

namespace {

std::string Stars(int width) { return std::string(width > 0 ? width : 0, '*'); }

std::string PadLeft(const std::string& s, int width) {
  if (static_cast<int>(s.size()) >= width) return s;
  return std::string(width - s.size(), ' ') + s;
}

// Adds one unit in the last place of a string of decimal digits; returns true
// when the carry runs out of the leftmost digit (999 becomes 000).
bool IncrementDigits(std::string& digits) {
  for (size_t n = digits.size(); n-- > 0;) {
    if (digits[n] == '9') {
      digits[n] = '0';
    } else {
      ++digits[n];
      return false;
    }
  }
  return true;
}

}  // namespace

std::string Listing::FormatInt(int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > width) return Stars(width);
  return PadLeft(s, width);
}

// Fixed point from the exact binary value of the float: the full decimal
// expansion is produced first, then rounded to d digits with ties away from
// zero. A value below 1 in magnitude drops its leading zero when that is the
// only thing that keeps it from fitting.
std::string Listing::FormatFix(float value, int width, int decimals) {
  if (!std::isfinite(value) || decimals < 0) return Stars(width);
  const bool negative = value < 0.0f;
  char buf[256];
  // A float has at most 149 fractional binary digits, so 160 decimals are exact.
  std::snprintf(buf, sizeof buf, "%.160f", std::fabs(static_cast<double>(value)));
  const char* point = std::strchr(buf, '.');
  std::string int_part(buf, point - buf);
  std::string digits = int_part + std::string(point + 1, decimals);
  const char next = point[1 + decimals];
  if (next >= '5') {
    if (IncrementDigits(digits)) digits.insert(digits.begin(), '1');
  }
  const size_t int_len = digits.size() - decimals;
  std::string ip = digits.substr(0, int_len);
  std::string fp = digits.substr(int_len);
  std::string s = (negative ? "-" : "") + ip + "." + fp;
  if (static_cast<int>(s.size()) > width && ip == "0") {
    s = (negative ? "-" : "") + std::string(".") + fp;
  }
  if (static_cast<int>(s.size()) > width) return Stars(width);
  return PadLeft(s, width);
}

// Exponent form 0.dddE+xx from the exact binary value, rounded to d digits
// with ties away from zero. When the field has no room for the zero before
// the point (typically with a minus sign), the zero is dropped.
std::string Listing::FormatExp(float value, int width, int decimals) {
  if (!std::isfinite(value) || decimals < 0) return Stars(width);
  const bool negative = value < 0.0f;
  std::string mantissa;
  int exponent = 0;
  if (value == 0.0f) {
    mantissa.assign(decimals, '0');
  } else {
    char buf[256];
    // 120 significant decimals hold the exact expansion of every float.
    std::snprintf(buf, sizeof buf, "%.120e", std::fabs(static_cast<double>(value)));
    std::string all;
    all.push_back(buf[0]);
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9') all.push_back(*p++);
    const int e10 = std::atoi(p + 1);  // p points at 'e'
    exponent = e10 + 1;               // 0.d1d2... x 10^exponent
    mantissa = all.substr(0, decimals);
    const char next = static_cast<size_t>(decimals) < all.size() ? all[decimals] : '0';
    if (next >= '5') {
      if (IncrementDigits(mantissa)) {
        mantissa.insert(mantissa.begin(), '1');
        mantissa.pop_back();
        ++exponent;
      }
    }
  }
  char exp_text[16];
  std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  std::string body = "." + mantissa + exp_text;
  std::string s = (negative ? "-0" : "0") + body;
  if (static_cast<int>(s.size()) > width) s = (negative ? "-" : "") + body;
  if (static_cast<int>(s.size()) > width) return Stars(width);
  return PadLeft(s, width);
}

void Listing::Put(std::string_view s) {
  if (!open_) {
    open_ = true;
    line_.clear();
    cursor_ = 0;
  }
  for (char c : s) {
    if (cursor_ < line_.size()) {
      line_[cursor_] = c;
    } else {
      line_.push_back(c);
    }
    ++cursor_;
  }
}

Listing& Listing::at(int position) {
  if (!open_) {
    open_ = true;
    line_.clear();
    cursor_ = 0;
  }
  const size_t target = position > 1 ? static_cast<size_t>(position - 1) : 0;
  if (line_.size() < target) line_.append(target - line_.size(), ' ');
  cursor_ = target;
  return *this;
}

Listing& Listing::sp(int count) {
  for (int n = 0; n < count; ++n) Put(" ");
  if (count <= 0) Put("");
  return *this;
}

Listing& Listing::integer(int64_t value, int width) {
  Put(FormatInt(value, width));
  return *this;
}

Listing& Listing::fix(float value, int width, int decimals) {
  Put(FormatFix(value, width, decimals));
  return *this;
}

Listing& Listing::exp(float value, int width, int decimals) {
  Put(FormatExp(value, width, decimals));
  return *this;
}

Listing& Listing::text(std::string_view s) {
  Put(s);
  return *this;
}

Listing& Listing::chars(std::string_view s, int count) {
  if (count <= 0) {
    Put("");
    return *this;
  }
  const size_t n = static_cast<size_t>(count);
  if (s.size() >= n) {
    Put(s.substr(0, n));
  } else {
    Put(s);
    for (size_t m = s.size(); m < n; ++m) Put(" ");
  }
  return *this;
}

Listing& Listing::rep(char c, int count) {
  const char one[2] = {c, '\0'};
  for (int n = 0; n < count; ++n) Put(one);
  if (count <= 0) Put("");
  return *this;
}

void Listing::EmitLine() {
  if (line_.empty()) {
    *out_ << ' ';
  } else {
    *out_ << line_;
  }
  *out_ << '\n';
  ++lines_;
  line_.clear();
  cursor_ = 0;
}

Listing& Listing::nl() {
  if (!open_) open_ = true;
  EmitLine();
  return *this;
}

void Listing::end() {
  if (!open_) open_ = true;
  EmitLine();
  open_ = false;
}

}  // namespace quarling
