/*
 * Turns the lines of the deck into numbers and text, either as free-format records, whose values
 * may run over several lines, or as cards with fixed columns. Lines are taken through NextLine,
 * which keeps the line number that errors report. DeckRecordName objects form a stack, linked
 * through the reader, that says what is being read; the Fail functions turn that stack into text
 * and throw a DeckError. A free-format record starts on a new line and drops whatever follows its
 * last value, so records must be requested in deck order and with the right count.
 */
#include "deck/deck_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace quarling {

namespace {

bool IsSeparatorBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A plain range test also copes with bytes outside ASCII, which may be negative as char.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optionally signed integer of digits only.
bool ParseInt(std::string_view t, int32_t& out) {
  // std::from_chars does not accept a leading plus sign, so it is taken off first.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  size_t start = (t[0] == '-') ? 1 : 0;
  if (start == t.size()) return false;
  for (size_t n = start; n < t.size(); ++n)
    if (!IsDigit(t[n])) return false;
  // Parsing in 64 bits lets the range test below refuse 2147483648 instead of wrapping it. out is
  // written only on success, so a failed parse leaves the target as it was.
  int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(v);
  return true;
}

// An optionally signed number with or without a decimal point and with an
// optional exponent in E or e. The value is rounded once to single precision.
bool ParseReal(std::string_view t, float& out) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  size_t n = (t[0] == '-') ? 1 : 0;
  // Digits are counted on both sides of the point, so 5. and .5 are numbers while a lone point is
  // not.
  size_t mantissa_digits = 0;
  while (n < t.size() && IsDigit(t[n])) ++n, ++mantissa_digits;
  if (n < t.size() && t[n] == '.') {
    ++n;
    while (n < t.size() && IsDigit(t[n])) ++n, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (n < t.size() && (t[n] == 'E' || t[n] == 'e')) {
    ++n;
    if (n < t.size() && (t[n] == '+' || t[n] == '-')) ++n;
    size_t exp_digits = 0;
    while (n < t.size() && IsDigit(t[n])) ++n, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  // The scan has to reach the end of the text before any conversion; this keeps out words such as
  // inf and nan, which std::from_chars would accept.
  if (n != t.size()) return false;
  float v = 0.0f;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is not a usable value.
    double d = 0.0;
    std::from_chars(t.data(), t.data() + t.size(), d);
    if (std::fabs(d) < 1.0) {
      out = 0.0f;
      return true;
    }
    return false;
  }
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool HasDecimalPoint(std::string_view t) { return t.find('.') != std::string_view::npos; }

}  // namespace

// Puts this name on top of the reader's stack and remembers the one below. No text is composed
// here, so naming a record costs little when the read succeeds.
DeckRecordName::DeckRecordName(DeckReader& deck, const char* pattern, int32_t a, int32_t b,
                               int32_t c)
    : deck_(deck), outer_(deck.reading_), pattern_(pattern), numbers_{a, b, c} {
  deck.reading_ = this;
}

DeckRecordName::DeckRecordName(DeckReader& deck, std::string_view subject, const char* pattern,
                               int32_t a, int32_t b, int32_t c)
    : DeckRecordName(deck, pattern, a, b, c) {
  subject_ = subject;
}

// Restores the enclosing name, which is right only if names end in the reverse order of their
// creation, as scoped locals do. Unwinding after an error pops them too, so the Fail functions
// compose the text before they throw.
DeckRecordName::~DeckRecordName() { deck_.reading_ = outer_; }

// Each % takes the next of the three numbers; a fourth would be printed as it stands. Subject PERM
// with the pattern RECORD % OF % and the numbers 2 and 5 gives PERM RECORD 2 OF 5.
std::string DeckRecordName::Text() const {
  std::string s(subject_);
  if (!s.empty() && *pattern_ != '\0') s.push_back(' ');
  int next = 0;
  for (const char* p = pattern_; *p != '\0'; ++p) {
    if (*p == '%' && next < 3) {
      s += std::to_string(numbers_[next++]);
    } else {
      s.push_back(*p);
    }
  }
  return s;
}

std::string DeckReader::ReadingText() const {
  std::string s;
  // Walks from the innermost name outwards and puts each one in front, so the result reads from
  // the general to the particular.
  for (const DeckRecordName* r = reading_; r != nullptr; r = r->outer_) {
    const std::string name = r->Text();
    if (name.empty()) continue;
    // A name that starts with ':' lists the items of the record named outside it.
    if (s.empty()) {
      s = name;
    } else if (s[0] == ':') {
      // Once the outer name is in front, the text no longer begins with a colon, and names further
      // out are joined with a comma.
      s = name + s;
    } else {
      s = name + ", " + s;
    }
  }
  return s;
}

// The line number is that of the last line read, which for a record spread over several lines is
// where the bad value stands.
void DeckReader::Fail(std::string description, std::string found, int32_t read,
                      int32_t expected) const {
  throw DeckError{line_number_, std::move(description), std::move(found), false, ReadingText(),
                  read, expected, "", ""};
}

// Adds the card itself and, if a name in force carries a layout, a guide to its columns. Value
// counts do not apply to a card, so -1 is passed for both.
void DeckReader::FailOnCard(std::string description, std::string found,
                            const std::string& card) const {
  DeckError error{line_number_, std::move(description), std::move(found), false, ReadingText(),
                  -1, -1, card, ""};
  for (const DeckRecordName* r = reading_; r != nullptr; r = r->outer_) {
    if (r->card_ != nullptr) {
      error.columns = CardColumnsGuide(*r->card_);
      // The innermost layout wins; without any, the guide stays empty.
      break;
    }
  }
  throw error;
}

// There is no offending text at the end of the deck, so the error carries the end flag and how far
// the record had come.
void DeckReader::FailAtEnd(std::string description, int32_t read, int32_t expected) const {
  throw DeckError{line_number_, std::move(description), "", true, ReadingText(), read, expected,
                  "", ""};
}

// Returns false at the end of the deck without advancing the line number, and leaves it to the
// caller whether that is an error.
bool DeckReader::NextLine(std::string& line) {
  if (!std::getline(*in_, line)) return false;
  ++line_number_;
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // A byte order mark is dropped from the first line only; left in place it would shift fixed
  // columns by three and spoil the first value.
  if (line_number_ == 1 && std::string_view(line).substr(0, 3) == kByteOrderMark) line.erase(0, 3);
  // Decks with CR LF line ends thus give the same text as those with LF alone.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string DeckReader::ReadTitleCard() {
  std::string line;
  if (!NextLine(line)) FailAtEnd("A TITLE CARD IS EXPECTED");
  // Pads or cuts the title to exactly 80 characters.
  line.resize(80, ' ');
  return line;
}

void DeckReader::SkipCommentCard() {
  std::string line;
  if (!NextLine(line)) FailAtEnd(kCommentCardExpected);
}

// For places where the deck may properly end: false means there was no further card.
bool DeckReader::SkipCommentCardOrEnd() {
  std::string line;
  return NextLine(line);
}

// The card keeps its own length; FixedText supplies blanks for columns past its end.
std::string DeckReader::ReadFixedCard() {
  std::string line;
  if (!NextLine(line)) FailAtEnd("A CARD IS EXPECTED");
  return line;
}

namespace {

// Reads one free-format record of count values, handing each value's text to
// store(index, value, token) for index 0..stored-1. The values past stored are
// checked through store(stored, ...) once per written value and not kept; a
// repeat count among them is passed over in one step, however large.
template <typename Store>
void ReadFreeFormat(DeckReader& deck, int count, int stored, Store store,
                    bool (*next_line)(DeckReader&, std::string&)) {
  // A record of no values takes no line from the deck.
  if (count <= 0) return;
  stored = std::clamp(stored, 0, count);
  std::string line;
  if (!next_line(deck, line)) deck.FailAtEnd("A RECORD IS EXPECTED");
  size_t pos = 0;
  int filled = 0;
  bool comma_pending = true;  // a comma before any value is an empty value
  for (;;) {
    while (pos < line.size() && IsSeparatorBlank(line[pos])) ++pos;
    if (pos >= line.size()) {
      // A record may go on over as many lines as it needs. comma_pending survives the change of
      // line, so a comma ending one line and another opening the next still count as an empty
      // value.
      if (!next_line(deck, line)) deck.FailAtEnd("THE RECORD IS NOT COMPLETE", filled, count);
      pos = 0;
      continue;
    }
    const char c = line[pos];
    if (c == ',') {
      if (comma_pending) deck.Fail("EMPTY VALUE (TWO COMMAS IN A ROW)", ",", filled, count);
      comma_pending = true;
      ++pos;
      continue;
    }
    if (c == '/') return;  // the record ends; items not yet filled keep their values
    size_t end = pos;
    while (end < line.size() && !IsSeparatorBlank(line[end]) && line[end] != ',' &&
           line[end] != '/')
      ++end;
    std::string_view token(line.data() + pos, end - pos);
    pos = end;
    comma_pending = false;
    int32_t repeat = 1;
    std::string_view value = token;
    // In 3*0.25 the count is 3 and the value 0.25. With nothing after the star the value is empty,
    // which the number parsers refuse.
    const size_t star = token.find('*');
    if (star != std::string_view::npos) {
      if (!ParseInt(token.substr(0, star), repeat))
        deck.Fail("TEXT WHERE A REPEAT COUNT BELONGS", std::string(token), filled, count);
      if (repeat < 1) deck.Fail("REPEAT COUNT BELOW 1", std::string(token), filled, count);
      value = token.substr(star + 1);
    }
    int32_t left = repeat;
    try {
      // Values go to the caller's array until it has all it wants. With count 10, stored 4 and
      // filled 3, the token 5*0.2 stores one value here and leaves four.
      for (; left > 0 && filled < stored; --left) {
        store(filled, value, token);
        ++filled;
      }
      if (left > 0 && filled < count) {
        // One call checks the surplus value, and the four left over raise filled from 4 to 8. The
        // minimum cuts off a repeat count that exceeds the record. This is reached only when
        // stored is below count, so the index stored is never passed if everything is kept.
        store(stored, value, token);
        filled += std::min(left, count - filled);
      }
    } catch (DeckError& error) {
      // A value that is not a number: say how far the record had come.
      error.values_read = filled;
      // The store functions do not know their position in the record, so the counts are added here
      // and the same error is passed on.
      error.values_expected = count;
      throw;
    }
    // The next record begins with a new line, which leaves room for remarks after the last value.
    if (filled == count) return;  // the rest of the line is skipped
  }
}

bool NextLineOf(DeckReader& deck, std::string& line);

}  // namespace

// Access to the private line reader for the free-format helper.
struct DeckReaderAccess {
  static bool Next(DeckReader& deck, std::string& line) { return deck.NextLine(line); }
};

namespace {
bool NextLineOf(DeckReader& deck, std::string& line) { return DeckReaderAccess::Next(deck, line); }

// The point is tested first so that 12.0 gets its own message. The error shows the whole token,
// repeat count included.
void StoreInt(DeckReader& deck, std::string_view value, std::string_view token, int32_t& out) {
  if (HasDecimalPoint(value)) deck.Fail("AN INTEGER IS EXPECTED BUT A DECIMAL POINT WAS FOUND",
                                        std::string(token));
  if (!ParseInt(value, out)) deck.Fail("TEXT WHERE AN INTEGER BELONGS", std::string(token));
}

void StoreReal(DeckReader& deck, std::string_view value, std::string_view token, float& out) {
  if (!ParseReal(value, out)) deck.Fail("TEXT WHERE A NUMBER BELONGS", std::string(token));
}
}  // namespace

// The is_int flag must match the type behind target, since the pointer is cast on its word alone.
// Items after a slash keep what the caller had put in them.
void DeckReader::ReadItems(Item* items, int count) {
  ReadFreeFormat(
      *this, count, count,
      [&](int index, std::string_view value, std::string_view token) {
        if (items[index].is_int) {
          StoreInt(*this, value, token, *static_cast<int32_t*>(items[index].target));
        } else {
          StoreReal(*this, value, token, *static_cast<float*>(items[index].target));
        }
      },
      NextLineOf);
}

void DeckReader::ReadRecordArray(float* values, int count) { ReadRecordArray(values, count, count); }

void DeckReader::ReadRecordArray(int32_t* values, int count) { ReadRecordArray(values, count, count); }

void DeckReader::ReadRecordArray(float* values, int count, int stored) {
  // Values past stored land here: still checked as numbers, then dropped.
  float unused = 0.0f;
  ReadFreeFormat(
      *this, count, stored,
      [&](int index, std::string_view value, std::string_view token) {
        StoreReal(*this, value, token, index < stored ? values[index] : unused);
      },
      NextLineOf);
}

void DeckReader::ReadRecordArray(int32_t* values, int count, int stored) {
  int32_t unused = 0;
  ReadFreeFormat(
      *this, count, stored,
      [&](int index, std::string_view value, std::string_view token) {
        StoreInt(*this, value, token, index < stored ? values[index] : unused);
      },
      NextLineOf);
}

// Columns count from 1 and both ends are included, so 11 to 15 gives five characters. Testing col
// >= 1 first keeps the wrapped value of n from being used as an index.
std::string FixedText(const std::string& card, int first, int last) {
  std::string out;
  for (int col = first; col <= last; ++col) {
    const size_t n = static_cast<size_t>(col - 1);
    out.push_back(col >= 1 && n < card.size() ? card[n] : ' ');
  }
  return out;
}

namespace {
// Blanks go from the middle of a field as well, so 1 2 reads as 12; CardInColumns is the check
// that notices such a gap.
std::string WithoutBlanks(const std::string& field) {
  std::string out;
  for (char c : field)
    if (!IsSeparatorBlank(c)) out.push_back(c);
  return out;
}
}  // namespace

int32_t FixedInt(const DeckReader& deck, const std::string& card, int first, int last) {
  const std::string field = FixedText(card, first, last);
  const std::string t = WithoutBlanks(field);
  // A blank field, or one past the end of a short card, means zero and not an error.
  if (t.empty()) return 0;
  int32_t v = 0;
  if (!ParseInt(t, v))
    deck.FailOnCard("TEXT WHERE AN INTEGER BELONGS IN COLUMNS " + std::to_string(first) + "-" +
                        std::to_string(last),
                    field, card);
  return v;
}

float FixedReal(const DeckReader& deck, const std::string& card, int first, int last,
                int impliedDecimals) {
  const std::string field = FixedText(card, first, last);
  std::string t = WithoutBlanks(field);
  if (t.empty()) return 0.0f;
  // A written point overrides the implied decimals: with two of them, 1234 reads as 12.34 but 1.5
  // stays 1.5.
  if (!HasDecimalPoint(t) && impliedDecimals > 0) {
    // Without a point the last digits of the mantissa are the decimals.
    size_t exp_at = t.find_first_of("Ee");
    std::string mantissa = t.substr(0, exp_at);
    const std::string exponent = exp_at == std::string::npos ? "" : t.substr(exp_at);
    std::string sign;
    // The sign is set aside so that filler zeros go between it and the digits.
    if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
      sign = mantissa.substr(0, 1);
      mantissa.erase(0, 1);
    }
    // Ensures at least one digit before the point: with two decimals, -5 becomes 005, then 0.05,
    // and finally -0.05.
    if (mantissa.size() < static_cast<size_t>(impliedDecimals) + 1)
      mantissa.insert(0, static_cast<size_t>(impliedDecimals) + 1 - mantissa.size(), '0');
    mantissa.insert(mantissa.size() - impliedDecimals, ".");
    t = sign + mantissa + exponent;
  }
  float v = 0.0f;
  if (!ParseReal(t, v))
    deck.FailOnCard("TEXT WHERE A NUMBER BELONGS IN COLUMNS " + std::to_string(first) + "-" +
                        std::to_string(last),
                    field, card);
  return v;
}

// Builds a line to print under or over a card. Fields must be given in ascending column order,
// because the text only grows to the right.
std::string CardColumnsGuide(const CardLayout& layout) {
  std::string guide;
  for (int f = 0; f < layout.count; ++f) {
    const CardField& field = layout.fields[f];
    const size_t width = static_cast<size_t>(field.last - field.first + 1);
    // Fills the gap before a field with blanks so that its label starts on the field's own first
    // column.
    if (guide.size() < static_cast<size_t>(field.first - 1))
      guide.resize(static_cast<size_t>(field.first - 1), ' ');
    std::string label(field.label);
    if (label.size() + 2 <= width) {
      // [label---]: the brackets stand on the field's first and last column.
      guide += "[" + label + std::string(width - 2 - label.size(), '-') + "]";
    } else {
      // Without room for both brackets the label is cut or padded to the field width, which keeps
      // later fields aligned.
      label.resize(width, ' ');
      guide += label;
    }
  }
  return guide;
}

// Looks for signs that the values were not typed in their columns; it checks neither that a number
// is valid nor that a field is filled.
bool CardInColumns(const std::string& card, const CardLayout& layout) {
  auto blank = [&](int col) {
    const size_t n = static_cast<size_t>(col - 1);
    return col < 1 || n >= card.size() || IsSeparatorBlank(card[n]);
  };
  for (int f = 0; f < layout.count; ++f) {
    const CardField& field = layout.fields[f];
    // The ends are trimmed first, so blanks around a number are fine and 1 5 inside one field is
    // not. In a blank field first passes last and nothing is tested.
    if (field.numeric) {
      // A blank between two characters of one number.
      int first = field.first;
      while (first <= field.last && blank(first)) ++first;
      int last = field.last;
      while (last >= first && blank(last)) --last;
      for (int col = first; col <= last; ++col)
        if (blank(col)) return false;
    }
    if (f + 1 == layout.count) continue;
    // A name running on into the number after it. (Two numbers that touch
    // are usual: a number right-aligned next to one filling its field.)
    const CardField& next = layout.fields[f + 1];
    // Applies only when the two fields adjoin and both columns at the seam are filled; with a free
    // column between them the layout itself separates the values.
    if (!field.numeric && next.numeric && next.first == field.last + 1 && !blank(field.last) &&
        !blank(next.first))
      return false;
  }
  return true;
}

}  // namespace quarling
