#include "deck/listing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "deck/reference_format.h"

namespace quarling {
namespace {

struct FixCase {
  float value;
  int width, decimals;
  const char* expected;
};

TEST(ListingFormat, FixedPoint) {
  const FixCase cases[] = {
      {300.0f, 8, 0, "    300."},      // the point is printed also with no decimals
      {0.05f, 5, 4, ".0500"},          // leading zero dropped when one position too wide
      {0.05f, 6, 4, "0.0500"},
      {-0.5f, 4, 2, "-.50"},
      {-0.5f, 5, 2, "-0.50"},
      {-0.001f, 5, 2, "-0.00"},        // a negative value rounding to zero keeps its sign
      {100.0f, 10, 4, "  100.0000"},
      {561.5f, 8, 2, "  561.50"},
      {0.125f, 5, 2, " 0.13"},         // exact tie: away from zero
      {-0.125f, 5, 2, "-0.13"},
      {2.675f, 6, 2, "  2.67"},        // stored value is below 2.675
      {9.999f, 5, 2, "10.00"},         // carry into a new digit
      {12345.0f, 5, 0, "*****"},       // does not fit
      {-1.5f, 3, 1, "***"},
      {1.05f, 10, 5, "   1.05000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Listing::FormatFix(c.value, c.width, c.decimals), c.expected)
        << c.value << " fix(" << c.width << "," << c.decimals << ")";
  }
}

TEST(ListingFormat, Exponent) {
  const FixCase cases[] = {
      {0.0f, 10, 4, "0.0000E+00"},
      {12.34f, 10, 4, "0.1234E+02"},
      {-12.34f, 10, 4, "-.1234E+02"},   // no room for both the sign and the zero
      {-12.34f, 11, 4, "-0.1234E+02"},
      {0.00012345f, 11, 3, "  0.123E-03"},
      {99999.0f, 10, 4, "0.1000E+06"},  // rounding carries into the exponent
      {1.0f, 10, 4, "0.1000E+01"},
      {4.0e-6f, 10, 3, " 0.400E-05"},
      {-12.34f, 9, 4, "*********"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Listing::FormatExp(c.value, c.width, c.decimals), c.expected)
        << c.value << " exp(" << c.width << "," << c.decimals << ")";
  }
}

TEST(ListingFormat, IntegerAndNonFinite) {
  EXPECT_EQ(Listing::FormatInt(13, 5), "   13");
  EXPECT_EQ(Listing::FormatInt(-1234, 5), "-1234");
  EXPECT_EQ(Listing::FormatInt(123456, 5), "*****");
  EXPECT_EQ(Listing::FormatFix(std::numeric_limits<float>::infinity(), 6, 2), "******");
  EXPECT_EQ(Listing::FormatExp(std::numeric_limits<float>::quiet_NaN(), 10, 4), "**********");
}

TEST(ListingLayout, PositionsSlashesAndControlCharacter) {
  std::ostringstream out;
  Listing L(out);
  L.nl().at(30).rep('*', 3).nl().at(30).text("*").at(34).text("*").end();
  L.sp(2).text("SATURATION").end();
  L.text("1").nl().at(24).text("X").end();
  L.nl().nl().end();
  EXPECT_EQ(out.str(),
            " \n"
            "                             ***\n"
            "                             *   *\n"
            "  SATURATION\n"
            "1\n"
            "                       X\n"
            " \n \n \n");
  EXPECT_EQ(L.LinesWritten(), 9);
}

TEST(ListingLayout, CharsPadsAndCuts) {
  std::ostringstream out;
  Listing L(out);
  L.text("*").chars("AB", 4).text("*").chars("ABCDEF", 3).end();
  EXPECT_EQ(out.str(), "*AB  *ABC\n");
}

// Fields written after at() has moved back over text overwrite it; the line
// grows where they reach past its end.
TEST(ListingLayout, FieldsOverwriteWhatAtMovedBackOver) {
  std::ostringstream out;
  Listing L(out);
  L.text("ABCDEFGH").at(3).fix(1.5f, 4, 1).end();
  L.text("ABCDEFGH").at(7).exp(1.5f, 10, 4).end();
  L.text("ABCDEF").at(2).integer(42, 3).sp(2).rep('*', 2).end();
  L.text("ABC").at(2).chars("x", 3).end();
  EXPECT_EQ(out.str(),
            "AB 1.5GH\n"
            "ABCDEF0.1500E+01\n"
            "A 42  **\n"
            "Ax  \n");
}

// The formatter against the reference (the exact expansion from snprintf,
// rounded digit by digit), on every float of a dense sweep of magnitudes.
// Compared per float: fix(w,d) for d = 0..10 and exp(w,d) for d = 0..9 in a
// field wide enough for every digit; one narrower fix and one narrower exp
// field, and one fix and one exp layout of those the listing prints (widths,
// decimals and layouts rotate from float to float, so the sweep meets every
// fit, dropped zero and asterisk case in every binade). The sweeps are
// thinned under the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kThin = 16;
#else
constexpr uint32_t kThin = 1;
#endif

struct Layout {
  int width, decimals;
};
constexpr Layout kFixLayouts[] = {
    {5, 1}, {5, 4}, {6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {7, 0}, {7, 1}, {7, 3},
    {7, 6}, {8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {9, 1}, {9, 2}, {9, 3},
    {9, 5}, {9, 6}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7},
    {11, 3}, {13, 2}, {15, 7}, {20, 2}};
constexpr Layout kExpLayouts[] = {{10, 3}, {10, 4}, {11, 4}, {13, 7}, {15, 4}, {15, 6}};
constexpr int kWide = 56;  // sign, 39 integer digits, point, 10 decimals, and some

class FormatSweep {
 public:
  void Check(float v) {
    reference::Expansion x;
    reference::Expand(v, x);
    for (int d = 0; d <= 10; ++d) Fix(x, kWide, d);
    for (int d = 0; d <= 9; ++d) Exp(x, kWide, d);
    const int64_t n = count_;
    Fix(x, 1 + static_cast<int>(n % 17), static_cast<int>(n / 17 % 11));
    Exp(x, 3 + static_cast<int>(n % 17), static_cast<int>(n / 17 % 10));
    const Layout& f = kFixLayouts[n % std::size(kFixLayouts)];
    const Layout& e = kExpLayouts[n % std::size(kExpLayouts)];
    Fix(x, f.width, f.decimals);
    Exp(x, e.width, e.decimals);
    ++count_;
  }
  // Positive and negative in turn.
  void CheckEitherSign(float v) { Check(count_ % 2 == 0 ? v : -v); }
  int64_t count() const { return count_; }
  int64_t mismatches() const { return mismatches_; }

 private:
  void Fix(const reference::Expansion& x, int w, int d) {
    Compare("fix", x.value, w, d, Listing::FormatFix(x.value, w, d), reference::Fix(x, w, d));
  }
  void Exp(const reference::Expansion& x, int w, int d) {
    Compare("exp", x.value, w, d, Listing::FormatExp(x.value, w, d), reference::Exp(x, w, d));
  }
  void Compare(const char* kind, float v, int w, int d, const std::string& got,
               const std::string& want) {
    if (got == want) return;
    if (++mismatches_ <= 10) {
      ADD_FAILURE() << kind << "(" << w << "," << d << ") of " << v << " (bits 0x" << std::hex
                    << std::bit_cast<uint32_t>(v) << std::dec << "): '" << got << "', expected '"
                    << want << "'";
    }
  }
  int64_t count_ = 0;
  int64_t mismatches_ = 0;
};

float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// Every binade from the subnormals to the largest, 2048 mantissas each (a
// stride through the 2^23 with an offset that moves from binade to binade, and
// the first and last mantissas), alternately positive and negative.
void SweepBinades(uint32_t first_field, uint32_t last_field) {
  FormatSweep sweep;
  constexpr uint32_t kStride = (1u << 23) / 2048;
  for (uint32_t field = first_field; field <= last_field; ++field) {
    const uint32_t offset = (field * 2654435761u) % kStride;
    for (uint32_t m = offset; m < (1u << 23); m += kStride * kThin) {
      sweep.CheckEitherSign(FromBits(field << 23 | m));
    }
    for (uint32_t m : {0u, 1u, 2u, (1u << 23) - 2, (1u << 23) - 1}) {
      sweep.CheckEitherSign(FromBits(field << 23 | m));
    }
  }
  EXPECT_EQ(sweep.mismatches(), 0) << "of " << sweep.count() << " floats";
}

// In eight parts, which ctest runs side by side.
TEST(ListingFormatSweep, Subnormals) { SweepBinades(0, 31); }
TEST(ListingFormatSweep, From1Em38) { SweepBinades(32, 63); }
TEST(ListingFormatSweep, From1Em28) { SweepBinades(64, 95); }
TEST(ListingFormatSweep, From1Em19) { SweepBinades(96, 127); }
TEST(ListingFormatSweep, From2) { SweepBinades(128, 159); }
TEST(ListingFormatSweep, From4E9) { SweepBinades(160, 191); }
TEST(ListingFormatSweep, From2E19) { SweepBinades(192, 223); }
TEST(ListingFormatSweep, From9E28) { SweepBinades(224, 254); }

// Where rounding decides most: 16 floats on either side of every point where
// a fix(w,d) field gains a digit (10^k - 0.5 x 10^-d, the carry across a power
// of ten, and the asterisks of a field that no longer holds it) and of every
// point where exp(w,d) carries into the exponent (10^k (1 - 0.5 x 10^-d)),
// for every k of the float range and d = 0..10.
TEST(ListingFormatSweep, NeighboursOfEveryCarryPoint) {
  FormatSweep sweep;
  for (int k = -45; k <= 39; ++k) {
    for (int d = 0; d <= 10; ++d) {
      const long double p = std::pow(10.0L, k);
      const long double half = 0.5L * std::pow(10.0L, -d);
      for (long double target : {p - half, p * (1.0L - half), p}) {
        const float centre = static_cast<float>(target);
        if (!std::isfinite(centre) || centre <= 0.0f) continue;
        const uint32_t bits = std::bit_cast<uint32_t>(centre);
        for (uint32_t b = bits > 16 ? bits - 16 : 0; b <= bits + 16; b += kThin) {
          const float v = FromBits(b);
          if (std::isfinite(v)) sweep.CheckEitherSign(v);
        }
      }
    }
  }
  EXPECT_EQ(sweep.mismatches(), 0) << "of " << sweep.count() << " floats";
}

// Exact ties, which round away from zero: j / 2^r for odd j is halfway
// between two fix(w, r - 1) values, and halfway between two exp values
// wherever its digits end in a 5 (the whole numbers and halves below 2^17
// hold all of those of one to six significant digits).
TEST(ListingFormatSweep, ExactTiesOfFixedPoint) {
  FormatSweep sweep;
  for (int r = 1; r <= 30; ++r) {
    for (uint32_t j = 1; j < 2048; j += 2 * kThin) {
      sweep.CheckEitherSign(std::ldexp(static_cast<float>(j), -r));
    }
    for (uint32_t j = (1u << 24) - 2047; j < (1u << 24); j += 2 * kThin) {
      sweep.CheckEitherSign(std::ldexp(static_cast<float>(j), -r));
    }
  }
  EXPECT_EQ(sweep.mismatches(), 0) << "of " << sweep.count() << " floats";
}

void SweepHalves(uint32_t first, uint32_t last) {
  FormatSweep sweep;
  for (uint32_t n = first; n < last; n += kThin) sweep.CheckEitherSign(static_cast<float>(n) / 2.0f);
  EXPECT_EQ(sweep.mismatches(), 0) << "of " << sweep.count() << " floats";
}
TEST(ListingFormatSweep, WholeNumbersAndHalvesTo32768) { SweepHalves(0, 1u << 16); }
TEST(ListingFormatSweep, WholeNumbersAndHalvesTo65536) { SweepHalves(1u << 16, 1u << 17); }
TEST(ListingFormatSweep, WholeNumbersAndHalvesTo98304) { SweepHalves(1u << 17, 3u << 16); }
TEST(ListingFormatSweep, WholeNumbersAndHalvesTo131072) { SweepHalves(3u << 16, 1u << 18); }

// Random bit patterns over the whole float range, and the special values.
void SweepRandom(uint32_t seed) {
  FormatSweep sweep;
  std::mt19937 bits(seed);
  for (uint32_t n = 0; n < 100000 / kThin; ++n) {
    const float v = FromBits(bits());
    if (std::isfinite(v)) sweep.Check(v);
  }
  EXPECT_EQ(sweep.mismatches(), 0) << "of " << sweep.count() << " floats";
}
TEST(ListingFormatSweep, RandomFloats) { SweepRandom(20261220u); }
TEST(ListingFormatSweep, MoreRandomFloats) { SweepRandom(4051u); }

// Zeros of both signs, the extremes and the non-finite values, in every
// width from 0 up and with every number of decimals.
TEST(ListingFormatSweep, SpecialValuesInEveryField) {
  const float specials[] = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  for (float v : specials) {
    reference::Expansion x;
    reference::Expand(v, x);
    for (int w = 0; w <= kWide; ++w) {
      for (int d = -1; d <= 12; ++d) {
        EXPECT_EQ(Listing::FormatFix(v, w, d), reference::Fix(x, w, d)) << v << " fix " << w << "," << d;
        EXPECT_EQ(Listing::FormatExp(v, w, d), reference::Exp(x, w, d)) << v << " exp " << w << "," << d;
      }
    }
  }
}

// More decimals than the direct method takes go through the full expansion.
TEST(ListingFormatSweep, ManyDecimals) {
  FormatSweep sweep;
  std::mt19937 bits(7u);
  for (uint32_t n = 0; n < 20000 / kThin; ++n) {
    const float v = FromBits(bits());
    if (!std::isfinite(v)) continue;
    const reference::Expansion x = [&] {
      reference::Expansion e;
      reference::Expand(v, e);
      return e;
    }();
    for (int d : {19, 20, 25, 60, 110}) {
      for (int w : {d + 2, d + 45, d + 60}) {
        EXPECT_EQ(Listing::FormatFix(v, w, d), reference::Fix(x, w, d)) << v << " fix " << w << "," << d;
        EXPECT_EQ(Listing::FormatExp(v, w, d), reference::Exp(x, w, d)) << v << " exp " << w << "," << d;
      }
    }
  }
}

}  // namespace
}  // namespace quarling
