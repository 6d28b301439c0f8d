/*
 * Reads the grid geometry from the deck into the state block by block, prints it and checks it.
 * ReadGridSection takes the dimensions first, because the later loops and record lengths rest on
 * them, then the block sizes, then the changes to those sizes, and last the depths, which are
 * built from the finished DZ. Two sets of dimensions live side by side in the state: the deck's
 * own decide how much is read, the limited ones how much is stored. Negative sizes are reported
 * without ending the input, and CheckGridDimensions judges the dimensions in a separate call.
 */
#include "input/grid_section.h"

#include <algorithm>

#include "deck/block_input.h"
#include "deck/messages.h"
#include "input/block_modifications.h"

namespace quarling {

namespace {

// Shared by the four size tables and the depth table. Without decimals, a thickness of 12.4 shows
// as 12 in the listing while the array keeps 12.4.
constexpr CellLayout kSizeCell{CellLayout::Fix, 8, 0};

// DX is indexed by column, DY by row and both thicknesses by layer, each along the direction in
// which the size is measured. Only DX and DY set layer_one_only.
const BlockPropertyLayout kDxLayout{
    .name = "DX",
    .uniform_text = "GRID BLOCK LENGTH (DX) IS INITIALLY SET AT",
    .axis = BlockAxis::Column,
    .indexed_text = "GRID SIZE (DX) IN COLUMN",
    .distribution_heading = "********GRID BLOCK LENGTH (DX) DISTRIBUTION********",
    .cell = kSizeCell,
    .layer_one_only = true,
};
const BlockPropertyLayout kDyLayout{
    .name = "DY",
    .uniform_text = "GRID BLOCK WIDTH  (DY) IS INITIALLY SET AT",
    .axis = BlockAxis::Row,
    .indexed_text = "GRID SIZE (DY) IN ROW   ",
    .distribution_heading = "********GRID BLOCK WIDTH  (DY) DISTRIBUTION********",
    .cell = kSizeCell,
    .layer_one_only = true,
};
const BlockPropertyLayout kDzLayout{
    .name = "DZ",
    .uniform_text = "GRID BLOCK GROSS THICKNESS (DZ) IS INITIALLY SET AT",
    .axis = BlockAxis::Layer,
    .indexed_text = "GRID SIZE (DZ) IN LAYER ",
    .distribution_heading = "********GRID BLOCK GROSS THICKNESS (DZ) DISTRIBUTION********",
    .cell = kSizeCell,
};
const BlockPropertyLayout kDznetLayout{
    .name = "DZNET",
    .uniform_text = "GRID BLOCK NET THICKNESS (DZNET) IS INITIALLY SET AT",
    .axis = BlockAxis::Layer,
    .indexed_text = "GRID SIZE (DZNET) IN LAYER ",
    .distribution_heading = "********GRID BLOCK NET THICKNESS (DZNET) DISTRIBUTION********",
    .cell = kSizeCell,
};

// The column heading gives the form of a modification: a block range in each of the three
// directions, then the one value for that range.
const BlockModificationLayout kDxMods{
    "DX", "********GRID BLOCK LENGTH (DX) NODE MODIFICATIONS**********",
    "   I1  I2  J1  J2  K1  K2  NEW DX VALUE"};
const BlockModificationLayout kDyMods{
    "DY", "********GRID BLOCK WIDTH  (DY) NODE MODIFICATIONS**********",
    "   I1  I2  J1  J2  K1  K2  NEW DY VALUE"};
const BlockModificationLayout kDzMods{
    "DZ", "********GRID BLOCK GROSS THICKNESS (DZ) NODE MODIFICATIONS**********",
    "   I1  I2  J1  J2  K1  K2  NEW DZ VALUE"};
const BlockModificationLayout kDznetMods{
    "DZNET", "********GRID BLOCK NET THICKNESS (DZNET) NODE MODIFICATIONS********",
    "   I1  I2  J1  J2  K1  K2  NEW DZNET VALUE"};

// Judges the sizes as they stand after the modifications, over the stored grid and not the deck's.
// The four tests are independent, so one block can give up to four messages, and the scan goes on
// after an error.
void ValidateSizes(ReservoirState& state, Listing& listing) {
  for (int32_t k = 1; k <= state.NZ; ++k)
    for (int32_t j = 1; j <= state.NY; ++j)
      for (int32_t i = 1; i <= state.NX; ++i) {
        // Zero sizes pass: a block with DZNET = 0 simply holds no pore volume.
        if (state.DX(i, j, k) < 0.0f)
          ReportFatalAtBlock(state, listing, "GRID BLOCK DX ERROR AT IJK =", i, j, k);
        if (state.DY(i, j, k) < 0.0f)
          ReportFatalAtBlock(state, listing, "GRID BLOCK DY ERROR AT IJK =", i, j, k);
        if (state.DZ(i, j, k) < 0.0f)
          ReportFatalAtBlock(state, listing, "GRID BLOCK DZ ERROR AT IJK =", i, j, k);
        if (state.DZNET(i, j, k) < 0.0f)
          ReportFatalAtBlock(state, listing, "GRID BLOCK DZNET ERROR AT IJK =", i, j, k);
      }
}

// Depth data by DEPTHOPTION; the block tops go into DEPTH, which is turned
// into block-centre depths at the end.
void ReadDepths(DeckReader& deck, Listing& listing, ReservoirState& state) {
  const int32_t nx = state.NX, ny = state.NY, nz = state.NZ;
  int32_t depth_option = 0;
  {
    // The inner scope ends the life of this record name before the name for the depth records is
    // set up.
    DeckRecordName what(deck, "DEPTHOPTION");
    deck.SkipCommentCard();
    deck.ReadRecord(depth_option);
  }
  DeckRecordName what(deck, "DEPTHS OF GRID BLOCK TOPS (DEPTHOPTION %)", depth_option);

  if (depth_option <= 1) {
    // Top of layer 1 per column and row; lower tops follow from the gross
    // thicknesses of the layers above.
    // top1 and above use layer 1 of the state's work arrays.
    BlockArray& top1 = state.Work1;
    BlockArray& above = state.Work2;
    // Zero or less reads one depth and gives layer 1 a flat top; 1 reads a depth for each column
    // and row.
    if (depth_option <= 0) {
      float d = 0.0f;
      deck.ReadRecord(d);
      for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i) top1(i, j, 1) = d;
    } else {
      // The row buffer counts from 0 and the block arrays from 1, hence row[i - 1]. Only the first
      // nx values are kept, even if the deck's row is longer.
      ReadLayerRows<float>(deck, state, 1, [&](int32_t j, const float* row) {
        for (int32_t i = 1; i <= nx; ++i) top1(i, j, 1) = row[i - 1];
      });
    }
    // The work array is shared and may hold old values, so the running thickness must be cleared
    // first.
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) above(i, j, 1) = 0.0f;
    // Layers must be taken in ascending order, since above(i, j, 1) gathers the thickness passed
    // so far. With a top of 5000 and DZ of 10, 20 and 30, layer 2 gets 5000 + 0 + 10 = 5010 and
    // layer 3 gets 5000 + 10 + 20 = 5030.
    for (int32_t k = 1; k <= nz; ++k)
      for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i) {
          if (k == 1) {
            state.DEPTH(i, j, k) = top1(i, j, 1);
          } else {
            const float dz_above = state.DZ(i, j, k - 1);
            // The sum is formed in two steps in float; grouping the terms differently can change
            // the last digits of the depths.
            float top = top1(i, j, 1) + above(i, j, 1);
            top = top + dz_above;
            state.DEPTH(i, j, k) = top;
            above(i, j, 1) = above(i, j, 1) + dz_above;
          }
        }
  } else if (depth_option == 3) {
    // In this branch and the next the deck places each layer itself; DZ enters only through the
    // half thickness added at the end.
    const int32_t layers = DeckGridOf(state).nz;
    // The 64-bit counter can still step past the limit when the deck's layer count is the largest
    // 32-bit value.
    for (int64_t k = 1; k <= layers; ++k)
      ReadLayerRows<float>(deck, state, k, [&](int32_t j, const float* row) {
        const int32_t kk = static_cast<int32_t>(k);  // a kept row lies in layer 1..NZ
        for (int32_t i = 1; i <= nx; ++i) state.DEPTH(i, j, kk) = row[i - 1];
      });
  } else {
    // 2, and every value from 4 up: one top depth per layer.
    float layer_top[MaxNZ] = {};
    // The buffer has MaxNZ entries, so the deck's layer count is passed together with nz, the
    // number of depths that fit the stored grid.
    deck.ReadRecordArray(layer_top, DeckGridOf(state).nz, nz);
    for (int32_t k = 1; k <= nz; ++k)
      for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i) state.DEPTH(i, j, k) = layer_top[k - 1];
  }

  // Must come before the shift to block centres, or the table would no longer show the tops its
  // heading promises.
  PrintDistributionHeading(listing, "********** DEPTHS TO GRID BLOCK TOPS **********");
  PrintBlockArray(listing, state, state.DEPTH, kSizeCell);

  // From here on DEPTH is the depth of the block centre.
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) {
        // Uses the gross thickness, not DZNET: a top of 5010 with DZ = 20 gives a centre at 5020.
        // The shift is made in place, so it may run only once per set of tops.
        const float half = 0.5f * state.DZ(i, j, k);
        state.DEPTH(i, j, k) = state.DEPTH(i, j, k) + half;
      }
}

}  // namespace

// Records are taken strictly in deck order; moving or skipping one read would make every later one
// start at the wrong place.
void ReadGridSection(DeckReader& deck, Listing& listing, ReservoirState& state) {
  {
    DeckRecordName what(deck, "GRID DIMENSIONS: NX NY NZ");
    deck.SkipCommentCard();
    listing.nl().nl().at(45).text("***** INITIALIZATION DATA *****").nl().nl().end();
    deck.ReadRecord(state.DeckNX, state.DeckNY, state.DeckNZ);
  }
  // The driver reports a dimension outside 1..capacity (CheckGridDimensions)
  // once this section has returned. Until then, and in the later sections,
  // the grid is the deck's limited to the capacity: every block loop stays
  // inside the arrays, while records are read to the deck's lengths, so that
  // the rest of the deck is read in step and its own errors are reported.
  state.NX = std::clamp(state.DeckNX, int32_t{1}, MaxNX);
  // A deck value of 0 is stored as 1 and one beyond MaxNY as MaxNY, while DeckNY keeps the number
  // as read for the later check.
  state.NY = std::clamp(state.DeckNY, int32_t{1}, MaxNY);
  state.NZ = std::clamp(state.DeckNZ, int32_t{1}, MaxNZ);

  int32_t dx_option = 0, dy_option = 0, dz_option = 0, dznet_option = 0;
  {
    DeckRecordName what(deck, "GRID SIZE OPTION CODES: DX DY DZ DZNET");
    deck.SkipCommentCard();
    deck.ReadRecord(dx_option, dy_option, dz_option, dznet_option);
  }
  ReadBlockProperty(deck, listing, state, dx_option, state.DX, kDxLayout);
  ReadBlockProperty(deck, listing, state, dy_option, state.DY, kDyLayout);
  ReadBlockProperty(deck, listing, state, dz_option, state.DZ, kDzLayout);
  ReadBlockProperty(deck, listing, state, dznet_option, state.DZNET, kDznetLayout);

  int32_t nmod_dx = 0, nmod_dy = 0, nmod_dz = 0, nmod_dznet = 0, print_mods = 0;
  {
    DeckRecordName what(deck, "GRID SIZE MODIFICATION COUNTS: DX DY DZ DZNET PRINT");
    deck.SkipCommentCard();
    deck.ReadRecord(nmod_dx, nmod_dy, nmod_dz, nmod_dznet, print_mods);
  }
  // Has to follow the ReadBlockProperty calls, which fill the arrays being changed. The single
  // print_mods value serves all four properties.
  ModifyBlockArray(deck, listing, state, nmod_dx, print_mods, state.DX, kDxMods, kDxLayout);
  ModifyBlockArray(deck, listing, state, nmod_dy, print_mods, state.DY, kDyMods, kDyLayout);
  ModifyBlockArray(deck, listing, state, nmod_dz, print_mods, state.DZ, kDzMods, kDzLayout);
  ModifyBlockArray(deck, listing, state, nmod_dznet, print_mods, state.DZNET, kDznetMods,
                  kDznetLayout);

  // Must follow the modifications, so that a size they replace is judged by its new value.
  ValidateSizes(state, listing);
  ReadDepths(deck, listing, state);
}

// Tests the Deck values because NX, NY and NZ are already limited and could not fail.
bool CheckGridDimensions(ReservoirState& state, Listing& listing) {
  // The text views point at string literals, which live as long as the program, so nothing needs
  // to be copied.
  struct Dimension {
    int32_t value;
    int32_t capacity;
    std::string_view exceed_text;
    std::string_view below_text;
  };
  const Dimension dimensions[] = {
      {state.DeckNX, MaxNX, "NO. OF X-DIRECTION BLOCKS CANNOT EXCEED ",
       "NO. OF X-DIRECTION BLOCKS MUST BE AT LEAST "},
      {state.DeckNY, MaxNY, "NO. OF Y-DIRECTION BLOCKS CANNOT EXCEED ",
       "NO. OF Y-DIRECTION BLOCKS MUST BE AT LEAST "},
      {state.DeckNZ, MaxNZ, "NO. OF Z-DIRECTION BLOCKS CANNOT EXCEED ",
       "NO. OF Z-DIRECTION BLOCKS MUST BE AT LEAST "},
  };
  bool ok = true;
  // Goes through all three dimensions without stopping, so a deck wrong in each gets three
  // messages in one run.
  for (const Dimension& d : dimensions) {
    if (d.value > d.capacity) {
      ReportFatal(state, listing, d.exceed_text).integer(d.capacity, 5).end();
      ok = false;
    } else if (d.value < 1) {
      ReportFatal(state, listing, d.below_text).integer(1, 5).end();
      ok = false;
    }
  }
  return ok;
}

}  // namespace quarling
