/*
 * Reads porosity and the three directional permeabilities of the blocks, applies the deck's
 * modifications and checks the outcome. ReadRockPropertySection works in two rounds, each opened
 * by a control record: option codes followed by the property data, then modification counts
 * followed by the changes. The layouts supply the texts and number formats, so the same shared
 * readers serve all four properties. The grid dimensions must already be in the state. Values out
 * of range are reported at their block and not corrected here.
 */
#include "input/rock_section.h"

#include "deck/block_input.h"
#include "deck/messages.h"
#include "input/block_modifications.h"

namespace quarling {

namespace {

// Porosity is a fraction, so it needs decimals to be readable: 0.2 in a format without them would
// print as 0. The value for a whole layer shows one decimal more than the uniform value and the
// table. The permeability layouts leave these widths at their defaults.
const BlockPropertyLayout kPhiLayout{
    .name = "PHI",
    .uniform_text = "POROSITY (PHI) IS INITIALLY SET AT",
    .uniform_width = 8,
    .uniform_decimals = 4,
    .axis = BlockAxis::Layer,
    .indexed_text = "POROSITY IN LAYER",
    .indexed_width = 8,
    .indexed_decimals = 5,
    .indexed_blank_lines_before = true,
    .distribution_heading = "**********POROSITY DISTRIBUTION FOLLOWS**********",
    .cell = {CellLayout::Fix, 8, 4},
};

// One decimal only: a permeability of 0.04 prints as 0.0 although the array holds 0.04.
constexpr CellLayout kPermeabilityCell{CellLayout::Fix, 8, 1};

// All three permeabilities are indexed by layer, KX and KY included. The letter in the name is the
// direction of the permeability, not the axis of the input.
const BlockPropertyLayout kKxLayout{
    .name = "KX",
    .uniform_text = "PERMEABILITY (KX) IS INITIALLY SET AT",
    .axis = BlockAxis::Layer,
    .indexed_text = "PERMEABILITY (KX) IN LAYER",
    .distribution_heading = "**********PERMEABILITY (KX) DISTRIBUTION**********",
    .cell = kPermeabilityCell,
};
const BlockPropertyLayout kKyLayout{
    .name = "KY",
    .uniform_text = "PERMEABILITY (KY) IS INITIALLY SET AT",
    .axis = BlockAxis::Layer,
    .indexed_text = "PERMEABILITY (KY) IN LAYER",
    .distribution_heading = "**********PERMEABILITY (KY) DISTRIBUTION**********",
    .cell = kPermeabilityCell,
};
const BlockPropertyLayout kKzLayout{
    .name = "KZ",
    .uniform_text = "PERMEABILITY (KZ) IS INITIALLY SET AT",
    .axis = BlockAxis::Layer,
    .indexed_text = "PERMEABILITY (KZ) IN LAYER",
    .distribution_heading = "**********PERMEABILITY (KZ) DISTRIBUTION**********",
    .cell = kPermeabilityCell,
};

const BlockModificationLayout kPhiMods{"PHI", "**********POROSITY NODE MODIFICATIONS**********",
                                       "   I1  I2  J1  J2  K1  K2  NEW PHI VALUE"};
const BlockModificationLayout kKxMods{
    "KX", "**********PERMEABILITY (KX) NODE MODIFICATIONS**********",
    "   I1  I2  J1  J2  K1  K2  NEW KX VALUE"};
const BlockModificationLayout kKyMods{
    "KY", "**********PERMEABILITY (KY) NODE MODIFICATIONS**********",
    "   I1  I2  J1  J2  K1  K2  NEW KY VALUE"};
const BlockModificationLayout kKzMods{
    "KZ", "**********PERMEABILITY (KZ) NODE MODIFICATIONS**********",
    "   I1  I2  J1  J2  K1  K2  NEW KZ VALUE"};

// Runs over the stored grid and tests each property on its own, so one block can give up to four
// messages.
void ValidateRockProperties(ReservoirState& state, Listing& listing) {
  for (int32_t k = 1; k <= state.NZ; ++k)
    for (int32_t j = 1; j <= state.NY; ++j)
      for (int32_t i = 1; i <= state.NX; ++i) {
        const float phi = state.PHI(i, j, k);
        // Both ends are allowed: 0 and 1 pass, 1.01 does not. A porosity entered in percent, such
        // as 20, is therefore caught here.
        if (phi < 0.0f || phi > 1.0f)
          ReportFatalAtBlock(state, listing, "POROSITY ERROR AT IJK =", i, j, k);
        // Zero is accepted and there is no upper limit; only a negative permeability is an error.
        if (state.KX(i, j, k) < 0.0f)
          ReportFatalAtBlock(state, listing, "GRID BLOCK KX ERROR AT IJK =", i, j, k);
        if (state.KY(i, j, k) < 0.0f)
          ReportFatalAtBlock(state, listing, "GRID BLOCK KY ERROR AT IJK =", i, j, k);
        if (state.KZ(i, j, k) < 0.0f)
          ReportFatalAtBlock(state, listing, "GRID BLOCK KZ ERROR AT IJK =", i, j, k);
      }
}

}  // namespace

// When the guard returns early, none of this section's records have been taken from the deck.
void ReadRockPropertySection(DeckReader& deck, Listing& listing, ReservoirState& state) {
  // Only reached with valid dimensions; the guard keeps every block loop
  // inside the arrays should it ever be called otherwise.
  if (!GridDimensionsInRange(state)) return;

  int32_t phi_option = 0, kx_option = 0, ky_option = 0, kz_option = 0;
  {
    DeckRecordName what(deck, "POROSITY AND PERMEABILITY OPTION CODES: PHI KX KY KZ");
    deck.SkipCommentCard();
    deck.ReadRecord(phi_option, kx_option, ky_option, kz_option);
  }
  // The calls follow the order of the option codes, which is also the order of the data in the
  // deck.
  ReadBlockProperty(deck, listing, state, phi_option, state.PHI, kPhiLayout);
  ReadBlockProperty(deck, listing, state, kx_option, state.KX, kKxLayout);
  ReadBlockProperty(deck, listing, state, ky_option, state.KY, kKyLayout);
  ReadBlockProperty(deck, listing, state, kz_option, state.KZ, kKzLayout);

  int32_t nmod_phi = 0, nmod_kx = 0, nmod_ky = 0, nmod_kz = 0, print_mods = 0;
  {
    DeckRecordName what(deck, "POROSITY AND PERMEABILITY MODIFICATION COUNTS: PHI KX KY KZ PRINT");
    deck.SkipCommentCard();
    deck.ReadRecord(nmod_phi, nmod_kx, nmod_ky, nmod_kz, print_mods);
  }
  // Each property passes both its modification texts and its input layout. A count must stay
  // paired with its own array, or the changes would land in another property.
  ModifyBlockArray(deck, listing, state, nmod_phi, print_mods, state.PHI, kPhiMods, kPhiLayout);
  ModifyBlockArray(deck, listing, state, nmod_kx, print_mods, state.KX, kKxMods, kKxLayout);
  ModifyBlockArray(deck, listing, state, nmod_ky, print_mods, state.KY, kKyMods, kKyLayout);
  ModifyBlockArray(deck, listing, state, nmod_kz, print_mods, state.KZ, kKzMods, kKzLayout);

  // Comes last so that the final values are judged: a porosity of 1.2 that a modification replaces
  // with 0.2 gives no error.
  ValidateRockProperties(state, listing);
}

}  // namespace quarling
