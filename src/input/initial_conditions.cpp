#include "input/initial_conditions.h"

#include <algorithm>
#include <cmath>

#include "deck/block_input.h"
#include "deck/messages.h"
#include "state/fluid.h"
#include "state/region.h"

namespace quarling {

namespace {

// Block loops cover the active grid.
GridExtent ActiveGrid(const GridState& s) { return ClampedExtent(s.NX, s.NY, s.NZ); }

// The run totals of the material balance start from zero in a run that
// starts from the deck.
void ResetRunTotals(StepState& s) {
  s.CumOil = 0.0f;
  s.CumWater = 0.0f;
  s.CumGas = 0.0f;
  s.CumWaterInjected = 0.0f;
  s.CumGasInjected = 0.0f;
  s.CumOilBalance = 0.0f;
  s.CumWaterBalance = 0.0f;
  s.CumGasBalance = 0.0f;
}

// Contacts of one rock region, as read from its equilibrium record.
struct Contacts {
  float pwoc = 0.0f, dwoc = 0.0f, pgoc = 0.0f, dgoc = 0.0f;
};

// The pressure at depth d in a column of fluid of density rho (lbm/ft3) that
// hangs from a contact at depth dc and pressure pc; dividing by 144 turns
// lbm/ft2 into psi.
float HydrostaticPressure(float pc, float dc, float d, float rho) {
  float p = (d - dc) * rho;
  p = p / 144.0f;
  return pc + p;
}

// The density (lbm/ft3) of a phase of formation volume factor fvf whose
// stock-tank density is rhosc and which carries rs ft3/ft3 of dissolved gas of
// density rhoscg; 0 without a formation volume factor.
float PhaseDensity(float rhosc, float rhoscg, float rs, float fvf) {
  if (fvf == 0.0f) return 0.0f;
  float rho = rhoscg * rs;
  rho = rho + rhosc;
  return rho / fvf;
}

// Hydrostatic pressure of a block at depth d in PVT region ipvt with bubble
// point pb, and the formation volume factor of its zone. Fluid densities are
// evaluated at the contact pressure, the oil density with the block's own
// bubble point. Gas-zone pressures hang from the gas-oil contact, oil- and
// water-zone pressures from the water-oil contact.
float ZonePressure(const TableState& t, int32_t ipvt, float pb, float d, const Contacts& c,
                   float& fvf) {
  const PvtTables pvt(t);
  if (d < c.dgoc) {
    fvf = pvt.atSaturated<FluidPart::Bg>(c.pgoc, ipvt).bg;
    const float rho = fvf != 0.0f ? t.RHOSCG(ipvt) / fvf : 0.0f;
    return HydrostaticPressure(c.pgoc, c.dgoc, d, rho);
  }
  if (d <= c.dwoc) {
    const Fluid f = pvt.at<FluidPart::Bo | FluidPart::Rso>(c.pwoc, ipvt, pb);
    fvf = f.bo;
    const float rho = PhaseDensity(t.RHOSCO(ipvt), t.RHOSCG(ipvt), f.rso, fvf);
    return HydrostaticPressure(c.pwoc, c.dwoc, d, rho);
  }
  const Fluid f = pvt.atSaturated<FluidPart::Bw | FluidPart::Rsw>(c.pwoc, ipvt);
  fvf = f.bw;
  const float rho = PhaseDensity(t.RHOSCW(ipvt), t.RHOSCG(ipvt), f.rsw, fvf);
  return HydrostaticPressure(c.pwoc, c.dwoc, d, rho);
}

// Hydrostatic pressure POLD of every block of rock region ireg.
void EquilibriumPressures(Listing& L, ReservoirState& s, int32_t ireg, const Contacts& c) {
  const GridExtent g = ActiveGrid(s);
  for (int32_t k = 1; k <= g.nz; ++k) {
    for (int32_t j = 1; j <= g.ny; ++j) {
      for (int32_t i = 1; i <= g.nx; ++i) {
        if (s.IROCK(i, j, k) != ireg) continue;
        const int32_t ipvt = s.IPVT(i, j, k);
        // A refused PVT region number has already been reported by the table section.
        if (!IsRegion(ipvt)) continue;
        float fvf = 0.0f;
        const float p = ZonePressure(s, ipvt, s.PBOT(i, j, k), s.DEPTH(i, j, k), c, fvf);
        if (fvf == 0.0f) {
          // No density without a formation volume factor: the block gets no
          // pressure and the run is stopped after input.
          ReportFatalAtBlock(s, L, "INIT FVF ERROR AT GRID BLOCK IJK = ", i, j, k);
          continue;
        }
        s.POLD(i, j, k) = p;
      }
    }
  }
}

void ContactSaturations(const GridState& grid, const TableState& t, BlockState& s, int32_t ireg) {
  const GridExtent g = ActiveGrid(grid);
  const float dgoc = s.DGOC(ireg);
  const float dwoc = s.DWOC(ireg);
  for (int32_t k = 1; k <= g.nz; ++k) {
    for (int32_t j = 1; j <= g.ny; ++j) {
      for (int32_t i = 1; i <= g.nx; ++i) {
        if (t.IROCK(i, j, k) != ireg) continue;
        const float d = grid.DEPTH(i, j, k);
        float so;
        float sw;
        if (d > dwoc) {
          so = 0.0f;
          sw = 1.0f;
        } else if (d < dgoc) {
          so = 0.0f;
          sw = t.SWR(ireg);
        } else {
          so = s.SOI;
          sw = s.SWI;
        }
        float sg = 1.0f - so;
        sg = sg - sw;
        if (sg < 0.0f) sg = 0.0f;
        s.SO(i, j, k) = so;
        s.SW(i, j, k) = sw;
        s.SG(i, j, k) = sg;
        s.SOOLD(i, j, k) = so;
        s.SWOLD(i, j, k) = sw;
        s.SGOLD(i, j, k) = sg;
      }
    }
  }
}

// The deck's rows of every layer; those within the arrays are stored.
void ReadBlockRecords(DeckReader& deck, const ReservoirState& s, BlockArray& a) {
  const GridExtent g = ActiveGrid(s);
  if (g.nx < 1) return;
  const int32_t layers = DeckGridOf(s).nz;
  for (int64_t k = 1; k <= layers; ++k)
    ReadLayerRows<float>(deck, s, k, [&](int32_t j, const float* row) {
      const int32_t kk = static_cast<int32_t>(k);  // a kept row lies in layer 1..NZ
      for (int32_t i = 1; i <= g.nx; ++i) a(i, j, kk) = row[i - 1];
    });
}

void ValidateBlocks(Listing& L, ReservoirState& s) {
  const GridExtent g = ActiveGrid(s);
  for (int32_t k = 1; k <= g.nz; ++k) {
    for (int32_t j = 1; j <= g.ny; ++j) {
      for (int32_t i = 1; i <= g.nx; ++i) {
        if (s.PV(i, j, k) <= 0.0f) {
          // A block without pore volume holds no fluid.
          s.P(i, j, k) = 0.0f;
          s.SO(i, j, k) = 0.0f;
          s.SW(i, j, k) = 0.0f;
          s.SG(i, j, k) = 0.0f;
          s.POLD(i, j, k) = 0.0f;
          s.SOOLD(i, j, k) = 0.0f;
          s.SWOLD(i, j, k) = 0.0f;
          s.SGOLD(i, j, k) = 0.0f;
          continue;
        }
        const float p = s.P(i, j, k);
        const float so = s.SO(i, j, k);
        const float sw = s.SW(i, j, k);
        const float sg = s.SG(i, j, k);
        if (p < 0.0f) ReportFatalAtBlock(s, L, "INIT P ERROR AT GRID BLOCK IJK = ", i, j, k);
        if (so < 0.0f || so > 1.0f)
          ReportFatalAtBlock(s, L, "INIT SO ERROR AT GRID BLOCK IJK = ", i, j, k);
        if (sw < 0.0f || sw > 1.0f)
          ReportFatalAtBlock(s, L, "INIT SW ERROR AT GRID BLOCK IJK = ", i, j, k);
        if (sg < 0.0f || sg > 1.0f)
          ReportFatalAtBlock(s, L, "INIT SG ERROR AT GRID BLOCK IJK = ", i, j, k);
        float sumsat = so + sw;
        sumsat = sumsat + sg;
        if (std::fabs(1.0f - sumsat) > 0.0001f) {
          L.nl().sp(5).text(" SO=").fix(so, 10, 6).text(" SW=").fix(sw, 10, 6).text(" SG=")
              .fix(sg, 10, 6).end();
          ReportFatal(s, L, "INIT SAT SUM ERROR AT GRID BLOCK IJK = ")
              .integer(i, 5).integer(j, 5).integer(k, 5)
              .text(" SUMSAT = ").fix(sumsat, 10, 5)
              .end();
        }
      }
    }
  }
}

}  // namespace

void SetInitialConditions(DeckReader& deck, Listing& L, ReservoirState& s) {
  ResetRunTotals(s);

  {
    DeckRecordName what(deck, "INITIAL CONDITION OPTIONS: PINITOPTION SATINITOPTION DATUMDEPTH DATUMGRAD");
    deck.SkipCommentCard();
    deck.ReadRecord(s.PINITOPTION, s.SATINITOPTION, s.DATUMDEPTH, s.DATUMGRAD);
  }

  const GridExtent g = ActiveGrid(s);
  if (s.PINITOPTION == 0) {
    for (int32_t ireg = 1; ireg <= s.NROCK; ++ireg) {
      Contacts c;
      {
        DeckRecordName what(deck, "CONTACTS OF ROCK REGION %: PWOC DWOC PGOC DGOC", ireg);
        deck.ReadRecord(c.pwoc, c.dwoc, c.pgoc, c.dgoc);
      }
      // The table section refuses more rock regions than the contact arrays
      // hold; such a record is read to keep the deck in step and not kept.
      if (ireg > MaxRockRegions) continue;
      s.PWOC(ireg) = c.pwoc;
      s.DWOC(ireg) = c.dwoc;
      s.PGOC(ireg) = c.pgoc;
      s.DGOC(ireg) = c.dgoc;
      EquilibriumPressures(L, s, ireg, c);
    }
  } else {
    DeckRecordName what(deck, "INITIAL PRESSURES");
    ReadBlockRecords(deck, s, s.POLD);
  }
  for (int32_t k = 1; k <= g.nz; ++k)
    for (int32_t j = 1; j <= g.ny; ++j)
      for (int32_t i = 1; i <= g.nx; ++i) s.P(i, j, k) = s.POLD(i, j, k);

  if (s.SATINITOPTION == 0) {
    for (int32_t ireg = 1; ireg <= s.NROCK; ++ireg) {
      float soi = 0.0f, swi = 0.0f, sgi = 0.0f;
      {
        DeckRecordName what(deck, "INITIAL SATURATIONS OF ROCK REGION %: SOI SWI SGI", ireg);
        deck.ReadRecord(soi, swi, sgi);
      }
      if (ireg > MaxRockRegions) continue;
      s.SOI = soi;
      s.SWI = swi;
      // The gas saturation of the oil zone follows from the other two.
      s.SGI = 1.0f - s.SOI;
      s.SGI = s.SGI - s.SWI;
      ContactSaturations(s, s, s, ireg);
    }
  } else {
    {
      DeckRecordName what(deck, "INITIAL OIL SATURATIONS");
      ReadBlockRecords(deck, s, s.SO);
    }
    {
      DeckRecordName what(deck, "INITIAL WATER SATURATIONS");
      ReadBlockRecords(deck, s, s.SW);
    }
    for (int32_t k = 1; k <= g.nz; ++k) {
      for (int32_t j = 1; j <= g.ny; ++j) {
        for (int32_t i = 1; i <= g.nx; ++i) {
          float sg = s.SO(i, j, k) + s.SW(i, j, k);
          sg = 1.0f - sg;
          if (sg < 0.0f) sg = 0.0f;
          s.SG(i, j, k) = sg;
          s.SOOLD(i, j, k) = s.SO(i, j, k);
          s.SWOLD(i, j, k) = s.SW(i, j, k);
          s.SGOLD(i, j, k) = sg;
        }
      }
    }
  }

  ValidateBlocks(L, s);
}

}  // namespace quarling
