#pragma once
// The input deck reader: comment cards, free-format records and fixed-column
// cards, read strictly forwards from any text stream. It counts deck lines so
// that every reading error names the line. A UTF-8 byte-order mark that an
// editor put before the first line is not part of the deck.
//
// Free-format records: values separated by blanks, tabs or a comma (with or
// without blanks around it); the end of a line counts as a blank; a record
// continues over as many lines as it needs; r*v stands for r copies of v; a
// slash ends the record at once (items not yet filled keep their values); once
// the last item is filled the rest of that line is skipped.
//
// Reading errors (end of the deck inside a section, text where a number
// belongs, a repeat count below 1, an integer item written with a decimal
// point, two commas in a row) throw DeckError; the driver reports it and ends
// the run through the end-of-run sequence.
//
// What is being read: a section names each record once, before reading it,
// with a DeckRecordName held for as long as the record is read; the names of
// nested readers (a section, then the shared helper reading one row of its
// distribution) join outer to inner. A reading error carries the names, and
// for a free-format record the count of values read and the count expected.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace quarling {

struct DeckError {
  int64_t line = 0;         // deck line number (1-based) where the error was found
  std::string description;  // what was wrong
  std::string found;        // the offending text (empty at the end of the deck)
  bool at_end = false;      // the deck ended where more data were expected
  std::string reading;      // the record being read, e.g. "ROCK TABLE OF REGION 1, ROW 7: SAT ..."
  int32_t values_read = -1;      // within a free-format record: values read before the error
  int32_t values_expected = -1;  // and the values the record holds (-1: not in such a record)
  std::string card;         // a fixed-column card: the card as read
  std::string columns;      // and the guide to its columns (CardColumnsGuide)
};

// The fields of a fixed-column card, for the guide shown under a card whose
// fields do not sit in their columns. Columns are 1-based and inclusive.
struct CardField {
  int first, last;
  const char* label;  // short name shown in the guide
  bool numeric;       // false: text (a name), kept as written
};
struct CardLayout {
  const CardField* fields;
  int count;
};
// One line under the card: each field as [label---] over its columns, or its
// label alone where the brackets do not fit:
//   NAME [N][I][J][K][L]
std::string CardColumnsGuide(const CardLayout& layout);
// False when the card looks typed in free format: a numeric field holds a
// blank between its characters ("1 1" reads as 11), or a text field's
// characters run on into the number after it (a name longer than its field).
// Such a card is still read by its columns.
bool CardInColumns(const std::string& card, const CardLayout& layout);

// The description of a missing comment card; the record named is the one the
// card stands before.
inline constexpr const char* kCommentCardExpected = "A COMMENT CARD IS EXPECTED";

class DeckReader;

// Names the record the reader reads while this object lives, and restores the
// name it had before. The pattern is a constant text in which each '%' stands
// for the next of up to three numbers; the text is put together only when a
// reading error occurs, so naming a record costs nothing otherwise.
//   DeckRecordName row(deck, "ROCK TABLE OF REGION %, ROW %: SAT KROW ...", ireg, n);
class DeckRecordName {
 public:
  DeckRecordName(DeckReader& deck, const char* pattern, int32_t a = 0, int32_t b = 0,
                 int32_t c = 0);
  // The card being read is laid out so (its reading errors show the guide).
  void Card(const CardLayout& layout) { card_ = &layout; }

  // The same with a subject in front of the pattern, joined by a blank
  // ("DX" and "MODIFICATION RECORD %").
  DeckRecordName(DeckReader& deck, std::string_view subject, const char* pattern, int32_t a = 0,
                 int32_t b = 0, int32_t c = 0);
  ~DeckRecordName();
  DeckRecordName(const DeckRecordName&) = delete;
  DeckRecordName& operator=(const DeckRecordName&) = delete;

  // The name with its numbers in place of the '%' marks.
  std::string Text() const;

 private:
  friend class DeckReader;
  DeckReader& deck_;
  const DeckRecordName* outer_;
  std::string_view subject_;
  const char* pattern_;
  int32_t numbers_[3];
  const CardLayout* card_ = nullptr;
};

class DeckReader {
 public:
  explicit DeckReader(std::istream& in) : in_(&in) {}

  // The title card: the whole first line, cut or blank-padded to 80 characters.
  std::string ReadTitleCard();
  // Consumes one line and discards it. End of the deck is a reading error.
  void SkipCommentCard();
  // As SkipCommentCard, but returns false (consuming nothing) at the end of the deck.
  bool SkipCommentCardOrEnd();
  // One whole line as it stands (fixed-column cards). End of the deck is a reading error.
  std::string ReadFixedCard();

  // One free-format record into the listed items, each an int32_t& or a float&.
  template <typename... Items>
  void ReadRecord(Items&... items) {
    Item list[] = {MakeItem(items)...};
    ReadItems(list, static_cast<int>(sizeof...(Items)));
  }
  // One free-format record of count values into consecutive elements.
  void ReadRecordArray(float* values, int count);
  void ReadRecordArray(int32_t* values, int count);
  // One free-format record of count values of which the first stored go into
  // consecutive elements; the others are read (and must be numbers) but not
  // kept. For records whose length the deck sets beyond what the arrays hold.
  void ReadRecordArray(float* values, int count, int stored);
  void ReadRecordArray(int32_t* values, int count, int stored);

  // Number of the last line consumed (0 before the first).
  int64_t LineNumber() const { return line_number_; }

  // Reading errors: text that is not what the record needs, or the end of the
  // deck. Within a free-format record, read and expected give its counts.
  [[noreturn]] void Fail(std::string description, std::string found, int32_t read = -1,
                         int32_t expected = -1) const;
  [[noreturn]] void FailAtEnd(std::string description, int32_t read = -1,
                              int32_t expected = -1) const;
  // A field of a fixed-column card that cannot be read.
  [[noreturn]] void FailOnCard(std::string description, std::string found,
                               const std::string& card) const;
  // The names of the records being read, outer to inner, joined by ", "
  // (empty when no record is named); a name that starts with ':' (the items
  // of the record named outside it) follows the outer name directly.
  std::string ReadingText() const;

  struct Item {
    bool is_int;
    void* target;
  };

 private:
  friend struct DeckReaderAccess;
  static Item MakeItem(int32_t& v) { return Item{true, &v}; }
  static Item MakeItem(float& v) { return Item{false, &v}; }
  void ReadItems(Item* items, int count);
  bool NextLine(std::string& line);

  friend class DeckRecordName;
  std::istream* in_;
  const DeckRecordName* reading_ = nullptr;  // innermost named record
  // 64 bits: a deck of more than 2^31 lines still counts exactly.
  int64_t line_number_ = 0;
};

// Fixed-column fields of a card; columns first..last are 1-based and inclusive,
// columns past the end of the card read as blanks.
// Text as it stands (blanks kept).
std::string FixedText(const std::string& card, int first, int last);
// Integer field: blanks are ignored, a blank field reads 0.
int32_t FixedInt(const DeckReader& deck, const std::string& card, int first, int last);
// Real field: blanks are ignored, a blank field reads 0; a value written
// without a decimal point takes its last impliedDecimals digits as decimals.
float FixedReal(const DeckReader& deck, const std::string& card, int first, int last,
                int impliedDecimals);

}  // namespace quarling
