#include "deck/listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace quarling {

namespace {

// Numbers are formatted from the exact binary value of the float with
// integer arithmetic. A finite float is m * 2^e with m an integer below 2^24
// and -149 <= e <= 104, so a scaled value m * 2^e * 10^q is a ratio of two
// integers, and the integer it rounds to (nearest, ties away from zero) is
// floor((2 * numerator + denominator) / (2 * denominator)): the quotient, and
// one more when the remainder is at least half the denominator. Nothing is
// approximated, so the digits are those of the exact decimal expansion
// rounded at the last printed place. Where the integers fit 128 bits (fix(w,d)
// with d <= 19 for every float; exp(w,d) with d <= 19 for every float of at
// least 10^(d-45)) this is done directly; otherwise the full decimal expansion
// is generated (std::to_chars with enough digits is exact) and rounded digit
// by digit.
using Wide = unsigned __int128;

constexpr int kMaxFastDecimals = 19;  // 10^19 < 2^64
constexpr int kMaxPow5 = 44;          // 2^24 * 5^44 < 2^127
constexpr int kMaxPow10 = 38;         // 10^38 < 2^127

constexpr std::array<uint64_t, kMaxFastDecimals + 1> kPow10 = [] {
  std::array<uint64_t, kMaxFastDecimals + 1> p{};
  p[0] = 1;
  for (size_t n = 1; n < p.size(); ++n) p[n] = p[n - 1] * 10;
  return p;
}();
constexpr std::array<Wide, kMaxPow5 + 1> kPow5Wide = [] {
  std::array<Wide, kMaxPow5 + 1> p{};
  p[0] = 1;
  for (size_t n = 1; n < p.size(); ++n) p[n] = p[n - 1] * 5;
  return p;
}();
constexpr std::array<Wide, kMaxPow10 + 1> kPow10Wide = [] {
  std::array<Wide, kMaxPow10 + 1> p{};
  p[0] = 1;
  for (size_t n = 1; n < p.size(); ++n) p[n] = p[n - 1] * 10;
  return p;
}();

int BitLength(Wide v) {
  const uint64_t high = static_cast<uint64_t>(v >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<uint64_t>(v));
}

// The magnitude of a finite float as m * 2^e.
struct Binary {
  uint32_t m;
  int32_t e;
};

Binary Decompose(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value) & 0x7fffffffu;
  const uint32_t field = bits >> 23;
  const uint32_t fraction = bits & 0x7fffffu;
  if (field == 0) return {fraction, -149};
  return {fraction | 0x800000u, static_cast<int32_t>(field) - 150};
}

// Writes the decimal digits of v, at least `digits` of them (leading zeros),
// at out; returns the end.
char* WriteDigits(char* out, Wide v, int digits) {
  char tmp[48];
  int n = 0;
  if ((v >> 64) == 0) {
    uint64_t u = static_cast<uint64_t>(v);
    while (u != 0) {
      tmp[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
  } else {
    while (v != 0) {
      tmp[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
      v /= 10;
    }
  }
  while (n < digits) tmp[n++] = '0';
  while (n > 0) *out++ = tmp[--n];
  return out;
}

// The integer part of an exact ratio, and whether its fraction is at least
// one half.
struct Scaled {
  Wide quotient;
  bool half_or_more;
};

Scaled Divide(Wide numerator, Wide denominator) {
  Wide q, r;
  if ((numerator >> 64) == 0 && (denominator >> 64) == 0) {
    const uint64_t n = static_cast<uint64_t>(numerator), d = static_cast<uint64_t>(denominator);
    q = n / d;
    r = n % d;
  } else {
    q = numerator / denominator;
    r = numerator - q * denominator;
  }
  return {q, r >= denominator - r};
}

Scaled ShiftRight(Wide numerator, int shift) {
  const Wide low = numerator & ((static_cast<Wide>(1) << shift) - 1);
  return {numerator >> shift, low >= (static_cast<Wide>(1) << (shift - 1))};
}

// m * 2^e * 10^q exactly, as its integer part and whether its fraction is at
// least one half; false when the integers involved do not fit 128 bits.
bool ScaleExact(const Binary& b, int q, Scaled& out) {
  if (q >= 0) {
    // m * 5^q * 2^(e + q)
    if (q > kMaxPow5) return false;
    const Wide a = static_cast<Wide>(b.m) * kPow5Wide[q];
    const int shift = b.e + q;
    if (shift >= 0) {
      if (BitLength(a) + shift > 127) return false;
      out = {a << shift, false};
      return true;
    }
    if (-shift > 127) return false;
    out = ShiftRight(a, -shift);
    return true;
  }
  // m * 2^e / 10^p
  const int p = -q;
  if (p > kMaxPow10) return false;
  const Wide ten = kPow10Wide[p];
  if (b.e >= 0) {
    out = Divide(static_cast<Wide>(b.m) << b.e, ten);
    return true;
  }
  if (BitLength(ten) - b.e > 127) return false;
  out = Divide(b.m, ten << -b.e);
  return true;
}

// A formatted number before it is fitted to its field: the sign, a zero
// before the point that may be dropped, and the rest.
struct NumberText {
  bool negative = false;
  bool leading_zero = false;
  char body[80];
  int length = 0;
  std::string long_body;  // the body when it does not fit `body`

  std::string_view Body() const {
    return long_body.empty() ? std::string_view(body, length) : std::string_view(long_body);
  }
};

// A field of asterisks: the value does not fit.
void AppendStars(std::string& out, int width) {
  out.append(width > 0 ? static_cast<size_t>(width) : 0, '*');
}

// Appends the number right-aligned in `width` positions: with the zero before
// the point when there is room for it, as asterisks when there is no room.
void AppendField(std::string& out, const NumberText& n, int width) {
  const std::string_view body = n.Body();
  bool zero = n.leading_zero;
  int64_t length = static_cast<int64_t>(body.size()) + (n.negative ? 1 : 0) + (zero ? 1 : 0);
  if (length > width && zero) {
    zero = false;
    --length;
  }
  if (length > width) {
    AppendStars(out, width);
    return;
  }
  out.append(static_cast<size_t>(width - length), ' ');
  if (n.negative) out.push_back('-');
  if (zero) out.push_back('0');
  out.append(body);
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

// The exact decimal expansion of a non-negative float (as a double, which
// holds it exactly) with `precision` digits after the point, in fixed or
// exponent form; with enough digits nothing is rounded.
std::string ExactExpansion(float magnitude, std::chars_format format, int precision) {
  std::string text(static_cast<size_t>(precision) + 64, '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(),
                                    static_cast<double>(magnitude), format, precision);
  text.resize(static_cast<size_t>(result.ptr - text.data()));
  return text;
}

// fix(w,d) digits from the full expansion, for more decimals than the direct
// method takes: the integer digits and d decimals, plus one unit when the next
// decimal is 5 or more.
void FixFromExpansion(float magnitude, int decimals, NumberText& n) {
  // A float has at most 149 fractional binary digits, so 160 decimals are exact.
  const std::string all =
      ExactExpansion(magnitude, std::chars_format::fixed, std::max(160, decimals + 1));
  const size_t point = all.find('.');
  std::string digits = all.substr(0, point) + all.substr(point + 1, static_cast<size_t>(decimals));
  if (all[point + 1 + static_cast<size_t>(decimals)] >= '5') {
    if (IncrementDigits(digits)) digits.insert(digits.begin(), '1');
  }
  const size_t int_len = digits.size() - static_cast<size_t>(decimals);
  const std::string ip = digits.substr(0, int_len);
  n.leading_zero = ip == "0";
  n.long_body = (n.leading_zero ? std::string() : ip) + "." + digits.substr(int_len);
}

// exp(w,d) mantissa and exponent from the full expansion: d significant
// digits, plus one unit when the next is 5 or more.
void ExpFromExpansion(float magnitude, int decimals, std::string& mantissa, int& exponent) {
  // 120 significant decimals hold the exact expansion of every float.
  const std::string all_text =
      ExactExpansion(magnitude, std::chars_format::scientific, std::max(120, decimals));
  std::string all;
  all.push_back(all_text[0]);
  size_t p = 2;
  while (p < all_text.size() && all_text[p] >= '0' && all_text[p] <= '9') all.push_back(all_text[p++]);
  int e10 = 0;
  std::from_chars(all_text.data() + p + 1 + (all_text[p + 1] == '+' ? 1 : 0),
                  all_text.data() + all_text.size(), e10);
  exponent = e10 + 1;  // 0.d1d2... x 10^exponent
  mantissa = all.substr(0, static_cast<size_t>(decimals));
  const char next = static_cast<size_t>(decimals) < all.size() ? all[decimals] : '0';
  if (next >= '5') {
    if (IncrementDigits(mantissa)) {
      mantissa.insert(mantissa.begin(), '1');
      mantissa.pop_back();
      ++exponent;
    }
  }
}

// Fixed point: the integer part I and d decimals F of round(|v| * 10^d).
// |v| = m * 2^e: for e >= 0 it is the integer m * 2^e; otherwise its
// fraction is f / 2^s (s = -e) and F = floor((f * 10^d + 2^(s-1)) / 2^s),
// which is 0 when f * 10^d < 2^(s-1), always the case for s > 89; F = 10^d
// carries into I.
void FixText(float value, int decimals, NumberText& n) {
  n.negative = value < 0.0f;
  const float magnitude = std::fabs(value);
  if (decimals > kMaxFastDecimals) {
    FixFromExpansion(magnitude, decimals, n);
    return;
  }
  const Binary b = Decompose(magnitude);
  Wide integer = 0;
  uint64_t fraction = 0;
  if (b.e >= 0) {
    integer = static_cast<Wide>(b.m) << b.e;
  } else {
    const int s = -b.e;
    const uint32_t f = s >= 24 ? b.m : b.m & ((1u << s) - 1);
    integer = s >= 24 ? 0 : b.m >> s;
    if (s <= 89) {
      const Wide scaled = static_cast<Wide>(f) * kPow10[decimals];
      fraction = static_cast<uint64_t>((scaled + (static_cast<Wide>(1) << (s - 1))) >> s);
    }
    if (fraction == kPow10[decimals]) {
      integer += 1;
      fraction = 0;
    }
  }
  char* p = n.body;
  n.leading_zero = integer == 0;
  if (integer != 0) p = WriteDigits(p, integer, 1);
  *p++ = '.';
  p = WriteDigits(p, fraction, decimals);
  n.length = static_cast<int>(p - n.body);
}

// Exponent form: |v| = 0.d1d2... x 10^X with 10^(X-1) <= |v| < 10^X, and the
// d digits N = round(|v| * 10^(d-X)). X is first estimated from the binary
// exponent and then set exactly by the integer part T of |v| * 10^(d-X),
// which lies in [10^(d-1), 10^d) for the right X only (with d = 0 the digit
// count is that of one digit). N = 10^d carries into the exponent.
void ExpText(float value, int decimals, NumberText& n) {
  n.negative = value < 0.0f;
  n.leading_zero = true;
  const float magnitude = std::fabs(value);
  uint64_t mantissa = 0;
  int exponent = 0;
  std::string long_mantissa;
  bool fast = decimals <= kMaxFastDecimals;
  if (magnitude != 0.0f && fast) {
    const Binary b = Decompose(magnitude);
    const int digits = std::max(decimals, 1);
    const int e2 = BitLength(b.m) - 1 + b.e;  // 2^e2 <= |v| < 2^(e2+1)
    exponent = ((e2 * 1233) >> 12) + 1;       // floor(e2 log10 2) + 1, or one less
    Scaled t{};
    for (int tries = 0;; ++tries) {
      if (tries == 4 || !ScaleExact(b, digits - exponent, t)) {
        fast = false;
        break;
      }
      if (t.quotient >= kPow10[digits]) {
        ++exponent;
      } else if (t.quotient < kPow10[digits - 1]) {
        --exponent;
      } else {
        break;
      }
    }
    if (fast) {
      // With no digits, the first digit decides.
      const uint64_t q = static_cast<uint64_t>(t.quotient);
      mantissa = decimals == 0 ? (q >= 5 ? 1 : 0) : q + (t.half_or_more ? 1 : 0);
      if (mantissa == kPow10[decimals]) {
        mantissa = decimals == 0 ? 0 : kPow10[decimals - 1];
        ++exponent;
      }
    }
  }
  if (magnitude != 0.0f && !fast) ExpFromExpansion(magnitude, decimals, long_mantissa, exponent);

  const int e = exponent < 0 ? -exponent : exponent;
  char tail[8];
  tail[0] = 'E';
  tail[1] = exponent < 0 ? '-' : '+';
  char* t = WriteDigits(tail + 2, static_cast<Wide>(e), 2);
  const std::string_view tail_text(tail, static_cast<size_t>(t - tail));
  if (fast || magnitude == 0.0f) {
    if (decimals + 8 <= static_cast<int>(sizeof n.body)) {
      char* p = n.body;
      *p++ = '.';
      p = WriteDigits(p, mantissa, decimals);
      std::memcpy(p, tail, tail_text.size());
      n.length = static_cast<int>(p - n.body) + static_cast<int>(tail_text.size());
      return;
    }
    long_mantissa.assign(static_cast<size_t>(decimals), '0');  // zero, many digits
  }
  n.long_body = "." + long_mantissa + std::string(tail_text);
}

// A real in the form that Text writes (FixText or ExpText); not a number,
// an infinity or a negative count of decimals prints as asterisks.
template <void (*Text)(float, int, NumberText&)>
void AppendReal(std::string& out, float value, int width, int decimals) {
  if (!std::isfinite(value) || decimals < 0) {
    AppendStars(out, width);
    return;
  }
  NumberText n;
  Text(value, decimals, n);
  AppendField(out, n, width);
}
constexpr auto AppendFix = AppendReal<FixText>;
constexpr auto AppendExp = AppendReal<ExpText>;

void AppendInt(std::string& out, int64_t value, int width) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  const int64_t length = result.ptr - text;
  if (length > width) {
    AppendStars(out, width);
    return;
  }
  out.append(static_cast<size_t>(width - length), ' ');
  out.append(text, static_cast<size_t>(length));
}

}  // namespace

std::string Listing::FormatInt(int64_t value, int width) {
  std::string s;
  AppendInt(s, value, width);
  return s;
}

// Fixed point, rounded to d decimals with ties away from zero on the exact
// binary value. A value below 1 in magnitude drops its leading zero when that
// is the only thing that keeps it from fitting.
std::string Listing::FormatFix(float value, int width, int decimals) {
  std::string s;
  AppendFix(s, value, width, decimals);
  return s;
}

// Exponent form 0.dddE+xx from the exact binary value, rounded to d digits
// with ties away from zero. When the field has no room for the zero before
// the point (typically with a minus sign), the zero is dropped.
std::string Listing::FormatExp(float value, int width, int decimals) {
  std::string s;
  AppendExp(s, value, width, decimals);
  return s;
}

void Listing::Open() {
  if (!open_) {
    open_ = true;
    line_.clear();
    cursor_ = 0;
  }
}

// Text at the cursor overwrites what at() has moved back over, and the rest
// extends the line (the cursor never passes the end of the line).
void Listing::Put(std::string_view s) {
  Open();
  const size_t over = std::min(s.size(), line_.size() - cursor_);
  std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(over),
            line_.begin() + static_cast<std::ptrdiff_t>(cursor_));
  line_.append(s.substr(over));
  cursor_ += s.size();
}

void Listing::PutRepeated(char c, int count) {
  Open();
  if (count <= 0) return;
  if (cursor_ == line_.size()) {
    line_.append(static_cast<size_t>(count), c);
    cursor_ = line_.size();
    return;
  }
  for (int n = 0; n < count; ++n) Put(std::string_view(&c, 1));
}

bool Listing::AtEnd() {
  Open();
  return cursor_ == line_.size();
}

Listing& Listing::at(int position) {
  Open();
  const size_t target = position > 1 ? static_cast<size_t>(position - 1) : 0;
  if (line_.size() < target) line_.append(target - line_.size(), ' ');
  cursor_ = target;
  return *this;
}

Listing& Listing::sp(int count) {
  PutRepeated(' ', count);
  return *this;
}

// Numbers are formatted straight onto the end of the line, where the cursor
// almost always is.
Listing& Listing::integer(int64_t value, int width) {
  if (AtEnd()) {
    AppendInt(line_, value, width);
    cursor_ = line_.size();
  } else {
    Put(FormatInt(value, width));
  }
  return *this;
}

Listing& Listing::fix(float value, int width, int decimals) {
  if (AtEnd()) {
    AppendFix(line_, value, width, decimals);
    cursor_ = line_.size();
  } else {
    Put(FormatFix(value, width, decimals));
  }
  return *this;
}

Listing& Listing::exp(float value, int width, int decimals) {
  if (AtEnd()) {
    AppendExp(line_, value, width, decimals);
    cursor_ = line_.size();
  } else {
    Put(FormatExp(value, width, decimals));
  }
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
    PutRepeated(' ', static_cast<int>(n - s.size()));
  }
  return *this;
}

Listing& Listing::rep(char c, int count) {
  // A NUL is no text: it writes nothing.
  PutRepeated(c, c == '\0' ? 0 : count);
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
