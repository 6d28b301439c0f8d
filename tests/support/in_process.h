#pragma once
// A whole run made in process, so that a test can inspect the state it ends
// with: the run head, the input sections and the time-step loop on a deck
// held in memory, the listing kept as text. Decks run this way name no restart
// files (IREOPT below 0).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "deck/deck_reader.h"
#include "deck/listing.h"
#include "driver/input_sections.h"
#include "driver/run_ending.h"
#include "driver/run_files.h"
#include "driver/run_head.h"
#include "driver/time_step_loop.h"
#include "state/state.h"

namespace quarling::e2e {

struct InProcess {
  std::unique_ptr<ReservoirState> s = NewReservoirState();
  std::string listing;
  RunEnding ending = RunEnding::Normal;
};

// `adjust`, when given, may change the state after the input sections and
// before the first time step.
inline InProcess RunInProcess(const std::string& deck_text,
                              const std::function<void(ReservoirState&)>& adjust = {}) {
  InProcess r;
  std::istringstream in(deck_text);
  std::ostringstream out, console;
  DeckReader deck(in);
  Listing L(out);
  RunFiles files;
  ReadRunTitle(deck, *r.s);
  EXPECT_TRUE(ReadRunHead(deck, L, *r.s, files, console));
  r.ending = RunInputSections(deck, L, *r.s);
  EXPECT_EQ(r.ending, RunEnding::Normal) << out.str();
  if (r.ending == RunEnding::Normal) {
    if (adjust) adjust(*r.s);
    deck.SkipCommentCard();
    r.ending = RunTimeStepLoop(deck, L, *r.s, files);
  }
  r.listing = out.str();
  return r;
}

}  // namespace quarling::e2e
