// Two-point upstream weighting of the pressure-equation assembly: the face
// values along lines in each direction, the edge and inactive-block cases,
// and agreement with single-point weighting where the two must agree.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "deck/listing.h"
#include "pressure/pressure_equation.h"
#include "pressure_fixture.h"
#include "state/lookup.h"

namespace quarling {
namespace {

using testing::MakeState;
using testing::SetColumn;

constexpr float kGravConv = 0.00347222225f;

using Solver = testing::Weighting;

void Assemble(Solver which, ReservoirState& s, Listing& listing, int32_t debugsoln = 0,
              int32_t debugdensat = 0) {
  testing::AssembleState(s, listing,
                         AssemblyStep{.RDELT = 0.5f,
                                      .GRAVCONV = kGravConv,
                                      .NSTEP = 1,
                                      .NN = 10,
                                      .DEBUGSOLN = debugsoln,
                                      .NextSolnDebugStep = 0,
                                      .DEBUGDENSAT = debugdensat},
                         which);
}

void AssembleTwoPoint(ReservoirState& s) {
  std::ostringstream out;
  Listing listing(out);
  Assemble(Solver::TwoPoint, s, listing);
  EXPECT_EQ(out.str(), "");
}

// Rock region 1 in which every relative permeability equals its saturation at
// the table entries, with no capillary pressure: a block's kr is then the
// saturation it is given.
void IdentityRockTable(ReservoirState& s) {
  SetColumn(s.SAT, 1, {0.0f, 0.2f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f});
  SetColumn(s.KROW, 1, {0.0f, 0.2f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f});
  SetColumn(s.KRW, 1, {0.0f, 0.2f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f});
  SetColumn(s.KRG, 1, {0.0f, 0.2f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f});
  SetColumn(s.KROG, 1, {0.0f, 0.2f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f});
  SetColumn(s.PCOW, 1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  SetColumn(s.PCGO, 1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  s.NSAT(1) = 7;
}

// A line of four blocks along one axis; block m of the line and its faces.
enum Axis { AxisX, AxisY, AxisZ };

struct Line {
  Axis axis;
  int32_t i(int32_t m) const { return axis == AxisX ? m : 1; }
  int32_t j(int32_t m) const { return axis == AxisY ? m : 1; }
  int32_t k(int32_t m) const { return axis == AxisZ ? m : 1; }
  float Trans() const { return axis == AxisX ? 5.0f : axis == AxisY ? 4.0f : 2.0f; }
  // Conductance of the face towards block m + 1, stored at block m (east,
  // north or bottom face), and of the face towards block m - 1 (west, south or
  // top face).
  float ForwardOil(const ReservoirState& s, int32_t m) const {
    const int32_t a = i(m), b = j(m), c = k(m);
    return axis == AxisX ? s.TMOE(a, b, c) : axis == AxisY ? s.TMON(a, b, c) : s.TMOB(a, b, c);
  }
  float BackwardOil(const ReservoirState& s, int32_t m) const {
    const int32_t a = i(m), b = j(m), c = k(m);
    return axis == AxisX ? s.TMOW(a, b, c) : axis == AxisY ? s.TMOS(a, b, c) : s.TMOT(a, b, c);
  }
  float ForwardWater(const ReservoirState& s, int32_t m) const {
    const int32_t a = i(m), b = j(m), c = k(m);
    return axis == AxisX ? s.TMWE(a, b, c) : axis == AxisY ? s.TMWN(a, b, c) : s.TMWB(a, b, c);
  }
  float BackwardWater(const ReservoirState& s, int32_t m) const {
    const int32_t a = i(m), b = j(m), c = k(m);
    return axis == AxisX ? s.TMWW(a, b, c) : axis == AxisY ? s.TMWS(a, b, c) : s.TMWT(a, b, c);
  }
};

// Block relative permeabilities along the line, block 1 first. They hold the
// cases of the rule: an extrapolation above the upstream value, one below 0,
// one between, and the ends of the line.
constexpr float kWater[4] = {0.5f, 0.4f, 0.2f, 0.8f};
constexpr float kOil[4] = {0.5f, 0.6f, 0.8f, 0.2f};

// Expected face values for the three faces of the line (face f between blocks
// f and f + 1), for the faces as seen from block f (forward) and from block
// f + 1 (backward).
struct LineCase {
  const char* name;
  Axis axis;
  float gradient;  // pressure step from block m to block m + 1, psi
  float water_forward[3], water_backward[3];
  float oil_forward[3], oil_backward[3];
};

// Flow from block 1 towards block 4 (pressure falling along the line):
//   face 1|2: upstream 1 at the line's end, 0.5 as in single-point;
//   face 2|3: water 0.4 behind 0.5 -> 0.4 + 0.5 (0.4 - 0.5) = 0.35;
//             oil 0.6 behind 0.5 -> 0.65, above 0.6, so 0.6;
//   face 3|4: water 0.2 behind 0.4 -> 0.1; oil 0.8 behind 0.6 -> 0.8.
// Flow from block 4 towards block 1:
//   face 3|4: upstream 4 at the line's end: water 0.8, oil 0.2;
//   face 2|3: water 0.2 behind 0.8 -> -0.1, so 0; oil 0.8 behind 0.2 -> 0.8;
//   face 1|2: water 0.4 behind 0.2 -> 0.5, above 0.4, so 0.4;
//             oil 0.6 behind 0.8 -> 0.5.
// With no potential difference the neighbour is upstream on both sides of a
// face, so the forward face takes the values of the flow towards block 1 and
// the backward face those of the flow towards block 4.
constexpr float kW23 = 0.4f + 0.5f * (0.4f - 0.5f);
constexpr float kW34 = 0.2f + 0.5f * (0.2f - 0.4f);
constexpr float kO12 = 0.6f + 0.5f * (0.6f - 0.8f);
const LineCase kLineCases[] = {
    {"x falling", AxisX, -100.0f, {0.5f, kW23, kW34}, {0.5f, kW23, kW34}, {0.5f, 0.6f, 0.8f}, {0.5f, 0.6f, 0.8f}},
    {"x rising", AxisX, 100.0f, {0.4f, 0.0f, 0.8f}, {0.4f, 0.0f, 0.8f}, {kO12, 0.8f, 0.2f}, {kO12, 0.8f, 0.2f}},
    {"x level", AxisX, 0.0f, {0.4f, 0.0f, 0.8f}, {0.5f, kW23, kW34}, {kO12, 0.8f, 0.2f}, {0.5f, 0.6f, 0.8f}},
    {"y falling", AxisY, -100.0f, {0.5f, kW23, kW34}, {0.5f, kW23, kW34}, {0.5f, 0.6f, 0.8f}, {0.5f, 0.6f, 0.8f}},
    {"y rising", AxisY, 100.0f, {0.4f, 0.0f, 0.8f}, {0.4f, 0.0f, 0.8f}, {kO12, 0.8f, 0.2f}, {kO12, 0.8f, 0.2f}},
    {"y level", AxisY, 0.0f, {0.4f, 0.0f, 0.8f}, {0.5f, kW23, kW34}, {kO12, 0.8f, 0.2f}, {0.5f, 0.6f, 0.8f}},
    // Downwards the heads are a few psi, far below the pressure steps.
    {"z falling", AxisZ, -100.0f, {0.5f, kW23, kW34}, {0.5f, kW23, kW34}, {0.5f, 0.6f, 0.8f}, {0.5f, 0.6f, 0.8f}},
    {"z rising", AxisZ, 100.0f, {0.4f, 0.0f, 0.8f}, {0.4f, 0.0f, 0.8f}, {kO12, 0.8f, 0.2f}, {kO12, 0.8f, 0.2f}},
};

TEST(TwoPointUpstream, ExtrapolatedFaceValuesAlongALine) {
  EXPECT_NEAR(kW23, 0.35f, 1.0e-6f);
  EXPECT_NEAR(kW34, 0.1f, 1.0e-6f);
  EXPECT_NEAR(kO12, 0.5f, 1.0e-6f);
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    const Line line{c.axis};
    auto s = MakeState(line.i(4), line.j(4), line.k(4));
    IdentityRockTable(*s);
    float muo[5], muw[5];
    for (int32_t m = 1; m <= 4; ++m) {
      const int32_t i = line.i(m), j = line.j(m), k = line.k(m);
      s->SW(i, j, k) = kWater[m - 1];
      s->SO(i, j, k) = kOil[m - 1];
      s->SG(i, j, k) = 0.0f;
      s->P(i, j, k) = 2000.0f + c.gradient * static_cast<float>(m - 1);
      muo[m] = UndersaturatedLookup(1, s->PBOT(i, j, k), s->VSLOPE(1), s->POT, s->MUO, s->NOIL(1),
                                    s->P(i, j, k));
      muw[m] = LinearLookup(1, s->PWT, s->MUW, s->NWAT(1), s->P(i, j, k));
    }
    AssembleTwoPoint(*s);

    const float t = line.Trans();
    const float bo = 1.25f, bw = 1.03f;
    for (int32_t f = 1; f <= 3; ++f) {
      SCOPED_TRACE("face " + std::to_string(f) + "|" + std::to_string(f + 1));
      const float oil_scale = (bo + bo) * (muo[f + 1] + muo[f]);
      const float water_scale = (bw + bw) * (muw[f + 1] + muw[f]);
      EXPECT_EQ(line.ForwardWater(*s, f), t * (4.0f * c.water_forward[f - 1] / water_scale));
      EXPECT_EQ(line.BackwardWater(*s, f + 1), t * (4.0f * c.water_backward[f - 1] / water_scale));
      EXPECT_EQ(line.ForwardOil(*s, f), t * (4.0f * c.oil_forward[f - 1] / oil_scale));
      EXPECT_EQ(line.BackwardOil(*s, f + 1), t * (4.0f * c.oil_backward[f - 1] / oil_scale));
    }
  }
}

// All outputs of the assembly, compared bit for bit.
void ExpectSameAssembly(const ReservoirState& a, const ReservoirState& b) {
  const BlockArray ReservoirState::* arrays[] = {
      &ReservoirState::AW,    &ReservoirState::AE,    &ReservoirState::AS,   &ReservoirState::AN,
      &ReservoirState::AT,    &ReservoirState::AB,    &ReservoirState::E,    &ReservoirState::B,
      &ReservoirState::GRAVO, &ReservoirState::GRAVW, &ReservoirState::GRAVG, &ReservoirState::BFLOW,
      &ReservoirState::ACCUM, &ReservoirState::ASUM};
  for (int32_t n = 0; n < BlockArray::kSize; ++n) {
    for (const auto m : arrays) ASSERT_EQ((a.*m).data[n], (b.*m).data[n]) << "block element " << n;
  }
  const FaceXArray ReservoirState::* x[] = {&ReservoirState::TMOW, &ReservoirState::TMOE,
                                             &ReservoirState::TMWW, &ReservoirState::TMWE};
  for (int32_t n = 0; n < FaceXArray::kSize; ++n) {
    for (const auto m : x) ASSERT_EQ((a.*m).data[n], (b.*m).data[n]) << "x face element " << n;
  }
  const FaceYArray ReservoirState::* y[] = {&ReservoirState::TMOS, &ReservoirState::TMON,
                                             &ReservoirState::TMWS, &ReservoirState::TMWN};
  for (int32_t n = 0; n < FaceYArray::kSize; ++n) {
    for (const auto m : y) ASSERT_EQ((a.*m).data[n], (b.*m).data[n]) << "y face element " << n;
  }
  const FaceZArray ReservoirState::* z[] = {&ReservoirState::TMOT, &ReservoirState::TMOB,
                                             &ReservoirState::TMWT, &ReservoirState::TMWB};
  for (int32_t n = 0; n < FaceZArray::kSize; ++n) {
    for (const auto m : z) ASSERT_EQ((a.*m).data[n], (b.*m).data[n]) << "z face element " << n;
  }
}

// Pressures that make flow go every way, with gas and wells, on a grid of
// nx x ny x nz blocks.
std::unique_ptr<ReservoirState> MixedState(int32_t nx, int32_t ny, int32_t nz, bool uniform) {
  auto s = MakeState(nx, ny, nz);
  s->KR3P(1) = 1;
  for (int32_t k = 1; k <= nz; ++k) {
    for (int32_t j = 1; j <= ny; ++j) {
      for (int32_t i = 1; i <= nx; ++i) {
        const int32_t f = (7 * i + 3 * j * j + 5 * k) % 11;
        s->P(i, j, k) = 1900.0f + 23.0f * static_cast<float>(f);
        const float sw = uniform ? 0.3f : 0.22f + 0.05f * static_cast<float>((i + 2 * j + k) % 5);
        const float sg = uniform ? 0.1f : 0.03f * static_cast<float>((i * j + k) % 4);
        s->SW(i, j, k) = sw;
        s->SG(i, j, k) = sg;
        s->SO(i, j, k) = 1.0f - sw - sg;
      }
    }
  }
  s->QOBLOCK(1, 1, 1) = 300.0f;
  s->QGBLOCK(1, 1, 1) = 20000.0f;
  s->QWBLOCK(nx, ny, nz) = -500.0f;
  return s;
}

TEST(TwoPointUpstream, EqualsSinglePointWhereTheExtrapolationIsFlat) {
  struct Case {
    const char* name;
    int32_t nx, ny, nz;
    bool uniform;
  } cases[] = {
      // Uniform saturations: the block behind has the upstream block's value.
      {"uniform saturations", 5, 4, 3, true},
      // Two blocks in every direction: every upstream block is at the grid
      // edge, so the block behind it is the block itself.
      {"two blocks each way", 2, 2, 2, false},
      {"one line of two", 2, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto single = MixedState(c.nx, c.ny, c.nz, c.uniform);
    auto two = MixedState(c.nx, c.ny, c.nz, c.uniform);
    std::ostringstream out_single, out_two;
    Listing l_single(out_single), l_two(out_two);
    // Both debug outputs on: the listings must agree as well.
    Assemble(Solver::SinglePoint, *single, l_single, 1, 1);
    Assemble(Solver::TwoPoint, *two, l_two, 1, 1);
    ExpectSameAssembly(*single, *two);
    EXPECT_FALSE(out_two.str().empty());
    EXPECT_EQ(out_single.str(), out_two.str());
  }
}

TEST(TwoPointUpstream, DiffersFromSinglePointBehindAFront) {
  auto single = MixedState(5, 4, 3, false);
  auto two = MixedState(5, 4, 3, false);
  std::ostringstream out;
  Listing listing(out);
  Assemble(Solver::SinglePoint, *single, listing);
  Assemble(Solver::TwoPoint, *two, listing);
  int32_t differing = 0;
  for (int32_t n = 0; n < BlockArray::kSize; ++n) {
    if (single->E.data[n] != two->E.data[n]) ++differing;
    // The face value never exceeds the upstream value: every coefficient is
    // at most the single-point one (all solution-ratio weights are positive
    // here).
    EXPECT_LE(two->AW.data[n], single->AW.data[n]);
    EXPECT_LE(two->AE.data[n], single->AE.data[n]);
    EXPECT_LE(two->AN.data[n], single->AN.data[n]);
    EXPECT_LE(two->AS.data[n], single->AS.data[n]);
    EXPECT_LE(two->AT.data[n], single->AT.data[n]);
    EXPECT_LE(two->AB.data[n], single->AB.data[n]);
  }
  EXPECT_GT(differing, 0);
}

TEST(TwoPointUpstream, InactiveBlockBehindGivesTheUpstreamValue) {
  // Blocks 1 (no pore volume), 2, 3 along x, flow from 2 to 3: the block
  // behind 2 has kr 0, so the extrapolation exceeds kr(2) and kr(2) is used.
  // The inactive block couples to nothing, as in single-point.
  auto s = MakeState(3, 1, 1);
  IdentityRockTable(*s);
  s->PV(1, 1, 1) = 0.0f;
  s->POLD(1, 1, 1) = 1500.0f;
  s->SW(2, 1, 1) = 0.4f;
  s->SO(2, 1, 1) = 0.6f;
  s->SW(3, 1, 1) = 0.2f;
  s->SO(3, 1, 1) = 0.8f;
  s->P(2, 1, 1) = 2100.0f;
  AssembleTwoPoint(*s);
  const float muw2 = LinearLookup(1, s->PWT, s->MUW, s->NWAT(1), 2100.0f);
  const float muw3 = LinearLookup(1, s->PWT, s->MUW, s->NWAT(1), 2000.0f);
  const float scale = (1.03f + 1.03f) * (muw3 + muw2);
  EXPECT_EQ(s->TMWE(2, 1, 1), 5.0f * (4.0f * 0.4f / scale));
  EXPECT_EQ(s->TMWW(3, 1, 1), 5.0f * (4.0f * 0.4f / scale));
  EXPECT_EQ(s->TMWW(2, 1, 1), 0.0f);
  EXPECT_EQ(s->AW(2, 1, 1), 0.0f);
  EXPECT_EQ(s->E(1, 1, 1), -1.0f);
  EXPECT_EQ(s->B(1, 1, 1), -1500.0f);
}

}  // namespace
}  // namespace quarling
