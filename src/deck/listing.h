#pragma once
// The listing writer. Every listing line goes through it.
//
// A listing line starts with a line-printer control character in position 1:
// "1" starts a new page, "0" asks for one empty line first, a blank is an
// ordinary line. Layouts write from position 1, so the first thing a layout
// writes is the control character: sp(1) then text makes an ordinary line,
// text("1") starts a page.
//
// One layout is written as a chain of calls ended by end():
//   L.at(30).rep('*', 69).nl().at(30).text("*").at(98).text("*").end();
// nl() is the layout's "/" (ends the current line and starts the next); end()
// ends the last line. A layout of only two slashes, L.nl().nl().end(), writes
// three empty lines. An empty line is written as a single blank (an ordinary
// line holding only the control character).
//
// Numbers are printed from their stored single-precision value, rounded to
// nearest with ties away from zero on the exact binary value. A value that
// does not fit its field prints as a field of asterisks.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace quarling {

class Listing {
 public:
  explicit Listing(std::ostream& out) : out_(&out) {}

  // at(n): the next field starts at position n (1 = control character).
  Listing& at(int position);
  // sp(n): n blanks.
  Listing& sp(int count);
  // int(w): integer right-aligned in w positions.
  Listing& integer(int64_t value, int width);
  // fix(w,d): fixed point with d decimals, right-aligned in w positions.
  Listing& fix(float value, int width, int decimals);
  // exp(w,d): 0.dddE+xx right-aligned in w positions.
  Listing& exp(float value, int width, int decimals);
  // Quoted text, exactly as given.
  Listing& text(std::string_view s);
  // chars(n): n characters of s, blank padded or cut.
  Listing& chars(std::string_view s, int count);
  // k x "c": a character repeated.
  Listing& rep(char c, int count);
  // "/": ends the current line; the next field starts a new line.
  Listing& nl();
  // Ends the layout (writes its last line).
  void end();

  // Lines written so far (for reports that must know whether output came between).
  int64_t LinesWritten() const { return lines_; }
  void Flush() { out_->flush(); }
  // Discards everything written from now on (used after a fatal output failure).
  bool Good() const { return static_cast<bool>(*out_); }

  // Formatting without writing, for tests and composite fields.
  static std::string FormatInt(int64_t value, int width);
  static std::string FormatFix(float value, int width, int decimals);
  static std::string FormatExp(float value, int width, int decimals);

 private:
  void Open();
  void Put(std::string_view s);
  void PutRepeated(char c, int count);
  // Opens the line; true when the cursor is at its end.
  bool AtEnd();
  void EmitLine();

  std::ostream* out_;
  std::string line_;
  size_t cursor_ = 0;
  bool open_ = false;
  int64_t lines_ = 0;
};

}  // namespace quarling
