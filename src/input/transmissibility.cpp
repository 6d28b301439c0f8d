#include "input/transmissibility.h"

#include "deck/block_input.h"
#include "deck/messages.h"

namespace quarling {

namespace {

// Darcy conversion for md, ft, cp, psi and ft3/day (0.006328), doubled for
// the harmonic combination of two half-block conductances.
constexpr float kTwiceDarcyFactor = 0.012656f;

constexpr CellLayout kTransCell{CellLayout::Fix, 8, 1};

struct TransLayout {
  BlockModificationLayout mods;
  std::string_view distribution_heading;
};

const TransLayout kTxLayout{{"TX", "**********TRANSMISSIBILITY (TX) NODE MODIFICATIONS**********",
                             "   I1  I2  J1  J2  K1  K2  NEW TX VALUE"},
                            "**********TRANSMISSIBILITY (TX) DISTRIBUTION**********"};
const TransLayout kTyLayout{{"TY", "**********TRANSMISSIBILITY (TY) NODE MODIFICATIONS**********",
                             "   I1  I2  J1  J2  K1  K2  NEW TY VALUE"},
                            "**********TRANSMISSIBILITY (TY) DISTRIBUTION**********"};
const TransLayout kTzLayout{{"TZ", "**********TRANSMISSIBILITY (TZ) NODE MODIFICATIONS**********",
                             "   I1  I2  J1  J2  K1  K2  NEW TZ VALUE"},
                            "**********TRANSMISSIBILITY (TZ) DISTRIBUTION**********"};

// Grid-spacing factor of a block between two neighbours along one direction:
// 4*d / (2*d + d_next + d_prev), or 1 when that sum is not positive.
float SpacingFactor(float d_prev, float d, float d_next) {
  float s = 2.0f * d;
  s = s + d_next;
  s = s + d_prev;
  if (s > 0.0f) return (4.0f * d) / s;
  return 1.0f;
}

// Face transmissibility from the two half-block factors: a_prev*a*0.012656 /
// (d_prev*a + a_prev*d); a zero denominator leaves the face closed.
void SetFace(float& face, float d_prev, float a_prev, float d, float a) {
  const float denominator = (d_prev * a) + (a_prev * d);
  if (denominator != 0.0f) face = ((a_prev * a) * kTwiceDarcyFactor) / denominator;
}

void ComputeFaces(GridState& s, WorkspaceState& work) {
  const int32_t nx = s.NX, ny = s.NY, nz = s.NZ;
  BlockArray& ax = work.Work1;
  BlockArray& ay = work.Work2;
  BlockArray& az = work.Work3;
  for (int32_t k = 1; k <= nz; ++k)
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) {
        float fx = 1.0f, fy = 1.0f, fz = 1.0f;
        if (1 < i && i < nx) fx = SpacingFactor(s.DX(i - 1, j, k), s.DX(i, j, k), s.DX(i + 1, j, k));
        if (1 < j && j < ny) fy = SpacingFactor(s.DY(i, j - 1, k), s.DY(i, j, k), s.DY(i, j + 1, k));
        if (1 < k && k < nz)
          fz = SpacingFactor(s.DZNET(i, j, k - 1), s.DZNET(i, j, k), s.DZNET(i, j, k + 1));
        ax(i, j, k) = ((s.KX(i, j, k) * s.DY(i, j, k)) * s.DZNET(i, j, k)) * fx;
        ay(i, j, k) = ((s.KY(i, j, k) * s.DX(i, j, k)) * s.DZNET(i, j, k)) * fy;
        az(i, j, k) = ((s.KZ(i, j, k) * s.DX(i, j, k)) * s.DY(i, j, k)) * fz;
      }

  if (nx != 1)
    for (int32_t k = 1; k <= nz; ++k)
      for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 2; i <= nx; ++i)
          SetFace(s.TX(i, j, k), s.DX(i - 1, j, k), ax(i - 1, j, k), s.DX(i, j, k), ax(i, j, k));
  if (ny != 1)
    for (int32_t k = 1; k <= nz; ++k)
      for (int32_t j = 2; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i)
          SetFace(s.TY(i, j, k), s.DY(i, j - 1, k), ay(i, j - 1, k), s.DY(i, j, k), ay(i, j, k));
  // The vertical distance is the net thickness, not the gross thickness.
  if (nz != 1)
    for (int32_t k = 2; k <= nz; ++k)
      for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i)
          SetFace(s.TZ(i, j, k), s.DZNET(i, j, k - 1), az(i, j, k - 1), s.DZNET(i, j, k),
                  az(i, j, k));
}

// PV replaces PHI; a block without pore volume is cut off on all six faces.
void ComputePoreVolumes(GridState& s) {
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i) {
        const float pv = ((s.PHI(i, j, k) * s.DX(i, j, k)) * s.DY(i, j, k)) * s.DZNET(i, j, k);
        s.PV(i, j, k) = pv;
      }
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i)
        if (s.PV(i, j, k) <= 0.0f) {
          s.TX(i, j, k) = 0.0f;
          s.TX(i + 1, j, k) = 0.0f;
          s.TY(i, j, k) = 0.0f;
          s.TY(i, j + 1, k) = 0.0f;
          s.TZ(i, j, k) = 0.0f;
          s.TZ(i, j, k + 1) = 0.0f;
        }
}

bool HasActiveBlock(const GridState& s) {
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i)
        if (s.PV(i, j, k) > 0.0f) return true;
  return false;
}

// One face array's records, addressed by the block's own index; blocks
// without pore volume keep their (closed) faces. With the print flag 1 the
// array is printed whether or not it had records.
template <typename FaceArrayT>
void ModifyFaces(DeckReader& deck, Listing& listing, ReservoirState& s, int32_t count,
                 int32_t print_flag, FaceArrayT& faces, const TransLayout& layout) {
  if (BeginBlockRangeRecords(s, listing, count, layout.mods)) {
    for (int32_t n = 1; n <= count; ++n) {
      DeckRecordName what(deck, layout.mods.name, "MODIFICATION RECORD % OF %", n, count);
      BlockRange r;
      float value = 0.0f;
      if (!ReadBlockRangeRecord(deck, listing, s, r, value)) continue;
      for (int32_t k = r.K1; k <= r.K2; ++k)
        for (int32_t j = r.J1; j <= r.J2; ++j)
          for (int32_t i = r.I1; i <= r.I2; ++i)
            if (s.PV(i, j, k) > 0.0f) faces(i, j, k) = value;
    }
  }
  if (print_flag == 1) {
    PrintDistributionHeading(listing, layout.distribution_heading);
    for (int32_t k = 1; k <= s.NZ; ++k) PrintLayerOf(listing, s, faces, k, kTransCell);
  }
}

void ValidateFaces(ReservoirState& s, Listing& listing) {
  for (int32_t k = 1; k <= s.NZ; ++k)
    for (int32_t j = 1; j <= s.NY; ++j)
      for (int32_t i = 1; i <= s.NX; ++i) {
        if (s.TX(i, j, k) < 0.0f)
          ReportFatalAtBlock(s, listing, "GRID BLOCK TX ERROR AT IJK =", i, j, k);
        if (s.TY(i, j, k) < 0.0f)
          ReportFatalAtBlock(s, listing, "GRID BLOCK TY ERROR AT IJK =", i, j, k);
        if (s.TZ(i, j, k) < 0.0f)
          ReportFatalAtBlock(s, listing, "GRID BLOCK TZ ERROR AT IJK =", i, j, k);
      }
}

}  // namespace

void ComputeTransmissibilities(DeckReader& deck, Listing& listing, ReservoirState& state) {
  // Only reached with valid dimensions; the guard keeps every block and face
  // loop inside the arrays should it ever be called otherwise.
  if (!GridDimensionsInRange(state)) return;

  ComputeFaces(state, state);
  ComputePoreVolumes(state);

  int32_t nmod_tx = 0, nmod_ty = 0, nmod_tz = 0, print_mods = 0;
  {
    DeckRecordName what(deck, "TRANSMISSIBILITY MODIFICATION COUNTS: TX TY TZ PRINT");
    deck.SkipCommentCard();
    deck.ReadRecord(nmod_tx, nmod_ty, nmod_tz, print_mods);
  }
  ModifyFaces(deck, listing, state, nmod_tx, print_mods, state.TX, kTxLayout);
  ModifyFaces(deck, listing, state, nmod_ty, print_mods, state.TY, kTyLayout);
  ModifyFaces(deck, listing, state, nmod_tz, print_mods, state.TZ, kTzLayout);

  ValidateFaces(state, listing);
  // Without a single block that holds fluid there is nothing to simulate
  // (the average pressure of such a run is 0 at once).
  if (!HasActiveBlock(state)) {
    ReportFatal(state, listing,
                "NO ACTIVE GRID BLOCK: THE PORE VOLUME IS 0 IN EVERY BLOCK (POROSITY OR NET THICKNESS 0)")
        .end();
  }
}

}  // namespace quarling
