// The listing lines the driver writes for a pressure solver's report.
#include "driver/solver_messages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quarling {
namespace {

// Splits at newlines and drops them, so a missing final newline goes unnoticed and empty text
// gives an empty vector, which is what the silent cases expect. A line holding one blank stays " "
// and differs from an empty line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SolverMessages, EachReportItsLinesAndFatalCount) {
  using S = SolveStatus;
  const std::string pad14(14, ' ');
  // Shared by both iteration-limit cases; each appends its DMAX value right-aligned in 15
  // positions. The TOL text must match the s->TOL set in the loop below.
  const std::string dmax_at = pad14 + "TOL =  0.0010000" + std::string(10, ' ') + "DMAX = ";
  // The step and LSOR debug step of a case, and its solution method.
  struct Step {
    // ksol picks the name in the message: 1 gives GAUS1D, 2 to 4 give LSORX, LSORY and LSORZ. A
    // converged line solve prints only when nstep equals next_debug: 5 and 5 print, 4 and 5 do
    // not.
    int32_t ksol, nstep, next_debug;
  };
  const struct {
    const char* what;
    Step step;
    SolverReport report;
    // The whole listing in order, so an extra line fails the case just as a missing one does.
    std::vector<std::string> lines;
    int32_t fatal;
  } cases[] = {
      {"one block, E = 0", {1, 1, 0}, {.status = S::ZeroDiagonal, .omega = 1.0f},
       {" ", "     -----COEF E(1,1,1) = 0 FOR NX=NY=NZ=1 CASE; PLEASE CHECK INPUT DATA.", " "},
       1},
      {"direct solver on a 3 x 2 grid", {1, 1, 0}, {.status = S::NotOneDimensional, .omega = 1.0f},
       {" ", "     -----GAUS1D INCORRECTLY CALLED WHEN NX,NY,NZ =     3    2    1", " "},
       1},
      {"direct zero pivot", {1, 1, 0},
       {.status = S::ZeroPivot, .omega = 1.0f, .zero_pivot_block = {2, 1, 1}},
       {" ", "     -----ZERO PIVOT IN GAUS1D ELIMINATION AT IJK =    2    1    1", " "},
       1},
      {"line zero pivot", {4, 1, 0},
       {.status = S::ZeroPivot, .largest_change = 1.0f, .omega = 1.0f,
        .zero_pivot_block = {2, 2, 1}},
       {" ", "     -----ZERO PIVOT IN LSORZ ELIMINATION AT IJK =    2    2    1", " "},
       1},
      {"iteration limit", {3, 1, 0},
       {.status = S::IterationLimit, .iterations = 3, .largest_change = 0.0123456f,
        .change_ratio = 0.5f, .rho = 0.2f, .omega = 1.4f},
       {pad14 + "CONVERGENCE(LSORY) WAS NOT REACHED IN     3 ITERATIONS",
        dmax_at + "      0.0123456"},
       0},
      {"iteration limit below 1", {2, 1, 0},
       {.status = S::IterationLimit, .largest_change = 1.0f, .omega = 1.0f},
       {pad14 + "CONVERGENCE(LSORX) WAS NOT REACHED IN     0 ITERATIONS",
        dmax_at + "      1.0000000"},
       0},
      {"converged at the debug step", {4, 5, 5},
       {.status = S::Converged, .iterations = 2, .largest_change = 0.0f, .change_ratio = 0.25f,
        .rho = 0.5f, .omega = 1.2344f},
       {"    CONVERGENCE(LSORZ) HAS BEEN REACHED AFTER   2 ITERATIONS     OMEGA =  1.234",
        "    DMAX =   0.000000     THETA =   0.250000     RHO1 =   0.500000", " "},
       0},
      {"converged at another step", {4, 4, 5},
       {.status = S::Converged, .iterations = 2, .omega = 1.0f}, {}, 0},
      {"converged without debug output", {2, 5, 0},
       {.status = S::Converged, .iterations = 2, .omega = 1.0f}, {}, 0},
      {"direct solve at the debug step", {1, 5, 5}, {.status = S::Converged, .omega = 1.0f}, {},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new state for each case keeps the error counts from adding up across cases.
    auto s = NewReservoirState();
    s->KSOL = c.step.ksol;
    // Every case runs on this 3 x 2 x 1 grid, even the one-block case, so that message must follow
    // from the report's status and not from the grid.
    s->NX = 3;
    s->NY = 2;
    s->NZ = 1;
    s->TOL = 0.001f;
    s->NSTEP = c.step.nstep;
    s->NextLsorDebugStep = c.step.next_debug;
    std::ostringstream out;
    Listing listing(out);
    PrintSolverReport(listing, *s, c.report);
    EXPECT_EQ(LinesOf(out.str()), c.lines);
    EXPECT_EQ(s->FatalErrorCount, c.fatal);
    // Holds for the iteration limit too: it is listed but raises neither count.
    EXPECT_EQ(s->WarningCount, 0);
  }
}

}  // namespace
}  // namespace quarling
