/*
 * Turns the reservoir state into the figures of a well and field summary, and gives each well slot
 * a name. Layer rates are converted first and then summed over a well's completed layers together
 * with its cumulatives; the ratio helpers take plain rates. The calculations only read the state,
 * while SummaryWellNames remembers the names it has handed out, so the order of Name() calls
 * decides which of two equally named wells keeps the deck name.
 */
#include "report/eclipse_quantities.h"

#include <cstdio>
#include <cstring>

#include "driver/balances.h"
#include "wells/well_layers.h"

namespace quarling {

// Rates are stored by well number, not by slot, so the slot is translated first and an invalid
// number never reaches the arrays.
LayerRates WellLayerRates(const ReservoirState& s, int32_t slot, int32_t k) {
  LayerRates r;
  const int32_t n = s.WELLNUM(slot);
  if (!ValidWellKey(n)) return r;
  r.oil = s.QOLAYER(n, k) * BarrelsPerCubicFoot;
  r.water = s.QWLAYER(n, k) * BarrelsPerCubicFoot;
  r.gas = s.QGLAYER(n, k) * 0.001f;
  return r;
}

bool SumWellLayers(const ReservoirState& s, int32_t slot, WellTotals& t) {
  // Reset before the checks, so a false return never leaves an earlier well's totals in t.
  t = WellTotals{};
  if (slot < 1 || slot > s.NWELLMAX || slot > MaxWells) return false;
  WellLayers layers;
  if (s.WELLNUM(slot) == 0 || !ValidWellKey(s.WELLNUM(slot)) ||
      !CompletedLayers(s, slot, layers)) {
    return false;
  }
  for (int32_t k = layers.top; k <= layers.bottom; ++k) {
    const LayerRates r = WellLayerRates(s, slot, k);
    t.oil += r.oil;
    t.gas += r.gas;
    t.water += r.water;
    // Cumulatives are indexed by slot, unlike the rates above.
    t.cum_oil += s.LayerCumOil(slot, k);
    t.cum_gas += s.LayerCumGas(slot, k);
    t.cum_water += s.LayerCumWater(slot, k);
  }
  const float bhp = s.BHFPCALC(slot, layers.top);
  t.bhp = bhp > 0.0f ? bhp : 0.0f;
  return true;
}

float WaterCut(float oil, float water) {
  // A negative rate gives 0 rather than a fraction outside 0 to 1; oil 300 with water 100 gives
  // 0.25.
  if (oil < 0.0f || water < 0.0f) return 0.0f;
  const float liquid = oil + water;
  return liquid > 0.0f ? water / liquid : 0.0f;
}

float GasOilRatio(float oil, float gas) { return oil > 0.0f ? gas / oil : 0.0f; }

float PoreVolumeAveragePressure(const ReservoirState& s) {
  if (s.NX < 1 || s.NX > MaxNX || s.NY < 1 || s.NY > MaxNY || s.NZ < 1 || s.NZ > MaxNZ) return 0.0f;
  float sum = 0.0f, volume = 0.0f;
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i) {
        const float pv = s.PV(i, j, k);
        sum += s.P(i, j, k) * pv;
        volume += pv;
      }
  // Weighted by pore volume: 1000 in a block of volume 1 and 2000 in one of volume 3 average 1750.
  return volume != 0.0f ? sum / volume : 0.0f;
}

std::string_view DeckWellName(const ReservoirState& s, int32_t slot) {
  const auto& name = s.WELLNAME[slot - 1];
  // The length is bounded because a full-width name may have no terminator. The view points into
  // the state, and slot must already be valid.
  size_t n = strnlen(name.text, WellNameLength);
  while (n > 0 && name.text[n - 1] == ' ') --n;
  return std::string_view(name.text, n);
}

SummaryWellNames::SummaryWellNames() {
  for (auto& name : names_) name[0] = '\0';
}

std::string_view SummaryWellNames::Given(int32_t slot) const {
  if (slot < 1 || slot > MaxWells) return {};
  return std::string_view(names_[slot - 1]);
}

bool SummaryWellNames::Taken(std::string_view name) const {
  for (const auto& given : names_) {
    if (name == std::string_view(given)) return true;
  }
  return false;
}

std::string_view SummaryWellNames::Name(const ReservoirState& s, int32_t slot) {
  if (slot < 1 || slot > MaxWells) return {};
  char* name = names_[slot - 1];
  // Once given, a name stays, even if the deck name changes later.
  if (name[0] != '\0') return name;
  std::string_view deck = DeckWellName(s, slot);
  while (!deck.empty() && deck.front() == ' ') deck.remove_prefix(1);
  if (!deck.empty() && !Taken(deck)) {
    std::memcpy(name, deck.data(), deck.size());
    name[deck.size()] = '\0';
    return name;
  }
  char candidate[32];
  std::snprintf(candidate, sizeof candidate, "W%d", static_cast<int>(slot));
  // If another slot already holds W3, slot 3 becomes W3_2, then W3_3, until one is free.
  for (int32_t n = 2; Taken(candidate); ++n) {
    std::snprintf(candidate, sizeof candidate, "W%d_%d", static_cast<int>(slot),
                  static_cast<int>(n));
  }
  const size_t length = std::strlen(candidate);
  if (length > static_cast<size_t>(kLength)) return {};  // cannot happen within the capacities
  std::memcpy(name, candidate, length + 1);
  return name;
}

}  // namespace quarling
