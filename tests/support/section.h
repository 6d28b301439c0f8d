#pragma once
// An input section read in memory: a deck reader over the text a test gives,
// the listing captured as lines, and the deck text the section left unread.
//
//   // as a fixture, with the state the section fills:
//   class GridSectionTest : public testing::SectionTest {
//    protected:
//     void Run(const std::string& text) { ReadGridSection(Deck(text), listing, *state); }
//   };
//
//   // or once, for a state set up by the caller:
//   testing::SectionOutput r = testing::ReadSection(text, [&](DeckReader& d, Listing& l) {
//     ReadAquiferSection(d, l, *state);
//   });
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "state/state.h"
#include "support/text.h"

namespace quarling::testing {

struct SectionOutput {
  std::vector<std::string> lines;  // the listing lines the section wrote
  std::string rest;                // the deck text after what the section read
};

// Runs section(deck, listing) on deck_text.
template <typename Section>
SectionOutput ReadSection(const std::string& deck_text, Section&& section) {
  std::istringstream in(deck_text);
  std::ostringstream out;
  DeckReader deck(in);
  Listing listing(out);
  section(deck, listing);
  SectionOutput r;
  r.lines = SplitLines(out.str());
  r.rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

// The first line of a text, without its line end.
inline std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A fixture with a fresh state: Deck(text) is the deck reader over text,
// Lines() what the listing holds.
class SectionTest : public ::testing::Test {
 protected:
  DeckReader& Deck(const std::string& deck_text) {
    deck_in.str(deck_text);
    return deck;
  }
  std::vector<std::string> Lines() const { return SplitLines(out.str()); }

  std::unique_ptr<ReservoirState> state = NewReservoirState();
  std::istringstream deck_in;
  DeckReader deck{deck_in};
  std::ostringstream out;
  Listing listing{out};
};

}  // namespace quarling::testing
