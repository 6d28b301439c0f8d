// Re-dissolution of free gas (REPRS 2) through the real time-step loop, run in
// process on a closed box of two blocks without flow between them: each block
// holds undersaturated oil with free gas at the start, and its oil, water and
// gas must be conserved while the block reaches the equilibrium that a flash
// of its contents gives (computed here in double precision, independently of
// the program's root finding).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "flow/properties.h"
#include "state/fluid.h"
#include "state/state.h"
#include "support/deck_builder.h"
#include "support/e2e.h"
#include "support/in_process.h"
#include "support/text.h"

namespace quarling {
namespace {

struct BlockStart {
  float p, pbot, so, sw, sg;
};

// Stock-tank oil and water (ft3) and all gas (SCF) of a block, in double.
struct Contents {
  double oil = 0.0, water = 0.0, gas = 0.0;
};

Contents BlockContents(const ReservoirState& s, int32_t i) {
  const PvtTables pvt(s);
  const Fluid f = pvt.at(s.P(i, 1, 1), s.IPVT(i, 1, 1), s.PBOT(i, 1, 1));
  const double pv = s.PV(i, 1, 1);
  Contents c;
  c.oil = pv * s.SO(i, 1, 1) / f.bo;
  c.water = pv * s.SW(i, 1, 1) / f.bw;
  c.gas = pv * s.SG(i, 1, 1) / f.bg + c.oil * f.rso + c.water * f.rsw;
  return c;
}

// Linear interpolation of column y against x over n entries of region 1, in
// double, constant above the last entry.
double Interp(const RegionTable& x, const RegionTable& y, int32_t n, double v) {
  if (v >= x(1, n)) return y(1, n);
  for (int32_t e = 2; e <= n; ++e) {
    if (x(1, e) > v) {
      return y(1, e - 1) + (y(1, e) - y(1, e - 1)) * (v - x(1, e - 1)) / (x(1, e) - x(1, e - 1));
    }
  }
  return y(1, n);
}

struct Equilibrium {
  double p = 0.0, pbot = 0.0, so = 0.0, sw = 0.0, sg = 0.0;
};

// The pressure at which the contents c fill the pore volume pv0 (given at
// pressure p0, constant rock compressibility), found by bisection in double:
// the oil dissolves the gas up to its saturated ratio, the rest is free.
Equilibrium Flash(const ReservoirState& s, const Contents& c, double pv0, double p0) {
  const int32_t no = s.NOIL(1), nw = s.NWAT(1), ng = s.NGAS(1);
  const double cr = s.CR(1, 1), bslope = s.BSLOPE(1);
  auto state_at = [&](double p) {
    Equilibrium e;
    e.p = p;
    const double rs_sat = Interp(s.POT, s.RSO, no, p);
    const double go = c.gas - c.water * Interp(s.PWT, s.RSW, nw, p);
    double free_gas = 0.0;
    if (go < c.oil * rs_sat) {
      e.pbot = Interp(s.RSO, s.POT, no, go / c.oil);
    } else {
      e.pbot = p;
      free_gas = go - c.oil * rs_sat;
    }
    const double bo = Interp(s.POT, s.BO, no, e.pbot) + bslope * (p - e.pbot);
    const double pv = pv0 * (1.0 + cr * (p - p0));
    e.so = c.oil * bo / pv;
    e.sw = c.water * Interp(s.PWT, s.BW, nw, p) / pv;
    e.sg = free_gas * Interp(s.PGT, s.BG, ng, p) / pv;
    return e;
  };
  auto misfit = [&](double p) {
    const Equilibrium e = state_at(p);
    return e.so + e.sw + e.sg - 1.0;
  };
  double lo = 100.0, hi = s.PMAX;
  EXPECT_GT(misfit(lo), 0.0);
  EXPECT_LT(misfit(hi), 0.0);
  for (int n = 0; n < 200; ++n) {
    const double mid = 0.5 * (lo + hi);
    (misfit(mid) > 0.0 ? lo : hi) = mid;
  }
  return state_at(0.5 * (lo + hi));
}

e2e::DeckSpec ClosedBox(int reprs, int steps) {
  e2e::DeckSpec d;
  d.nx = 2;
  d.ny = 1;
  d.reprs = reprs;
  d.nn = steps;
  d.dsmax = 1.0f;
  d.dpmax = 5000.0f;
  d.tol = 0.0f;
  d.recurrent = e2e::Group(steps, 0, steps, 1.0f, 1.0f, 1.0f);
  return d;
}

// The deck of the box, with gas formation volume factors of a real gas
// (0.016, 0.0055 and 0.0035 ft3/SCF at 1000, 3000 and 5000 psia), so that the
// gas shrinks when it dissolves, as it does in reservoir oils.
std::string BoxDeck(int reprs, int steps) {
  std::string deck = e2e::BuildDeck(ClosedBox(reprs, steps));
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = deck.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) deck.replace(at, from.size(), to);
  };
  replace("1000. 0.014 0.003 ", "1000. 0.014 0.016 ");
  replace("3000. 0.020 0.001 ", "3000. 0.020 0.0055 ");
  replace(" 0.025 0.0007 ", " 0.025 0.0035 ");
  return deck;
}

// The two blocks start as given, without flow between them.
std::function<void(ReservoirState&)> StartAs(const BlockStart (&b)[2]) {
  return [&b](ReservoirState& s) {
    s.TX(2, 1, 1) = 0.0f;
    for (int32_t i = 1; i <= 2; ++i) {
      const BlockStart& x = b[i - 1];
      s.P(i, 1, 1) = s.POLD(i, 1, 1) = x.p;
      s.PBOT(i, 1, 1) = s.PBOTOLD(i, 1, 1) = x.pbot;
      s.SO(i, 1, 1) = s.SOOLD(i, 1, 1) = x.so;
      s.SW(i, 1, 1) = s.SWOLD(i, 1, 1) = x.sw;
      s.SG(i, 1, 1) = s.SGOLD(i, 1, 1) = x.sg;
    }
    UpdateProperties(s, s, s, s, nullptr);  // POLD = P: PV stays
  };
}

struct BoxCase {
  const char* label;
  BlockStart blocks[2];
  bool ends_saturated;
};

const BoxCase kCases[] = {
    // All the free gas dissolves; the bubble point ends inside the table.
    {"dissolves", {{4800.0f, 2000.0f, 0.69f, 0.3f, 0.01f}, {4800.0f, 1500.0f, 0.68f, 0.3f, 0.02f}},
     false},
    // More gas than the oil takes: the blocks end saturated with free gas.
    {"ends saturated", {{4800.0f, 2000.0f, 0.5f, 0.3f, 0.2f}, {4800.0f, 3000.0f, 0.6f, 0.3f, 0.1f}},
     true},
    // The relaxation takes the pressure across the table entry at 3000 psia.
    {"crosses an entry", {{3100.0f, 1000.0f, 0.5f, 0.3f, 0.2f}, {3050.0f, 1500.0f, 0.55f, 0.3f, 0.15f}},
     true},
};

TEST(Redissolution, ClosedBoxConservesAndReachesTheFlashEquilibrium) {
  for (const BoxCase& c : kCases) {
    SCOPED_TRACE(c.label);
    Contents start[2];
    double pv0[2] = {0.0, 0.0}, p0[2] = {0.0, 0.0};
    auto adjust = [&](ReservoirState& s) {
      StartAs(c.blocks)(s);
      for (int32_t i = 1; i <= 2; ++i) {
        start[i - 1] = BlockContents(s, i);
        pv0[i - 1] = s.PV(i, 1, 1);
        p0[i - 1] = s.P(i, 1, 1);
      }
    };
    const e2e::InProcess r = e2e::RunInProcess(BoxDeck(2, 4), adjust);
    ASSERT_EQ(r.ending, RunEnding::Normal);
    const ReservoirState& s = *r.s;
    // The table echo names the tracking, on the line after the slopes record.
    const std::vector<std::string> lines = testing::SplitLines(r.listing);
    int echo = -1;
    for (size_t n = 1; n < lines.size(); ++n) {
      if (lines[n] == " REPRS 2: FREE GAS RE-DISSOLVES CONSERVING OIL, WATER AND GAS") {
        echo = static_cast<int>(n);
      }
    }
    ASSERT_GT(echo, 0);
    EXPECT_EQ(lines[echo - 1], "  0.000E+00 -0.200E-04       0.00   5000.00     2");
    for (int32_t i = 1; i <= 2; ++i) {
      SCOPED_TRACE(i);
      const Contents& a = start[i - 1];
      const Contents b = BlockContents(s, i);
      const Equilibrium e = Flash(s, a, pv0[i - 1], p0[i - 1]);
      EXPECT_NEAR(b.oil / a.oil, 1.0, 3e-7);
      EXPECT_NEAR(b.water / a.water, 1.0, 3e-7);
      EXPECT_NEAR(b.gas / a.gas, 1.0, 3e-7);
      EXPECT_NEAR(s.P(i, 1, 1), e.p, 0.01);
      EXPECT_NEAR(s.PBOT(i, 1, 1), e.pbot, 0.01);
      EXPECT_NEAR(s.SO(i, 1, 1), e.so, 1e-6);
      EXPECT_NEAR(s.SW(i, 1, 1), e.sw, 1e-6);
      EXPECT_NEAR(s.SG(i, 1, 1), e.sg, 1e-6);
      EXPECT_EQ(s.SG(i, 1, 1) > 0.0f, c.ends_saturated);
    }
  }
}


// The time-step summary lines of a listing from step `from` on (int(4) step,
// the elapsed time as fix(6,0) in positions 5 to 10).
std::vector<std::string> StepLinesFrom(const std::vector<std::string>& listing, int from) {
  std::vector<std::string> lines;
  for (const std::string& line : listing) {
    if (line.size() < 100 || line[9] != '.') continue;
    int step = 0;
    if (std::sscanf(line.c_str(), "%d", &step) != 1 || line.substr(0, 4).find_first_not_of(' ') == 0) {
      continue;
    }
    if (step >= from) lines.push_back(line);
  }
  return lines;
}

// The waterflood of the restart tests with its bubble point raised to just
// below the initial pressure: the producer frees gas, and the injector's
// pressure front re-dissolves it in blocks above their bubble points, so that
// VOID is not zero when the record of step 10 is written.
TEST(Redissolution, RestartInTheMiddleOfARunContinuesIdentically) {
  std::string writer = testing::ReadDeck("restart_write.dat");
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = writer.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    writer.replace(at, from.size(), to);
  };
  replace("\n0.00005 -0.00002 0.0 5000.0 0\n", "\n0.00005 -0.00002 0.0 5000.0 2\n");
  replace("\n2000.0 5000.0 0.0\n", "\n3030.0 5000.0 0.0\n");
  e2e::TempDir dir;
  dir.Write("write.dat", writer);
  const e2e::RunResult w = e2e::RunExecutable(dir, {"write.dat", "write.lst"}, "write.lst");
  ASSERT_EQ(w.status, 0) << w.console;
  dir.Write("read.dat", testing::ReadDeck("restart_read.dat"));
  const e2e::RunResult r = e2e::RunExecutable(dir, {"read.dat", "read.lst"}, "read.lst");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> before = StepLinesFrom(w.listing, 10);
  const std::vector<std::string> after = StepLinesFrom(r.listing, 10);
  ASSERT_EQ(before.size(), 21u);
  EXPECT_EQ(after, before);

  // The same run with bubble-point tracking goes another way: the flash acted.
  std::string tracked = writer;
  tracked.replace(tracked.find("5000.0 2\n"), 9, "5000.0 0\n");
  dir.Write("tracked.dat", tracked);
  const e2e::RunResult t = e2e::RunExecutable(dir, {"tracked.dat", "tracked.lst"}, "tracked.lst");
  ASSERT_EQ(t.status, 0) << t.console;
  EXPECT_NE(StepLinesFrom(t.listing, 10), before);
}

}  // namespace
}  // namespace quarling
