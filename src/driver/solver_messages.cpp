/*
 * Turns the outcome of one pressure solve into listing text. PrintSolverReport looks up the
 * method's name from KSOL, then branches on the report's status: three outcomes go through
 * ReportFatal, the other two are plain text from the local helpers. The numbers shown come from
 * the solver's report, except the grid size and TOL, which come from the state.
 */
#include "driver/solver_messages.h"

#include <string>

#include "deck/messages.h"

namespace quarling {

namespace {

// The KSOL value of GAUS1D, which has no iterations and so no convergence lines.
constexpr int32_t kDirectMethod = 1;

void PrintConvergenceFailure(Listing& listing, const char* name, const SolverReport& report,
                             float TOL) {
  listing.at(15)
      .text("CONVERGENCE(")
      .text(name)
      .text(") WAS NOT REACHED IN ")
      .integer(report.iterations, 5)
      .text(" ITERATIONS")
      .nl()
      .at(15)
      .text("TOL = ")
      .fix(TOL, 10, 7)
      .sp(10)
      .text("DMAX = ")
      .fix(report.largest_change, 15, 7)
      .end();
}

void PrintConvergence(Listing& listing, const char* name, const SolverReport& report) {
  listing.at(5)
      .text("CONVERGENCE(")
      .text(name)
      .text(") HAS BEEN REACHED AFTER ")
      .integer(report.iterations, 3)
      .text(" ITERATIONS")
      .sp(5)
      .text("OMEGA = ")
      .fix(report.omega, 6, 3)
      .nl()
      .at(5)
      .text("DMAX = ")
      .fix(report.largest_change, 10, 6)
      .sp(5)
      .text("THETA = ")
      .fix(report.change_ratio, 10, 6)
      .sp(5)
      .text("RHO1 = ")
      .fix(report.rho, 10, 6)
      .nl()
      .end();
}

}  // namespace

const char* SolverListingName(int32_t ksol) {
  switch (ksol) {
    case 1: return "GAUS1D";
    case 2: return "LSORX";
    case 3: return "LSORY";
    case 4: return "LSORZ";
    // An empty string, not a null pointer, because the callers append the name to a std::string or
    // pass it as text.
    default: return "";
  }
}

void PrintSolverReport(Listing& listing, ReservoirState& s, const SolverReport& report) {
  const char* name = SolverListingName(s.KSOL);
  switch (report.status) {
    case SolveStatus::ZeroDiagonal:
      ReportFatal(s, listing, "COEF E(1,1,1) = 0 FOR")
          .text(" NX=NY=NZ=1 CASE; PLEASE CHECK INPUT DATA.")
          .nl()
          .end();
      break;
    case SolveStatus::NotOneDimensional:
      ReportFatal(s, listing, std::string(name) + " INCORRECTLY CALLED")
          .text(" WHEN NX,NY,NZ = ")
          .integer(s.NX, 5)
          .integer(s.NY, 5)
          .integer(s.NZ, 5)
          .nl()
          .end();
      break;
    case SolveStatus::ZeroPivot:
      ReportFatal(s, listing, std::string("ZERO PIVOT IN ") + name + " ELIMINATION AT IJK =")
          .integer(report.zero_pivot_block.i, 5)
          .integer(report.zero_pivot_block.j, 5)
          .integer(report.zero_pivot_block.k, 5)
          .nl()
          .end();
      break;
    case SolveStatus::IterationLimit:
      PrintConvergenceFailure(listing, name, report, s.TOL);
      break;
    case SolveStatus::Converged:
      // NextLsorDebugStep moves on only after a step is accepted, so with it at 10, step 10 prints
      // these lines once for each attempt that converges.
      if (s.KSOL != kDirectMethod && s.NSTEP == s.NextLsorDebugStep) {
        PrintConvergence(listing, name, report);
      }
      break;
  }
}

}  // namespace quarling
