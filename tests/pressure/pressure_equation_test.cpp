#include "pressure/pressure_equation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "deck/listing.h"
#include "pressure/pressure_solver.h"
#include "pressure_fixture.h"
#include "state/lookup.h"
#include "state/parallel.h"
#include "state/relperm.h"
#include "state/table_order.h"

namespace quarling {
namespace {

using testing::Lines;
using testing::MakeState;

constexpr float kGravConv = 0.00347222225f;

void Assemble(ReservoirState& s, Listing& listing, float rdelt = 0.5f, int32_t nstep = 2,
              int32_t debugsoln = 0, int32_t next_soln = 0, int32_t nn = 100,
              int32_t debugdensat = 0) {
  testing::AssembleState(s, listing,
                         AssemblyStep{.RDELT = rdelt,
                                      .GRAVCONV = kGravConv,
                                      .NSTEP = nstep,
                                      .NN = nn,
                                      .DEBUGSOLN = debugsoln,
                                      .NextSolnDebugStep = next_soln,
                                      .DEBUGDENSAT = debugdensat});
}

void Assemble(ReservoirState& s) {
  std::ostringstream out;
  Listing listing(out);
  Assemble(s, listing);
  EXPECT_EQ(out.str(), "");
}

// Mobility of a face: 4 kr / ((B_n + B_c)(mu_n + mu_c)).
float Mobility(float kr, float b_n, float b_c, float mu_n, float mu_c) {
  return 4.0f * kr / ((b_n + b_c) * (mu_n + mu_c));
}

float Muo(const ReservoirState& s, int32_t i, int32_t j, int32_t k) {
  return UndersaturatedLookup(1, s.PBOT(i, j, k), s.VSLOPE(1), s.POT, s.MUO, s.NOIL(1),
                              s.P(i, j, k));
}
float Muw(const ReservoirState& s, int32_t i, int32_t j, int32_t k) {
  return LinearLookup(1, s.PWT, s.MUW, s.NWAT(1), s.P(i, j, k));
}
float Krow(const ReservoirState& s, float so) { return LinearLookup(1, s.SAT, s.KROW, s.NSAT(1), so); }
float Krw(const ReservoirState& s, float sw) { return LinearLookup(1, s.SAT, s.KRW, s.NSAT(1), sw); }

void SetSaturations(ReservoirState& s, int32_t i, int32_t j, int32_t k, float so, float sw, float sg) {
  s.SO(i, j, k) = so;
  s.SW(i, j, k) = sw;
  s.SG(i, j, k) = sg;
}

TEST(AssemblePressureEquation, OneBlockHasOnlyAccumulationAndWeightedWellRates) {
  auto s = MakeState(1, 1, 1);
  s->POLD(1, 1, 1) = 2100.0f;
  s->QOBLOCK(1, 1, 1) = 100.0f;
  s->QWBLOCK(1, 1, 1) = 20.0f;
  s->QGBLOCK(1, 1, 1) = 5000.0f;
  s->AW(1, 1, 1) = s->AE(1, 1, 1) = s->AS(1, 1, 1) = 7.0f;
  s->AN(1, 1, 1) = s->AT(1, 1, 1) = s->AB(1, 1, 1) = 7.0f;
  Assemble(*s);

  for (const BlockArray* a : {&s->AW, &s->AE, &s->AS, &s->AN, &s->AT, &s->AB}) {
    EXPECT_EQ((*a)(1, 1, 1), 0.0f);
  }
  EXPECT_EQ(s->GRAVO(1, 1, 1), 0.0f);
  EXPECT_EQ(s->GRAVW(1, 1, 1), 0.0f);
  EXPECT_EQ(s->GRAVG(1, 1, 1), 0.0f);
  // At 2000 psia (a table pressure) RSO = 80 and RSW = 1 exactly.
  const float bo = 1.25f, bw = 1.03f, bg = 0.0015f;
  const float bflow = (bw - bg * 1.0f) * 20.0f + bg * 5000.0f + (bo - bg * 80.0f) * 100.0f;
  EXPECT_EQ(s->BFLOW(1, 1, 1), bflow);
  const float accum = 30000.0f * 1.0e-5f * 0.5f;
  EXPECT_EQ(s->ACCUM(1, 1, 1), accum);
  EXPECT_EQ(s->E(1, 1, 1), -accum);
  EXPECT_EQ(s->B(1, 1, 1), bflow - accum * 2100.0f);
}

TEST(AssemblePressureEquation, EqualPotentialsTakeTheNeighboursRelativePermeability) {
  auto s = MakeState(2, 1, 1);
  for (int32_t n = 1; n <= 8; ++n) s->PCGO(1, n) = 0.0f;  // no capillary pressure at all
  SetSaturations(*s, 1, 1, 1, 0.7f, 0.3f, 0.0f);
  SetSaturations(*s, 2, 1, 1, 0.5f, 0.3f, 0.2f);
  Assemble(*s);

  const float mu = 0.95f, bo = 1.25f, bw = 1.03f, muw = 0.50f;
  EXPECT_EQ(s->TMOE(1, 1, 1), 5.0f * Mobility(Krow(*s, 0.5f), bo, bo, mu, mu));
  EXPECT_EQ(s->TMOW(2, 1, 1), 5.0f * Mobility(Krow(*s, 0.7f), bo, bo, mu, mu));
  EXPECT_EQ(s->TMWE(1, 1, 1), 5.0f * Mobility(Krw(*s, 0.3f), bw, bw, muw, muw));
  // The gas of block 2 flows into block 1's coefficient, none the other way.
  const float bg = 0.0015f, mug = 0.018f;
  const float krg2 = LinearLookup(1, s->SAT, s->KRG, 8, 0.2f);
  const float tg = 5.0f * Mobility(krg2, bg, bg, mug, mug);
  const float a_east = (bo + 0.5f * bg * 0.0f) * s->TMOE(1, 1, 1) +
                       (bw + 0.5f * bg * 0.0f) * s->TMWE(1, 1, 1) + bg * tg;
  EXPECT_EQ(s->AE(1, 1, 1), a_east);
  const float a_west = bo * s->TMOW(2, 1, 1) + bw * s->TMWW(2, 1, 1) + bg * 0.0f;
  EXPECT_EQ(s->AW(2, 1, 1), a_west);
}

TEST(AssemblePressureEquation, UpstreamFollowsThePressureGradient) {
  for (const float p2 : {2100.0f, 1900.0f}) {
    auto s = MakeState(2, 1, 1);
    SetSaturations(*s, 1, 1, 1, 0.7f, 0.3f, 0.0f);
    SetSaturations(*s, 2, 1, 1, 0.5f, 0.3f, 0.2f);
    for (int32_t n = 1; n <= 8; ++n) s->PCGO(1, n) = 0.0f;
    s->P(2, 1, 1) = p2;
    Assemble(*s);
    // Both faces of the pair take the higher-pressure block's oil value.
    const float upstream_so = p2 > 2000.0f ? 0.5f : 0.7f;
    const float expected = 5.0f * Mobility(Krow(*s, upstream_so), 1.25f, 1.25f, Muo(*s, 2, 1, 1),
                                           Muo(*s, 1, 1, 1));
    EXPECT_EQ(s->TMOE(1, 1, 1), expected) << "P(2) = " << p2;
    EXPECT_EQ(s->TMOW(2, 1, 1), expected) << "P(2) = " << p2;
  }
}

TEST(AssemblePressureEquation, InactiveBlockKeepsOldPressureAndCouplesToNothing) {
  auto s = MakeState(3, 1, 1);
  s->PV(2, 1, 1) = 0.0f;
  s->POLD(2, 1, 1) = 1234.5f;
  for (BlockArray* a : {&s->AW, &s->AE, &s->AS, &s->AN, &s->AT, &s->AB, &s->E, &s->B}) {
    (*a)(2, 1, 1) = 7.0f;
  }
  s->P(1, 1, 1) = 2050.0f;
  s->P(3, 1, 1) = 1950.0f;
  Assemble(*s);

  EXPECT_EQ(s->AE(1, 1, 1), 0.0f);
  EXPECT_EQ(s->TMOE(1, 1, 1), 0.0f);
  EXPECT_EQ(s->TMWE(1, 1, 1), 0.0f);
  EXPECT_EQ(s->AW(3, 1, 1), 0.0f);
  EXPECT_EQ(s->TMOW(3, 1, 1), 0.0f);
  EXPECT_EQ(s->E(1, 1, 1), -s->ACCUM(1, 1, 1));
  EXPECT_EQ(s->E(2, 1, 1), -1.0f);
  EXPECT_EQ(s->B(2, 1, 1), -1234.5f);
  for (const BlockArray* a : {&s->AW, &s->AE, &s->AS, &s->AN, &s->AT, &s->AB}) {
    EXPECT_EQ((*a)(2, 1, 1), 0.0f);
  }
  EXPECT_EQ(s->KROWBLOCK(2, 1, 1), 0.0f);
  EXPECT_EQ(s->KRWBLOCK(2, 1, 1), 0.0f);
}

TEST(AssemblePressureEquation, WaterFlowsTowardsTheHigherCapillaryPressure) {
  auto s = MakeState(2, 1, 1);
  SetSaturations(*s, 1, 1, 1, 0.7f, 0.3f, 0.0f);  // PCOW 4.5
  SetSaturations(*s, 2, 1, 1, 0.5f, 0.5f, 0.0f);  // PCOW 2.25
  Assemble(*s);
  EXPECT_EQ(s->PCOWBLOCK(1, 1, 1), 4.5f);
  EXPECT_EQ(s->PCOWBLOCK(2, 1, 1), 2.25f);
  // dPhi_w of block 1 is +2.25: block 2 is upstream and water flows into block 1.
  const float tw = 5.0f * Mobility(Krw(*s, 0.5f), 1.03f, 1.03f, 0.5f, 0.5f);
  EXPECT_EQ(s->TMWE(1, 1, 1), tw);
  EXPECT_EQ(s->TMWW(2, 1, 1), tw);
  EXPECT_EQ(s->GRAVW(1, 1, 1), tw * 2.25f);
  EXPECT_EQ(s->GRAVW(2, 1, 1), tw * -2.25f);
  EXPECT_EQ(s->GRAVO(1, 1, 1), 0.0f);
}

TEST(AssemblePressureEquation, ThreePhaseFlagSelectsTheOilArray) {
  // Any flag other than 0 selects the three-phase value, as the table echo says.
  for (const int32_t kr3p : {0, 1, 2}) {
    auto s = MakeState(2, 1, 1);
    s->KR3P(1) = kr3p;
    SetSaturations(*s, 1, 1, 1, 0.5f, 0.3f, 0.2f);
    SetSaturations(*s, 2, 1, 1, 0.6f, 0.3f, 0.1f);
    Assemble(*s);
    const float three_phase = ThreePhaseOilRelPerm(*s, 1, 0.6f, 0.3f);
    EXPECT_EQ(s->KROBLOCK(2, 1, 1), three_phase);
    EXPECT_EQ(s->KROWBLOCK(2, 1, 1), Krow(*s, 0.6f));
    ASSERT_NE(three_phase, Krow(*s, 0.6f));
    // Equal oil potentials: block 1's east face takes block 2's value.
    const float kro = kr3p != 0 ? three_phase : Krow(*s, 0.6f);
    EXPECT_EQ(s->TMOE(1, 1, 1), 5.0f * Mobility(kro, 1.25f, 1.25f, 0.95f, 0.95f))
        << "KR3P = " << kr3p;
  }
}

// A face between rock regions of which only one asks for the three-phase
// oil relative permeability: each block's face reads the array of its own
// region, at the upstream block (at the other block on a tie).
TEST(AssemblePressureEquation, EachSideOfAFaceReadsItsOwnRegionsOilArray) {
  for (const float p2 : {2000.0f, 2100.0f, 1900.0f}) {
    auto s = MakeState(2, 1, 1);
    testing::FillRockTables(*s, 2);
    s->KR3P(1) = 1;
    s->KR3P(2) = 0;
    s->IROCK(2, 1, 1) = 2;
    for (int32_t n = 1; n <= 8; ++n) s->PCGO(1, n) = s->PCGO(2, n) = 0.0f;
    SetSaturations(*s, 1, 1, 1, 0.5f, 0.3f, 0.2f);
    SetSaturations(*s, 2, 1, 1, 0.6f, 0.3f, 0.1f);
    s->P(2, 1, 1) = p2;
    Assemble(*s);
    SCOPED_TRACE(::testing::Message() << "P(2) = " << p2);
    // Block 1 (three-phase region) takes block 2's value on a tie or when
    // block 2 is upstream; block 2 takes block 1's on a tie or when block 1
    // is upstream.
    const int32_t up1 = p2 >= 2000.0f ? 2 : 1, up2 = p2 > 2000.0f ? 2 : 1;
    EXPECT_EQ(s->TMOE(1, 1, 1), 5.0f * Mobility(s->KROBLOCK(up1, 1, 1), 1.25f, 1.25f,
                                                Muo(*s, 2, 1, 1), Muo(*s, 1, 1, 1)));
    EXPECT_EQ(s->TMOW(2, 1, 1), 5.0f * Mobility(s->KROWBLOCK(up2, 1, 1), 1.25f, 1.25f,
                                                Muo(*s, 1, 1, 1), Muo(*s, 2, 1, 1)));
    EXPECT_NE(s->TMOE(1, 1, 1), s->TMOW(2, 1, 1));
  }
}

// One vertical face with gravity, gas, capillary pressure and wells, every
// term worked through in the order the formulas are written.
TEST(AssemblePressureEquation, VerticalFaceTermsWithGravityAndGas) {
  auto s = MakeState(1, 1, 2);
  SetSaturations(*s, 1, 1, 1, 0.55f, 0.25f, 0.2f);
  SetSaturations(*s, 1, 1, 2, 0.6f, 0.35f, 0.05f);
  s->P(1, 1, 1) = 2000.0f;
  s->P(1, 1, 2) = 2600.0f;
  s->PBOT(1, 1, 2) = 2500.0f;  // undersaturated below
  s->BOBLOCK(1, 1, 2) = 1.28f;
  s->BWBLOCK(1, 1, 2) = 1.027f;
  s->BGBLOCK(1, 1, 2) = 0.0012f;
  s->QOBLOCK(1, 1, 1) = 50.0f;
  s->QGBLOCK(1, 1, 1) = 9000.0f;
  s->POLD(1, 1, 1) = 2010.0f;
  Assemble(*s);

  const ReservoirState& r = *s;
  auto rso = [&](int32_t k) {
    return UndersaturatedLookup(1, r.PBOT(1, 1, k), r.RSLOPE(1), r.POT, r.RSO, 6, r.P(1, 1, k));
  };
  auto rsw = [&](int32_t k) { return LinearLookup(1, r.PWT, r.RSW, 6, r.P(1, 1, k)); };
  auto mug = [&](int32_t k) { return LinearLookup(1, r.PGT, r.MUG, 6, r.P(1, 1, k)); };
  auto lookup = [&](const RegionTable& y, float x) { return LinearLookup(1, r.SAT, y, 8, x); };
  float rhoo[3], rhow[3], rhog[3];
  for (int32_t k = 1; k <= 2; ++k) {
    rhoo[k] = (53.0f + 0.0458f * rso(k)) / r.BOBLOCK(1, 1, k);
    rhow[k] = (62.4f + 0.0458f * rsw(k)) / r.BWBLOCK(1, 1, k);
    rhog[k] = 0.0458f / r.BGBLOCK(1, 1, k);
  }
  // Bottom face of block 1: the neighbour lies 20 ft deeper.
  const float g = -(5030.0f - 5010.0f) * kGravConv;
  const float go = (rhoo[2] + rhoo[1]) * g;
  const float gw = (rhow[2] + rhow[1]) * g + lookup(r.PCOW, 0.25f) - lookup(r.PCOW, 0.35f);
  const float gg = (rhog[2] + rhog[1]) * g + lookup(r.PCGO, 0.05f) - lookup(r.PCGO, 0.2f);
  const float dp = 2600.0f - 2000.0f;
  ASSERT_GT(dp + go, 0.0f);  // block 2 is upstream for every phase
  ASSERT_GT(dp + gw, 0.0f);
  ASSERT_GT(dp + gg, 0.0f);
  const float bo1 = 1.25f, bw1 = 1.03f, bg1 = 0.0015f;
  const float to = 2.0f * Mobility(lookup(r.KROW, 0.6f), 1.28f, bo1, Muo(r, 1, 1, 2), Muo(r, 1, 1, 1));
  const float tw = 2.0f * Mobility(lookup(r.KRW, 0.35f), 1.027f, bw1, Muw(r, 1, 1, 2), Muw(r, 1, 1, 1));
  const float tg = 2.0f * Mobility(lookup(r.KRG, 0.05f), 0.0012f, bg1, mug(2), mug(1));
  EXPECT_EQ(r.TMOB(1, 1, 1), to);
  EXPECT_EQ(r.TMWB(1, 1, 1), tw);
  const float a = (bo1 + 0.5f * bg1 * (rso(2) - rso(1))) * to +
                  (bw1 + 0.5f * bg1 * (rsw(2) - rsw(1))) * tw + bg1 * tg;
  EXPECT_EQ(r.AB(1, 1, 1), a);
  EXPECT_EQ(r.AT(1, 1, 1), 0.0f);
  EXPECT_EQ(r.GRAVO(1, 1, 1), to * go);
  EXPECT_EQ(r.GRAVW(1, 1, 1), tw * gw);
  const float gravg = tg * gg + 0.5f * (rso(2) + rso(1)) * (to * go) +
                      0.5f * (rsw(2) + rsw(1)) * (tw * gw);
  EXPECT_EQ(r.GRAVG(1, 1, 1), gravg);
  const float bflow = (bw1 - bg1 * rsw(1)) * (0.0f - tw * gw) + bg1 * (9000.0f - gravg) +
                      (bo1 - bg1 * rso(1)) * (50.0f - to * go);
  EXPECT_EQ(r.BFLOW(1, 1, 1), bflow);
  const float accum = 30000.0f * 1.0e-5f * 0.5f;
  EXPECT_EQ(r.E(1, 1, 1), -(a + (0.0f + 0.0f) + (0.0f + 0.0f + 0.0f)) - accum);
  EXPECT_EQ(r.B(1, 1, 1), bflow - accum * 2010.0f);
  // Block 2 sees the same face from below: the top face, with itself upstream.
  EXPECT_EQ(r.TMOT(1, 1, 2), to);
  EXPECT_EQ(r.TMOB(1, 1, 2), 0.0f);
}

// A three-phase 4 x 3 x 2 state with a tilted structure, wells and an
// inactive block.
std::unique_ptr<ReservoirState> MakeField() {
  auto s = MakeState(4, 3, 2);
  s->KR3P(1) = 1;
  for (int32_t k = 1; k <= 2; ++k) {
    for (int32_t j = 1; j <= 3; ++j) {
      for (int32_t i = 1; i <= 4; ++i) {
        const float f = static_cast<float>(i + 2 * j + 5 * k);
        s->DEPTH(i, j, k) += 3.0f * static_cast<float>(i) - 2.0f * static_cast<float>(j);
        s->P(i, j, k) = 1950.0f + 7.0f * f;
        s->POLD(i, j, k) = s->P(i, j, k) + 3.0f;
        s->PBOT(i, j, k) = 2000.0f;
        const float sw = 0.2f + 0.03f * static_cast<float>(i + j);
        const float sg = k == 1 ? 0.02f * static_cast<float>(i) : 0.0f;
        SetSaturations(*s, i, j, k, 1.0f - sw - sg, sw, sg);
        s->PV(i, j, k) = 20000.0f + 1000.0f * f;
      }
    }
  }
  s->PV(3, 2, 2) = 0.0f;
  s->QOBLOCK(1, 1, 1) = 500.0f;
  s->QGBLOCK(1, 1, 1) = 60000.0f;
  s->QWBLOCK(4, 3, 2) = -800.0f;
  return s;
}

// For every block with pore volume the assembled row is the block balance
// sum of A (P_n - P_c) - ACCUM (P_c - POLD) = BFLOW: at the solved pressures
// its defect equals the row residual to rounding, and that residual is small.
TEST(AssemblePressureEquation, SolvedSystemSatisfiesTheBlockBalances) {
  auto s = MakeField();
  Assemble(*s);
  const SolverReport solve = SolveLineOverRelaxationX(
      PressureSystem(*s, *s), s->P, SolverSettings{1.6f, 2.0e-3f, 0.0f, 1000}, *s);
  ASSERT_TRUE(solve.converged());
  for (int32_t k = 1; k <= 2; ++k) {
    for (int32_t j = 1; j <= 3; ++j) {
      for (int32_t i = 1; i <= 4; ++i) {
        if (!(s->PV(i, j, k) > 0.0f)) {
          EXPECT_NEAR(s->P(i, j, k), s->POLD(i, j, k), 1.0e-3);
          continue;
        }
        const double pc = s->P(i, j, k);
        double flow = 0.0, row = static_cast<double>(s->E(i, j, k)) * pc, scale = 0.0;
        auto add = [&](float a, int32_t in, int32_t jn, int32_t kn) {
          if (a == 0.0f) return;
          flow += a * (s->P(in, jn, kn) - pc);
          row += static_cast<double>(a) * s->P(in, jn, kn);
          scale += std::fabs(a) * pc;
        };
        add(s->AW(i, j, k), i - 1, j, k);
        add(s->AE(i, j, k), i + 1, j, k);
        add(s->AS(i, j, k), i, j - 1, k);
        add(s->AN(i, j, k), i, j + 1, k);
        add(s->AT(i, j, k), i, j, k - 1);
        add(s->AB(i, j, k), i, j, k + 1);
        const double accum = s->ACCUM(i, j, k);
        const double defect = flow - accum * (pc - s->POLD(i, j, k)) - s->BFLOW(i, j, k);
        const double residual = row - s->B(i, j, k);
        scale += accum * pc + std::fabs(s->BFLOW(i, j, k));
        EXPECT_NEAR(defect, residual, 1.0e-6 * scale) << i << "," << j << "," << k;
        EXPECT_LT(std::fabs(residual), 1.0e-4 * scale) << i << "," << j << "," << k;
      }
    }
  }
}

TEST(AssemblePressureEquation, CoefficientTableLayout) {
  auto s = MakeState(1, 1, 1);
  std::ostringstream out;
  Listing listing(out);
  Assemble(*s, listing, 0.5f, /*nstep=*/1, /*debugsoln=*/5, /*next_soln=*/5);
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], " ");
  EXPECT_EQ(lines[2],
            "  NODE      AT(I,J,K)     AS(I,J,K)       AW(I,J,K)      E(I,J,K)     AE(I,J,K)"
            "       AN(I,J,K)      AB(I,J,K)      B(I,J,K)");
  EXPECT_EQ(lines[3], " ");
  const std::string zero = "   0.000000E+00";
  EXPECT_EQ(lines[4], "   1  1  1" + zero + zero + zero + "  -0.150000E+00" + zero + zero + zero +
                          "  -0.300000E+03");
}

TEST(AssemblePressureEquation, CoefficientTableAtFirstLastAndDebugSteps) {
  auto s = MakeState(2, 1, 1);
  const int32_t debugsoln = 10, nn = 25;
  int32_t next = debugsoln;
  std::vector<int32_t> printed;
  for (int32_t nstep = 1; nstep <= nn; ++nstep) {
    std::ostringstream out;
    Listing listing(out);
    Assemble(*s, listing, 0.5f, nstep, debugsoln, next, nn);
    const int32_t tables = testing::CountLinesContaining(Lines(out), "NODE      AT(I,J,K)");
    EXPECT_LE(tables, 1);
    if (tables == 1) printed.push_back(nstep);
    if (nstep == next) next += debugsoln;  // the driver's advance at the end of the step
  }
  EXPECT_EQ(printed, (std::vector<int32_t>{1, 10, 20, 25}));

  std::ostringstream once;
  Listing listing(once);
  Assemble(*s, listing, 0.5f, /*nstep=*/1, debugsoln, /*next_soln=*/1, /*nn=*/1);
  EXPECT_EQ(testing::CountLinesContaining(Lines(once), "NODE      AT(I,J,K)"), 1);
  EXPECT_EQ(Lines(once).size(), 4u + 2u);

  std::ostringstream never;
  Listing quiet(never);
  Assemble(*s, quiet, 0.5f, /*nstep=*/1, /*debugsoln=*/0, /*next_soln=*/0, /*nn=*/1);
  EXPECT_EQ(never.str(), "");
}

TEST(AssemblePressureEquation, BlockDumpOfEveryActiveBlock) {
  auto s = MakeState(3, 1, 1);
  s->PV(3, 1, 1) = 0.0f;
  s->P(2, 1, 1) = 2050.0f;
  s->QOBLOCK(1, 1, 1) = 10.0f;
  std::ostringstream out;
  Listing listing(out);
  Assemble(*s, listing, 0.5f, 2, 0, 0, 100, /*debugdensat=*/1);
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 20u);  // blocks 1 and 2: three empty lines and seven records each
  for (int32_t n : {0, 1, 2, 10, 11, 12}) EXPECT_EQ(lines[n], " ");
  auto e = [](float v) { return Listing::FormatExp(v, 15, 6); };
  const std::string zero = e(0.0f);
  // Block 2 has the higher pressure and is upstream of block 1's east face.
  const float lo = Mobility(Krow(*s, 0.7f), 1.25f, 1.25f, Muo(*s, 2, 1, 1), Muo(*s, 1, 1, 1));
  ASSERT_GT(lo, 0.0f);
  EXPECT_EQ(s->TMOE(1, 1, 1), 5.0f * lo);
  EXPECT_EQ(lines[3].substr(0, 40), "   1  1  1" + zero + e(lo));
  EXPECT_EQ(lines[3].size(), 10u + 6u * 15u);
  EXPECT_EQ(lines[6], "   1  1  1" + zero + e(s->TMOE(1, 1, 1)) + zero + zero + zero + zero +
                          e(1.25f) + e(80.0f));
  EXPECT_EQ(lines[7], "   1  1  1" + zero + e(s->TMWE(1, 1, 1)) + zero + zero + zero + zero +
                          e(1.03f) + e(1.0f));
  EXPECT_EQ(lines[8].size(), 10u + 7u * 15u);
  EXPECT_EQ(lines[8].substr(100), e(0.0015f));
  EXPECT_EQ(lines[9], "   1  1  1" + e(s->GRAVO(1, 1, 1)) + e(10.0f) + e(s->GRAVW(1, 1, 1)) +
                          zero + e(s->GRAVG(1, 1, 1)) + zero + e(s->BFLOW(1, 1, 1)));
  // Block 2's west face is its first value; its east neighbour is inactive.
  EXPECT_EQ(lines[16], "   2  1  1" + e(s->TMOW(2, 1, 1)) + zero + zero + zero + zero + zero +
                           e(s->BOBLOCK(2, 1, 1)) +
                           e(UndersaturatedLookup(1, 2000.0f, 0.0f, s->POT, s->RSO, 6, 2050.0f)));
}

// The whole flow state of got is that of want, bit for bit; the diagonal,
// the right-hand side and the six neighbour coefficients, compared element
// by element, name the first element that differs.
void ExpectSameSystem(const ReservoirState& got, const ReservoirState& want,
                      const std::string& what) {
  EXPECT_EQ(std::memcmp(static_cast<const FlowState*>(&got), static_cast<const FlowState*>(&want),
                        sizeof(FlowState)),
            0)
      << what;
  const BlockArray FlowState::* const arrays[] = {&FlowState::E,  &FlowState::B,  &FlowState::AW,
                                                  &FlowState::AE, &FlowState::AS, &FlowState::AN,
                                                  &FlowState::AT, &FlowState::AB};
  for (const auto array : arrays) {
    const BlockArray& a = got.*array;
    const BlockArray& b = want.*array;
    for (int32_t n = 0; n < BlockArray::kSize; ++n) {
      ASSERT_EQ(a.data[n], b.data[n]) << what << ", element " << n;
    }
  }
}

// Pass 1 through the recorded order of the tables gives the relative
// permeabilities and capillary pressures, and so the whole system, of the
// walking lookups, to the last bit: on the varied three-phase grid with
// blocks whose saturations sit on table entries, at the 0.001 gas
// threshold and outside the table, in a rock region whose SAT is ordered
// (guided search) and in one whose SAT is not (the walk).
TEST(AssemblePressureEquation, RecordedTableOrderGivesTheSystemOfTheWalk) {
  auto start = testing::MakeState(13, 10, 4);
  testing::FillVariedBlocks(*start);
  testing::FillRockTables(*start, 2);
  std::swap(start->SAT(2, 4), start->SAT(2, 5));
  start->KR3P(2) = 1;
  start->NROCK = 2;
  for (int32_t j = 6; j <= 10; ++j)
    for (int32_t i = 1; i <= 13; ++i) start->IROCK(i, j, 1) = start->IROCK(i, j, 3) = 2;
  struct Saturations {
    float so, sw, sg;
  } on_entries[] = {{0.6f, 0.4f, 0.0f}, {0.4f, 0.2f, 0.4f},    {0.799f, 0.2f, 0.001f},
                    {0.7989f, 0.2f, 0.0011f}, {-0.05f, 0.9f, 0.15f}, {0.0f, 1.15f, 0.0f}};
  for (int32_t n = 0; n < 6; ++n) {
    for (int32_t k : {1, 3}) {
      const Saturations& v = on_entries[n];
      for (int32_t j : {2, 8}) {
        start->SO(n + 1, j, k) = v.so;
        start->SW(n + 1, j, k) = v.sw;
        start->SG(n + 1, j, k) = v.sg;
      }
    }
  }
  auto recorded = NewReservoirState();
  *recorded = *start;
  RecordTableOrder(*recorded);
  ASSERT_EQ(recorded->Order.SATGUIDE(1).count, 8);
  ASSERT_EQ(recorded->Order.SATGUIDE(2).count, 0);
  const AssemblyStep step{.RDELT = 0.5f, .GRAVCONV = 0.00347222225f, .NSTEP = 2, .NN = 100};
  std::ostringstream out;
  Listing listing(out);
  testing::AssembleState(*start, listing, step);
  testing::AssembleState(*recorded, listing, step);
  ExpectSameSystem(*recorded, *start, "recorded order");
  // Each value is the one its own lookup gives.
  const ReservoirState& s = *recorded;
  for (int32_t k = 1; k <= s.NZ; ++k) {
    for (int32_t j = 1; j <= s.NY; ++j) {
      for (int32_t i = 1; i <= s.NX; ++i) {
        const int32_t r = s.IROCK(i, j, k);
        const float so = s.SO(i, j, k), sw = s.SW(i, j, k), sg = s.SG(i, j, k);
        auto lookup = [&](const RegionTable& y, float x) {
          return FloatBits(LinearLookup(r, s.SAT, y, s.NSAT(r), x));
        };
        SCOPED_TRACE(::testing::Message() << "block " << i << " " << j << " " << k);
        EXPECT_EQ(FloatBits(s.KROWBLOCK(i, j, k)), lookup(s.KROW, so));
        EXPECT_EQ(FloatBits(s.KRWBLOCK(i, j, k)), lookup(s.KRW, sw));
        EXPECT_EQ(FloatBits(s.KRGBLOCK(i, j, k)), lookup(s.KRG, sg));
        EXPECT_EQ(FloatBits(s.PCOWBLOCK(i, j, k)), lookup(s.PCOW, sw));
        EXPECT_EQ(FloatBits(s.PCGOBLOCK(i, j, k)), lookup(s.PCGO, sg));
        EXPECT_EQ(FloatBits(s.KROBLOCK(i, j, k)), FloatBits(ThreePhaseOilRelPerm(*start, r, so, sw)));
      }
    }
  }
}

// With worker threads each block's terms are computed by the same
// operations: every coefficient and every value left for the saturation
// update is the one-thread value, to the last bit, for both weightings, on a
// three-phase grid with varied pressures, saturations and depths, wells and
// a block without pore volume.
TEST(AssemblePressureEquation, WorkerThreadsGiveTheSameSystem) {
  auto start = testing::MakeState(13, 10, 4);
  testing::FillVariedBlocks(*start);
  start->PV(5, 4, 2) = 0.0f;
  start->QOBLOCK(1, 1, 1) = 400.0f;
  start->QGBLOCK(1, 1, 2) = 50000.0f;
  start->QWBLOCK(13, 10, 4) = -900.0f;
  const AssemblyStep step{.RDELT = 0.5f, .GRAVCONV = 0.00347222225f, .NSTEP = 2, .NN = 100};
  struct Threads {
    ~Threads() { SetWorkerThreads(1); }
  } restore;
  for (const auto weighting : {testing::Weighting::SinglePoint, testing::Weighting::TwoPoint}) {
    std::ostringstream out;
    Listing listing(out);
    SetWorkerThreads(1);
    auto one = NewReservoirState();
    *one = *start;
    testing::AssembleState(*one, listing, step, weighting);
    for (const int32_t threads : {2, 7}) {
      SetWorkerThreads(threads);
      auto s = NewReservoirState();
      *s = *start;
      testing::AssembleState(*s, listing, step, weighting);
      EXPECT_EQ(s->E(5, 4, 2), -1.0f);
      ExpectSameSystem(*s, *one, std::to_string(threads) + " threads");
    }
    EXPECT_TRUE(out.str().empty());
  }
}

// The blocks' recorded ratios and viscosities are taken only when they were
// read at the same pressure, bubble point, region and tables: an assembly
// with records gives the system of one without, after the records were
// filled, with the same inputs, and with changed bubble points, regions or
// tables (each of the columns the record is read from).
TEST(AssemblePressureEquation, RecordedFluidGivesTheSystemOfAFreshRead) {
  auto start = testing::MakeState(13, 10, 4);
  testing::FillVariedBlocks(*start);
  testing::FillPvtTables(*start, 2);
  for (int32_t n = 1; n <= start->NOIL(2); ++n) {
    start->MUO(2, n) = 2.0f * start->MUO(2, n);
    start->RSO(2, n) = 0.5f * start->RSO(2, n);
    start->MUG(2, n) = 1.5f * start->MUG(2, n);
  }
  const AssemblyStep step{.RDELT = 0.5f, .GRAVCONV = 0.00347222225f, .NSTEP = 2, .NN = 100};
  struct Case {
    const char* label;
    void (*change)(ReservoirState&);
  } cases[] = {
      {"nothing", [](ReservoirState&) {}},
      {"bubble points", [](ReservoirState& s) {
         for (float& pb : s.PBOT.data) pb = pb + 150.0f;
       }},
      {"regions", [](ReservoirState& s) {
         for (int32_t n = 0; n < BlockArray::kSize; n += 3) s.IPVT.data[n] = 2;
       }},
      {"oil viscosity", [](ReservoirState& s) { s.MUO(1, 3) = 1.5f * s.MUO(1, 3); }},
      {"oil ratio", [](ReservoirState& s) { s.RSO(1, 4) = 1.1f * s.RSO(1, 4); }},
      {"slopes", [](ReservoirState& s) {
         s.VSLOPE(1) = 1.0e-4f;
         s.RSLOPE(1) = 0.02f;
       }},
      {"water", [](ReservoirState& s) {
         s.MUW(1, 2) = 0.9f;
         s.RSW(1, 3) = 4.0f;
       }},
      {"gas viscosity", [](ReservoirState& s) { s.MUG(1, 3) = 0.05f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::ostringstream out;
    Listing listing(out);
    auto s = NewReservoirState();
    *s = *start;
    FluidRecordState* records = &s->FlowWork.Records;
    testing::AssembleState(*s, listing, step, testing::Weighting::SinglePoint, records);
    c.change(*s);
    auto plain = NewReservoirState();
    *plain = *s;
    testing::AssembleState(*plain, listing, step);
    testing::AssembleState(*s, listing, step, testing::Weighting::SinglePoint, records);
    ExpectSameSystem(*s, *plain, c.label);
  }
}

}  // namespace
}  // namespace quarling
