#pragma once
// The listing's number formatting as it was first written: the exact decimal
// expansion of the float from snprintf, rounded digit by digit with ties away
// from zero. Slow (about a microsecond and a half a number) but plainly
// right; the fast formatter of the listing is compared with it. The two
// expansions of a value are made once and shared by every field layout.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quarling::reference {

struct Expansion {
  float value = 0.0f;
  char fixed[256];       // %.160f of |value|
  char scientific[256];  // %.120e of |value|
};

inline void Expand(float value, Expansion& x) {
  x.value = value;
  if (!std::isfinite(value)) return;
  // A float has at most 149 fractional binary digits, so 160 decimals are exact.
  std::snprintf(x.fixed, sizeof x.fixed, "%.160f", std::fabs(static_cast<double>(value)));
  // 120 significant decimals hold the exact expansion of every float.
  std::snprintf(x.scientific, sizeof x.scientific, "%.120e", std::fabs(static_cast<double>(value)));
}

inline std::string Stars(int width) { return std::string(width > 0 ? width : 0, '*'); }

inline std::string PadLeft(const std::string& s, int width) {
  if (static_cast<int>(s.size()) >= width) return s;
  return std::string(width - s.size(), ' ') + s;
}

inline bool IncrementDigits(std::string& digits) {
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

inline std::string Fix(const Expansion& x, int width, int decimals) {
  const float value = x.value;
  if (!std::isfinite(value) || decimals < 0) return Stars(width);
  const bool negative = value < 0.0f;
  const char* buf = x.fixed;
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

inline std::string Exp(const Expansion& x, int width, int decimals) {
  const float value = x.value;
  if (!std::isfinite(value) || decimals < 0) return Stars(width);
  const bool negative = value < 0.0f;
  std::string mantissa;
  int exponent = 0;
  if (value == 0.0f) {
    mantissa.assign(decimals, '0');
  } else {
    const char* buf = x.scientific;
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

inline std::string FormatFix(float value, int width, int decimals) {
  Expansion x;
  Expand(value, x);
  return Fix(x, width, decimals);
}

inline std::string FormatExp(float value, int width, int decimals) {
  Expansion x;
  Expand(value, x);
  return Exp(x, width, decimals);
}

}  // namespace quarling::reference
