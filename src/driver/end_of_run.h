#pragma once
// The one end-of-run sequence every run passes through.
#include <ostream>
#include <string>

#include "deck/listing.h"
#include "driver/run_ending.h"
#include "driver/run_files.h"
#include "state/state.h"

namespace quarling {

// Fatal-error line or run summary, termination banner, all files closed,
// "Stop - Program terminated." on the console. Returns the exit status: 0
// for a normal end without fatal errors, 1 otherwise (also when the listing
// could not be written completely).
// `reason` is what the time-step loop said about its end; the console line
// "Run ended: ..." says why the run ended, at which step and on which day.
int EndOfRun(Listing& listing, ReservoirState& state, RunFiles& files, RunEnding ending,
             std::ostream& console, const RunEndReason& reason = {});

// The prefix of the console line that says why a run ended.
inline constexpr const char* kRunEndedPrefix = "Run ended: ";

// The console line (without its line end) that says why the run ended: the
// normal end the loop came to, or the kind of failure, with the step and the
// day; a normal end before TMAX or before the last change time of the
// schedule says so. `listing_name` is where the messages are.
std::string RunEndedLine(const ReservoirState& state, RunEnding ending, const RunEndReason& reason,
                         const std::string& listing_name);

// The last change time the schedule of the current group holds: the last
// time of its list (capped at TMAX), or the time its next group falls due.
float LastChangeTime(const ReservoirState& state);

// After a capacity message (NX above the capacity and the like): how to build
// the program with larger capacities, on the console; nothing otherwise.
void WriteCapacityAdvice(const ReservoirState& state, std::ostream& console);

// The closing console line of every run, also of one that ends before the
// listing exists.
void WriteStopLine(std::ostream& console);

}  // namespace quarling
