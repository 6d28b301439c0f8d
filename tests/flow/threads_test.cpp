// The flow routines on worker threads and through the blocks' records of
// repeated table reads: the saturation update, stage weighting with bubble
// points, property update, gas disappearance, bubble points and
// re-dissolution give, bit for bit, the blocks and sums of the single loops
// without records, whatever the thread count, and a record never outlives
// the tables or region it was read from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <string>
#include <functional>

#include "flow/bubble_point.h"
#include "flow/properties.h"
#include "flow/saturations.h"
#include "state/parallel.h"
#include "state/state.h"
#include "two_entry_fluid.h"

namespace quarling {
namespace {

// A full grid of the build's capacity with two PVT regions and a spread of
// pressures, bubble points (above and below P), saturations, flows and well
// rates, some blocks without pore volume.
std::unique_ptr<ReservoirState> MixedState() {
  // The seed below is a constant, so each call builds the same state bit for bit. The tests rely
  // on this: they call the function again for a reference, for an untouched copy and to set a used
  // state back to its start.
  auto s = NewReservoirState();
  s->NX = MaxNX;
  s->NY = MaxNY;
  s->NZ = MaxNZ;
  testing::SetTwoEntryFluid(*s);
  testing::SetTwoEntryPvt(*s, 2, {.bo = {1.1f, 1.4f}, .rso = {10.0f, 700.0f}, .muo = {2.0f, 0.9f},
                                  .bw = {1.02f, 0.99f}, .rsw = {0.0f, 5.0f}, .muw = {0.5f, 0.4f},
                                  .bg = {0.02f, 0.0008f}, .mug = {0.01f, 0.03f}});
  // These slopes follow from the region 2 columns over a span of 5000 psi: BO gives (1.4 - 1.1) /
  // 5000 = 6.0E-5 and RSO 690 / 5000 = 0.138, rounded to 0.14.
  testing::SetColumn(s->DBODP, 2, {0.0f, 6.0e-5f});
  testing::SetColumn(s->DRSODP, 2, {0.0f, 0.14f});
  testing::SetColumn(s->DBGDP, 2, {0.0f, -3.8e-6f});
  testing::SetColumn(s->PRT, 2, {0.0f, 5000.0f});
  testing::SetColumn(s->CR, 2, {3.0e-6f, 6.0e-6f});
  s->BSLOPE(1) = -2.0e-5f;
  s->RSLOPE(1) = 0.0f;
  s->BSLOPE(2) = -1.0e-5f;
  // Region 1 has RSLOPE 0 and region 2 not, so both ways of finding the bubble point of
  // undersaturated oil can occur in one grid.
  s->RSLOPE(2) = 0.01f;
  uint32_t seed = 12345u;
  auto next = [&]() {  // 0 <= value < 1
    // The unsigned product and sum wrap modulo 2^32, which is well defined, so the sequence is the
    // same on each platform.
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly; the largest value is 16777215 / 16777216, still below
    // 1.
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  // The blocks share one sequence of draws, and some draws are made only when an earlier one
  // allows it. Adding, removing or reordering a draw therefore changes the blocks that follow.
  for (int32_t k = 1; k <= s->NZ; ++k) {
    for (int32_t j = 1; j <= s->NY; ++j) {
      for (int32_t i = 1; i <= s->NX; ++i) {
        // The cast truncates: a draw of 0.49 gives 0 and region 1, a draw of 0.5 gives 1 and
        // region 2.
        s->IPVT(i, j, k) = 1 + static_cast<int32_t>(next() * 2.0f);
        s->PV(i, j, k) = next() < 0.05f ? 0.0f : 800.0f + 400.0f * next();
        const float p = 1500.0f + 1500.0f * next();
        s->POLD(i, j, k) = p;
        s->P(i, j, k) = p + 40.0f * (next() - 0.5f);
        // PBOT lies from 120 psi below p to 80 above, while P stays within 20 psi of p, so
        // saturated and undersaturated blocks both occur.
        s->PBOT(i, j, k) = p + 200.0f * (next() - 0.6f);
        const float sw = 0.2f + 0.2f * next();
        const float sg = next() < 0.5f ? 0.0f : 0.15f * next();
        s->SW(i, j, k) = s->SWOLD(i, j, k) = sw;
        s->SG(i, j, k) = s->SGOLD(i, j, k) = sg;
        // With SW below 0.4 and SG below 0.15, SO stays above 0.45: each block holds oil, and the
        // three saturations add up to 1.
        s->SO(i, j, k) = s->SOOLD(i, j, k) = 1.0f - (sw + sg);
        s->BOBLOCK(i, j, k) = 1.2f;
        s->BWBLOCK(i, j, k) = 1.0f;
        s->BGBLOCK(i, j, k) = 0.003f;
        s->TMOW(i, j, k) = s->TMOE(i, j, k) = 0.1f * next();
        s->TMOS(i, j, k) = s->TMON(i, j, k) = 0.1f * next();
        s->TMOT(i, j, k) = s->TMOB(i, j, k) = 0.01f * next();
        s->TMWW(i, j, k) = s->TMWE(i, j, k) = 0.05f * next();
        s->TMWS(i, j, k) = s->TMWN(i, j, k) = 0.05f * next();
        s->TMWT(i, j, k) = s->TMWB(i, j, k) = 0.005f * next();
        s->GRAVO(i, j, k) = 0.1f * (next() - 0.5f);
        s->GRAVW(i, j, k) = 0.1f * (next() - 0.5f);
        // One draw selects about a tenth of the blocks and a second sets the rate. Positive oil
        // rates produce, negative water rates inject.
        if (next() < 0.1f) s->QOBLOCK(i, j, k) = 5.0f * next();
        if (next() < 0.1f) s->QWBLOCK(i, j, k) = -5.0f * next();
      }
    }
  }
  return s;
}

// What the routines return, in the order they run.
struct Results {
  float pore_volume;
  VolumeSums properties, redissolved;
  float next_pore_volume;
  VolumeSums next_properties;
};

// Runs one step, its acceptance and the start of a second step on s in place. Without work the
// routines get a null pointer and take their single loops without records; with it they use the
// work state held in s itself.
Results RunFlowRoutines(ReservoirState& s, bool with_work) {
  FlowWorkState* work = with_work ? &s.FlowWork : nullptr;
  Results r;
  s.REPRS = 0;
  r.pore_volume = UpdateSaturations({s, s, s, s, s, 0.5f}, s, nullptr, work);
  WeightStage(s, s, 0.6f, s, work);
  r.properties = UpdateProperties(s, s, s, s, nullptr, work);
  ApplyGasDisappearance(s, s);
  UpdateAllBubblePoints(s, s, s, work);
  // The flash at acceptance belongs to REPRS 2; the updates before and after it run with REPRS 0.
  s.REPRS = 2;
  r.redissolved = RedissolveAllBlocks(s, s, s, s, work);
  // The next step: the new level becomes the old one (but for a few blocks,
  // as after a restart), most pressures move.
  s.POLD = s.P;
  // A third of the pressures stay, so the second step meets records at an unchanged pressure as
  // well as at a moved one. Element 0 keeps P but has POLD lowered by 300, element 1 only gains 25
  // in P, and element 5 has both changes.
  for (int32_t e = 0; e < BlockArray::kSize; ++e) {
    if (e % 3 != 0) s.P.data[e] = s.P.data[e] + 25.0f;
    if (e % 5 == 0) s.POLD.data[e] = s.POLD.data[e] - 300.0f;
  }
  s.REPRS = 0;
  r.next_pore_volume = UpdateSaturations({s, s, s, s, s, 0.5f}, s, nullptr, work);
  r.next_properties = UpdateProperties(s, s, s, s, nullptr, work);
  return r;
}

// Comparing with == would take 0.0 and -0.0 as equal and a NaN as different from itself; the bytes
// settle both cases.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A field added to VolumeSums needs a term here, or the tests pass over it.
bool SameSums(const VolumeSums& a, const VolumeSums& b) {
  return SameBits(a.oil, b.oil) && SameBits(a.water, b.water) &&
         SameBits(a.free_gas, b.free_gas) && SameBits(a.solution_gas, b.solution_gas);
}

class FlowThreads : public ::testing::Test {
 protected:
  // The thread count outlasts a test, so it goes back to 1 here, also when an ASSERT has ended the
  // test early.
  void TearDown() override { SetWorkerThreads(1); }
};

TEST_F(FlowThreads, EveryThreadCountGivesTheNumbersOfTheSingleLoop) {
  // The reference: one thread, the single loops of the routines.
  auto reference = MixedState();
  const Results expected = RunFlowRoutines(*reference, false);
  // The routines changed the blocks: the comparison below is not of
  // untouched arrays.
  auto initial = MixedState();
  ASSERT_NE(std::memcmp(&initial->SO, &reference->SO, sizeof(BlockArray)), 0);
  ASSERT_NE(std::memcmp(&initial->PBOT, &reference->PBOT, sizeof(BlockArray)), 0);
  ASSERT_NE(std::memcmp(&initial->VOID, &reference->VOID, sizeof(BlockArray)), 0);
  // One thread with the work state differs from the reference in the work state alone, so a
  // failure there does not come from sharing blocks among threads.
  for (int32_t threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    SetWorkerThreads(threads);
    auto s = MixedState();
    const Results got = RunFlowRoutines(*s, true);
    EXPECT_TRUE(SameBits(got.pore_volume, expected.pore_volume));
    EXPECT_TRUE(SameSums(got.properties, expected.properties));
    EXPECT_TRUE(SameSums(got.redissolved, expected.redissolved));
    EXPECT_TRUE(SameBits(got.next_pore_volume, expected.next_pore_volume));
    EXPECT_TRUE(SameSums(got.next_properties, expected.next_properties));
    const struct {
      const char* name;
      const BlockArray ReservoirState::* array;
    } arrays[] = {
        {"SO", &ReservoirState::SO},           {"SW", &ReservoirState::SW},
        {"SG", &ReservoirState::SG},           {"PBOT", &ReservoirState::PBOT},
        {"PV", &ReservoirState::PV},           {"BOBLOCK", &ReservoirState::BOBLOCK},
        {"BWBLOCK", &ReservoirState::BWBLOCK}, {"BGBLOCK", &ReservoirState::BGBLOCK},
        {"CT", &ReservoirState::CT},           {"VOID", &ReservoirState::VOID},
    };
    for (const auto& a : arrays) {
      EXPECT_EQ(std::memcmp(&((*s).*a.array), &((*reference).*a.array), sizeof(BlockArray)), 0)
          << a.name;
    }
  }
}

bool SameArrays(const BlockArray& a, const BlockArray& b) {
  return std::memcmp(&a, &b, sizeof(BlockArray)) == 0;
}

// Each case fills the records, puts the blocks back, changes the tables or regions and compares
// with a state that never had records. A stale record shows up as a differing bit.
TEST_F(FlowThreads, ARecordIsReadAgainWhenTheTablesOrTheRegionChange) {
  struct Case {
    std::string label;
    std::function<void(ReservoirState&)> change;
  };
  std::vector<Case> cases = {
      {"water and gas tables", [](ReservoirState& s) {
         testing::SetColumn(s.BW, 1, {1.05f, 0.97f});
         testing::SetColumn(s.BG, 1, {0.011f, 0.0012f});
         testing::SetColumn(s.BW, 2, {1.07f, 0.95f});
         testing::SetColumn(s.BG, 2, {0.021f, 0.0009f});
       }},
      {"rock compressibility", [](ReservoirState& s) {
         testing::SetColumn(s.CR, 1, {2.0e-5f, 2.0e-5f});
         testing::SetColumn(s.CR, 2, {4.0e-6f, 7.0e-6f});
       }},
      {"oil table", [](ReservoirState& s) {
         testing::SetColumn(s.RSO, 1, {0.0f, 450.0f});
         testing::SetColumn(s.RSO, 2, {15.0f, 650.0f});
       }},
      {"undersaturated slopes", [](ReservoirState& s) {
         // Only region 2 changes here, so blocks of region 1 keep valid records beside blocks
         // whose records no longer hold.
         s.BSLOPE(2) = -3.0e-5f;
         s.RSLOPE(2) = 0.05f;
       }},
      {"regions", [](ReservoirState& s) {
         // 3 - r swaps regions 1 and 2. The tables themselves stay as they were, so a record must
         // also depend on the region of its block.
         for (int32_t& r : s.IPVT.data) r = 3 - r;
       }},
  };
  // Each column the flow routines read, changed alone in region 2.
  const struct {
    const char* name;
    RegionTable TableState::* column;
  } columns[] = {{"POT", &TableState::POT},     {"BO", &TableState::BO},
                 {"RSO", &TableState::RSO},     {"PWT", &TableState::PWT},
                 {"BW", &TableState::BW},       {"RSW", &TableState::RSW},
                 {"PGT", &TableState::PGT},     {"BG", &TableState::BG},
                 {"PRT", &TableState::PRT},     {"CR", &TableState::CR},
                 {"DBODP", &TableState::DBODP}, {"DRSODP", &TableState::DRSODP},
                 {"DBWDP", &TableState::DBWDP}, {"DRSWDP", &TableState::DRSWDP},
                 {"DBGDP", &TableState::DBGDP}};
  for (const auto& c : columns) {
    // The member pointer is captured by value because the lambda is called after this loop has
    // ended.
    cases.push_back({c.name, [column = c.column](ReservoirState& s) {
                       RegionTable& t = s.*column;
                       // Scales the second entry of region 2 by a quarter, for example BO from 1.4
                       // to 1.75.
                       t(2, 2) = 1.25f * t(2, 2);
                     }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Records filled from the first tables, then the same pressures,
    // saturations and bubble points read with the changed ones.
    auto with_records = MixedState();
    auto plain = MixedState();
    // This points into *with_records. The assignment further down replaces the contents of that
    // object, not the object, so the pointer stays valid.
    FlowWorkState* work = &with_records->FlowWork;
    UpdateSaturations({*with_records, *with_records, *with_records, *with_records, *with_records,
                       0.5f},
                      *with_records, nullptr, work);
    UpdateProperties(*with_records, *with_records, *with_records, *with_records, nullptr, work);
    UpdateAllBubblePoints(*with_records, *with_records, *with_records, work);
    // The state as before those calls, the records kept.
    const auto records = std::make_unique<FluidRecordState>(work->Records);
    *with_records = *MixedState();
    // The assignment above also overwrote FlowWork with that of a new state. Without this copy
    // back the records would be lost and the case would test nothing.
    work->Records = *records;
    c.change(*with_records);
    c.change(*plain);
    // The pressures equal those the records were filled at, so a check of the pressure alone would
    // accept the old values here.
    const float pv = UpdateSaturations(
        {*with_records, *with_records, *with_records, *with_records, *with_records, 0.5f},
        *with_records, nullptr, work);
    const float pv_plain = UpdateSaturations({*plain, *plain, *plain, *plain, *plain, 0.5f}, *plain,
                                             nullptr);
    EXPECT_TRUE(SameBits(pv, pv_plain));
    const VolumeSums sums =
        UpdateProperties(*with_records, *with_records, *with_records, *with_records, nullptr, work);
    // The call on plain inside the expectation is also its property update, which the comparisons
    // of PV and CT below need.
    EXPECT_TRUE(SameSums(sums, UpdateProperties(*plain, *plain, *plain, *plain, nullptr)));
    UpdateAllBubblePoints(*with_records, *with_records, *with_records, work);
    UpdateAllBubblePoints(*plain, *plain, *plain);
    EXPECT_TRUE(SameArrays(with_records->SO, plain->SO));
    EXPECT_TRUE(SameArrays(with_records->PV, plain->PV));
    EXPECT_TRUE(SameArrays(with_records->CT, plain->CT));
    EXPECT_TRUE(SameArrays(with_records->PBOT, plain->PBOT));
  }
}

}  // namespace
}  // namespace quarling
