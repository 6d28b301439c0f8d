/*
 * Reads the records that steer a run (debug switches, run limits, solution method and
 * formulation), echoes them to the listing and checks them. ReadRunControl takes them in deck
 * order, and the sequence depends on the values: a field maximum of 0 calls for region maxima
 * right after the run limits. Most checks wait in Validate until the last record is in, so one run
 * can report many errors. An unknown solution method is the exception, being counted as soon as it
 * is printed.
 */
#include "input/run_control.h"

#include <algorithm>
#include <string>

#include "deck/messages.h"
#include "state/region.h"

namespace quarling {

namespace {

// Serves both ratios. The number of regions comes from NROCK, which must be set before run control
// is read; the same count governs the reading and the printing.
void ReadRegionMaxima(DeckReader& deck, Listing& L, ReservoirState& s, RegionVector& maxima,
                      const char* heading, const char* label) {
  const int32_t n = StoredRegions(s.NROCK);
  {
    // The second character of the label picks the record name: " WOR MAX..." has 'W' there, " GOR
    // MAX..." has 'G'. Without the leading blank the test would see 'O' and name both records GOR.
    DeckRecordName what(deck, label[1] == 'W' ? "WOR MAXIMA OF THE ROCK REGIONS: % VALUES"
                                              : "GOR MAXIMA OF THE ROCK REGIONS: % VALUES",
                        n);
    // With no regions, nothing is read and element 1 is not touched, though the heading is still
    // printed. The values go straight into the array from its first region on.
    if (n >= 1) deck.ReadRecordArray(&maxima(1), n);
  }
  L.nl().nl().at(15).text(heading);
  for (int32_t ireg = 1; ireg <= n; ++ireg) {
    L.nl().at(20).text("ROCK REGION ").integer(ireg, 3).text(label).fix(maxima(ireg), 8, 0);
  }
  L.end();
}

// Also checks KSOL: 1 is the band solver, 2 to 4 are the LSOR variants, and any other code is a
// fatal error. The iteration parameters are shown only for LSOR.
void PrintSolutionMethod(Listing& L, ReservoirState& s) {
  if (s.KSOL == 1) {
    L.nl().nl().at(15).text("SOLUTION METHOD IS BAND.").end();
    return;
  }
  if (s.KSOL >= 2 && s.KSOL <= 4) {
    const char* name = s.KSOL == 2 ? "SOLUTION METHOD IS LSORX:"
                       : s.KSOL == 3 ? "SOLUTION METHOD IS LSORY:"
                                     : "SOLUTION METHOD IS LSORZ:";
    L.nl().nl().at(15).text(name)
        .nl().at(20).text("MAXIMUM NUMBER OF ITERATIONS      (MITER) = ").sp(5).integer(s.MITER, 5)
        .nl().at(20).text("INITIAL ACCELERATION PARAMETER    (OMEGA) = ").fix(s.OMEGA, 10, 4)
        .nl().at(20).text("MAXIMUM PRESSURE RESIDUAL           (TOL) = ").fix(s.TOL, 10, 4)
        .nl().at(20).text("PARAMETER FOR CHANGING OMEGA       (TOL1) = ").fix(s.TOL1, 10, 4)
        .end();
    return;
  }
  // No solver exists for any other code (0 and below included): the time-step
  // loop would have nothing to solve the pressure equation with.
  L.sp(1).text("IMPROPER SOLUTION METHOD SPECIFIED,KSOL=").sp(1).text(std::to_string(s.KSOL)).end();
  // This message is written straight to the listing and not through ReportFatal, so the error has
  // to be counted here.
  ++s.FatalErrorCount;
}

// Prints nothing for a negative formulation or an upstream option other than 0 and 1; Validate
// reports those.
void PrintFormulation(Listing& L, const RunControlState& s) {
  if (s.FORMULATIONOPTION == 0) {
    if (s.UPSTREAMOPTION == 0) {
      L.nl().nl().at(15).text("IMPES FORMULATION SELECTED; ").text(" SINGLE-POINT UPSTREAM WEIGHTING.").end();
    } else if (s.UPSTREAMOPTION == 1) {
      L.nl().nl().at(15).text("IMPES FORMULATION SELECTED; ").text(" TWO-POINT UPSTREAM WEIGHTING.").end();
    }
  } else if (s.FORMULATIONOPTION > 0) {
    // Stays null for an unknown upstream option, which suppresses the whole block, throughput line
    // included.
    const char* weighting = nullptr;
    if (s.UPSTREAMOPTION == 0) weighting = "SINGLE-POINT UPSTREAM WEIGHTING";
    if (s.UPSTREAMOPTION == 1) weighting = "TWO-POINT UPSTREAM WEIGHTING";
    if (weighting != nullptr) {
      L.nl().nl().at(15).text("STABILISED IMPES FORMULATION:")
          .nl().at(20).text(weighting)
          .nl().at(20).text("USER SPEC THROUGHPUT, FRACTION  (THRUIN) =").sp(5).fix(s.THRUIN, 10, 4)
          .nl().end();
    }
  }
}

// ReportFatal and ReportWarning hand back a line that can be extended with values; these two close
// it at once for messages that are plain text.
void Fatal(ReservoirState& s, Listing& L, const char* text) { ReportFatal(s, L, text).end(); }
void Warning(ReservoirState& s, Listing& L, const char* text) { ReportWarning(s, L, text).end(); }

void Validate(Listing& L, ReservoirState& s) {
  // The step history holds MaxTimeSteps entries; more steps could not be recorded.
  if (s.NN < 1 || s.NN > MaxTimeSteps) Fatal(s, L, "MAX # OF TIME STEPS ERROR");
  // FACT1 lengthens the time step and FACT2 shortens it, so they must lie on either side of 1.
  // Exactly 1 is allowed for both and leaves the step unchanged.
  if (s.FACT1 < 1.0f) Fatal(s, L, "FACT1 ERROR");
  if (s.FACT2 <= 0.0f || s.FACT2 > 1.0f) Fatal(s, L, "FACT2 ERROR");
  if (s.TMAX <= 0.0f) Fatal(s, L, "TMAX ERROR");
  // Zero must pass here and for GORMAX, because it is the code for limits given by region.
  if (s.WORMAX < 0.0f) Fatal(s, L, "WORMAX ERROR");
  if (s.GORMAX < 0.0f) Fatal(s, L, "GORMAX ERROR");
  if (s.PAMIN <= 0.0f) Fatal(s, L, "PAMIN ERROR");
  // The pressure window must have some width: PAMIN = PAMAX = 500 is refused.
  if (s.PAMAX <= s.PAMIN) Fatal(s, L, "PAMAX ERROR");
  // The iteration parameters only raise warnings, and they are tested whatever KSOL is, so a band
  // run with MITER = 0 is warned too.
  if (s.MITER < 1) Warning(s, L, "ALLOWED # OF LSOR ITER LESS THAN 1");
  if (s.OMEGA < 1.0f || s.OMEGA > 2.0f) Warning(s, L, "OMEGA LT 1 OR OMEGA GT 2");
  if (s.TOL <= 0.0f) Warning(s, L, "TOL LESS THAN OR EGUAL TO 0");
  if (s.TOL1 < 0.0f) Warning(s, L, "TOL1 IS NEGATIVE");
  // A saturation is a fraction of the pore volume, so a permitted change above 1 would limit
  // nothing.
  if (s.DSMAX <= 0.0f || s.DSMAX > 1.0f) Fatal(s, L, "DSMAX ERROR");
  if (s.DPMAX <= 0.0f) Fatal(s, L, "DPMAX ERROR");
  // Only single-point (0) and two-point (1) upstream weighting have an
  // assembly; the stabilised formulation divides by the throughput fraction.
  if (s.UPSTREAMOPTION != 0 && s.UPSTREAMOPTION != 1) Fatal(s, L, "UPSTREAM WEIGHTING OPTION ERROR");
  if (s.FORMULATIONOPTION < 0) Fatal(s, L, "FORMULATION OPTION ERROR");
  // THRUIN counts only for the stabilised formulation; with option 0 it may be left at 0.
  if (s.FORMULATIONOPTION > 0 && s.THRUIN <= 0.0f) Fatal(s, L, "THRUIN ERROR");
}

}  // namespace

// NROCK must already be known, since the region maxima depend on it. Values are echoed before they
// are checked, so the listing shows a refused value as well as its message.
void ReadRunControl(DeckReader& deck, Listing& L, ReservoirState& s) {
  {
    DeckRecordName what(deck, "DEBUG SWITCHES: DEBUGLSOR DEBUGSOLN DEBUGCOMP DEBUGDENSAT");
    deck.SkipCommentCard();
    deck.ReadRecord(s.DEBUGLSOR, s.DEBUGSOLN, s.DEBUGCOMP, s.DEBUGDENSAT);
  }
  {
    DeckRecordName what(deck, "RUN LIMITS: NN FACT1 FACT2 TMAX WORMAX GORMAX PAMIN PAMAX");
    deck.SkipCommentCard();
    deck.ReadRecord(s.NN, s.FACT1, s.FACT2, s.TMAX, s.WORMAX, s.GORMAX, s.PAMIN, s.PAMAX);
  }

  L.text("1")
      .nl().at(15).text("RUN CONTROL PARAMETERS:")
      .nl().at(20).text("MAXIMUM NUMBER OF TIME-STEPS =").integer(s.NN, 5)
      .nl().at(20).text("FACTOR FOR INCREASING DELT =").fix(s.FACT1, 10, 3).sp(3)
      .text("WHEN DSMAX AND DPMAX NOT EXCEEDED.")
      .nl().at(20).text("FACTOR FOR DECREASING DELT =").fix(s.FACT2, 10, 3).sp(3)
      .text("WHEN DSMAX OR DPMAX IS EXCEEDED.")
      .nl().at(20).text("MAXIMUM SIMULATION TIME =").fix(s.TMAX, 11, 3)
      .nl().at(20).text("MAXIMUM RESERVOIR WOR/TIME-STEP =").fix(s.WORMAX, 8, 0).text(" STB/STB")
      .nl().at(20).text("MAXIMUM RESERVOIR GOR/TIME-STEP =").fix(s.GORMAX, 8, 0).text(" SCF/STB")
      .nl().at(20).text("MINIMUM AVERAGE RESERVOIR PRESSURE/TIME-STEP =").fix(s.PAMIN, 8, 0)
      .nl().at(20).text("MAXIMUM AVERAGE RESERVOIR PRESSURE/TIME-STEP =").fix(s.PAMAX, 8, 0)
      .end();

  // A field maximum of exactly 0 means the limits are given per rock region.
  if (s.WORMAX == 0.0f) {
    ReadRegionMaxima(deck, L, s, s.WORMAXREGION, "ROCK REGION SPECIFIED WOR MAXIMA:",
                     " WOR MAX (STB/STB) = ");
  }
  if (s.GORMAX == 0.0f) {
    ReadRegionMaxima(deck, L, s, s.GORMAXREGION, "ROCK REGION SPECIFIED GOR MAXIMA:",
                     " GOR MAX (SCF/STB) = ");
  }

  {
    DeckRecordName what(deck, "SOLUTION METHOD: KSOL MITER OMEGA TOL TOL1 DSMAX DPMAX");
    deck.SkipCommentCard();
    deck.ReadRecord(s.KSOL, s.MITER, s.OMEGA, s.TOL, s.TOL1, s.DSMAX, s.DPMAX);
  }
  PrintSolutionMethod(L, s);

  L.nl().at(15).text("AUTOMATIC TIME STEP CRITERIA:")
      .nl().at(20).text("MAXIMUM ALLOWED SATURATION CHANGE (DSMAX) = ").fix(s.DSMAX, 10, 4)
      .nl().at(20).text("MAXIMUM ALLOWED PRESSURE CHANGE   (DPMAX) = ").fix(s.DPMAX, 10, 4)
      .nl().end();
  // These start from the debug switches and so must follow the reading of that record. DEBUGDENSAT
  // has no such counterpart here.
  s.NextLsorDebugStep = s.DEBUGLSOR;
  s.NextSolnDebugStep = s.DEBUGSOLN;
  s.NextCompDebugStep = s.DEBUGCOMP;

  {
    DeckRecordName what(deck, "FORMULATION: UPSTREAMOPTION FORMULATIONOPTION THRUIN");
    deck.SkipCommentCard();
    deck.ReadRecord(s.UPSTREAMOPTION, s.FORMULATIONOPTION, s.THRUIN);
  }
  PrintFormulation(L, s);

  // Any nonzero switch, negative ones included, draws the warning.
  if (s.DEBUGLSOR != 0) Warning(s, L, "LSOR DEBUG OUTPUT ON");
  if (s.DEBUGSOLN != 0) Warning(s, L, "SOLN METHOD DEBUG OUTPUT ON");
  if (s.DEBUGCOMP != 0) Warning(s, L, "COMP AND FVF DEBUG OUTPUT ON");
  if (s.DEBUGDENSAT != 0) Warning(s, L, "DEN AND SAT DEBUG OUTPUT ON");

  // Must stay last, as it tests values from the run limits, the solution method and the
  // formulation records together.
  Validate(L, s);
}

}  // namespace quarling
