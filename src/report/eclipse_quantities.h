#pragma once
// Quantities the result files share beyond what the listing prints: each
// well's rates, cumulatives and flowing pressure summed over its completed
// layers (the well report's figures), a unique summary name for each well,
// water cuts and gas/oil ratios, and the average pressure of the initial state.
#include <cstdint>
#include <string_view>

#include "state/state.h"

namespace quarling {

// The well report's layer rates of slot `slot`, layer k: oil and water in
// STB/D, gas in MCF/D, production positive. The rates are kept under the
// slot's well number, the cumulatives, pressures and PI under the slot.
struct LayerRates {
  float oil = 0.0f, gas = 0.0f, water = 0.0f;
};
LayerRates WellLayerRates(const ReservoirState& s, int32_t slot, int32_t k);

// One well summed over its completed layers.
struct WellTotals {
  float oil = 0.0f, gas = 0.0f, water = 0.0f;  // STB/D, MCF/D, STB/D, production positive
  float cum_oil = 0.0f, cum_gas = 0.0f, cum_water = 0.0f;  // MSTB, MMCF, MSTB
  // The calculated flowing pressure of the top completed layer (psia); 0
  // where the well report has none (-1 not calculated, 0 cannot be).
  float bhp = 0.0f;
};
// False, with zero totals, when slot `slot` holds no active well with
// completed layers.
bool SumWellLayers(const ReservoirState& s, int32_t slot, WellTotals& t);

// The producing water cut qw / (qo + qw) and gas/oil ratio qg / qo (in the
// unit of qg per unit of qo), both 0 where the well or field does not produce
// that liquid.
float WaterCut(float oil, float water);
float GasOilRatio(float oil, float gas);

// The pore-volume weighted average pressure of the current state (psia), summed
// K outermost, then J, then I, as the field balances sum it; 0 without pore
// volume. At step 0 this is the initial average pressure, which the balances
// compute only from step 1 on.
float PoreVolumeAveragePressure(const ReservoirState& s);

// The stored well name of a slot within its five characters, without
// trailing blanks.
std::string_view DeckWellName(const ReservoirState& s, int32_t slot);

// Unique, stable summary names: a well keeps the name given when it was first
// seen. The name is the deck's well name (without leading blanks); a blank name, or a name an earlier
// well already has, becomes "W" and the well's number (the number of its
// location card), with "_2", "_3", ... added should that too be taken.
class SummaryWellNames {
 public:
  static constexpr int32_t kLength = 8;  // the summary files' name width

  SummaryWellNames();
  // The name of the well in slot `slot`, given now when it has none yet.
  std::string_view Name(const ReservoirState& s, int32_t slot);
  // The name already given to slot `slot` (empty when it has none).
  std::string_view Given(int32_t slot) const;

 private:
  bool Taken(std::string_view name) const;

  char names_[MaxWells][kLength + 1];
};

}  // namespace quarling
