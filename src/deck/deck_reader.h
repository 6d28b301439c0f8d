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
#include <cstdint>
#include <istream>
#include <string>

namespace quarling {

struct DeckError {
  int64_t line = 0;         // deck line number (1-based) where the error was found
  std::string description;  // what was wrong
  std::string found;        // the offending text (empty at the end of the deck)
  bool at_end = false;      // the deck ended where more data were expected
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

  // Reading errors: text that is not what the record needs, or the end of the deck.
  [[noreturn]] void Fail(std::string description, std::string found) const;
  [[noreturn]] void FailAtEnd(std::string description) const;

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

  std::istream* in_;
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
