#include "aquifer/aquifer_input.h"

#include "deck/block_input.h"
#include "deck/messages.h"

namespace quarling {

namespace {

constexpr int32_t kNoAquifer = 0;
constexpr int32_t kPotAquifer = 1;
constexpr int32_t kSteadyStateAquifer = 2;
constexpr int32_t kFirstCarterTracy = 3;
constexpr int32_t kInfiniteActing = 11;
// The infinite radial aquifer with its published dimensionless pressure; read
// and echoed as code 11, without a correlation limit.
constexpr int32_t kInfiniteRadial = 12;

// Radius-ratio text of the finite Carter-Tracy codes 3..10.
constexpr const char* kRadiusRatioText[] = {"  1.5", "  2.0", "  3.0", "  4.0",
                                            "  5.0", "  6.0", "  8.0", " 10.0"};
// Largest dimensionless time for which the correlation of codes 3..11 holds.
constexpr float kValidDimensionlessTime[] = {0.6f,  5.0f,  5.0f,  10.0f, 15.0f,
                                             30.0f, 45.0f, 70.0f, 1000.0f};

bool IsCarterTracyCode(int32_t code) { return code >= kFirstCarterTracy && code <= kInfiniteRadial; }
// The codes whose correlation holds only up to a largest dimensionless time.
bool HasCorrelationLimit(int32_t code) {
  return code >= kFirstCarterTracy && code <= kInfiniteActing;
}

// Counted input loops run at least once: a count below 1 still reads one record.
int32_t AtLeastOne(int32_t n) { return n < 1 ? 1 : n; }

void ReadBoxRecords(DeckReader& deck, Listing& L, ReservoirState& s, const char* title,
                    const char* columns) {
  L.nl().nl().at(15).text(title).nl().nl().at(20).text(columns).end();
  int32_t n = 0;
  {
    DeckRecordName what(deck, "NUMBER OF AQUIFER BOX RECORDS");
    deck.ReadRecord(n);
  }
  n = AtLeastOne(n);
  for (int32_t rec = 1; rec <= n; ++rec) {
    BlockRange r;
    float value = 0.0f;
    {
      DeckRecordName what(deck, "AQUIFER BOX RECORD % OF %: I1 I2 J1 J2 K1 K2 VALUE", rec, n);
      deck.ReadRecord(r.I1, r.I2, r.J1, r.J2, r.K1, r.K2, value);
    }
    L.at(20).integer(r.I1, 4).integer(r.I2, 4).integer(r.J1, 4).integer(r.J2, 4)
        .integer(r.K1, 4).integer(r.K2, 4).fix(value, 10, 2).end();
    if (!CheckBlockRange(s, L, r)) continue;
    ApplyBlockRange(s.AQPAR1, r, value);
    ApplyBlockRange(s.AQCODE, r, s.AQMODEL);
    if (s.AQMODEL == kSteadyStateAquifer) {
      // The steady-state aquifer is referred to the block's initial pressure.
      for (int32_t k = r.K1; k <= r.K2; ++k)
        for (int32_t j = r.J1; j <= r.J2; ++j)
          for (int32_t i = r.I1; i <= r.I2; ++i) s.AQPREF(i, j, k) = s.POLD(i, j, k);
    }
  }
}

// Eight properties of one Carter-Tracy aquifer region.
struct CarterTracyRegion {
  float rock_comp = 0.0f;   // 1/psi
  float water_comp = 0.0f;  // 1/psi
  float viscosity = 0.0f;   // cp
  float permeability = 0.0f;  // md
  float porosity = 0.0f;    // fraction
  float thickness = 0.0f;   // ft
  float boundary_fraction = 0.0f;
  float radius = 0.0f;      // ft
};

void PrintCarterTracyHeading(Listing& L, int32_t model, int32_t region) {
  L.nl().nl().at(15).text("CARTER-TRACY AQUIFER PARAMETERS FOR").text(" REGION").integer(region, 3)
      .text(":").end();
  if (model >= kFirstCarterTracy && model < kInfiniteActing) {
    L.at(20).text("RE/RW").at(65).text(kRadiusRatioText[model - kFirstCarterTracy]).end();
  } else if (model == kInfiniteActing || model == kInfiniteRadial) {
    L.at(20).text("INFINITE-ACTING AQUIFER CASE").end();
  }
}

// Reads the region's property record and echoes it.
CarterTracyRegion ReadCarterTracyProperties(DeckReader& deck, Listing& L, int32_t region) {
  CarterTracyRegion a;
  DeckRecordName what(deck,
                      "CARTER-TRACY AQUIFER REGION %: ROCK COMP, WATER COMP, VISCOSITY, "
                      "PERMEABILITY, POROSITY, THICKNESS, BOUNDARY FRACTION, RADIUS",
                      region);
  deck.ReadRecord(a.rock_comp, a.water_comp, a.viscosity, a.permeability, a.porosity, a.thickness,
                  a.boundary_fraction, a.radius);
  L.at(20).text("AQ ROCK COMP (1/PSI)").at(60).exp(a.rock_comp, 10, 4)
      .nl().at(20).text("AQ WATER COMP (1/PSI)").at(60).exp(a.water_comp, 10, 4)
      .nl().at(20).text("AQ WATER VISCOSITY (CP)").at(60).fix(a.viscosity, 10, 4)
      .nl().at(20).text("AQ PERMEABILITY (MD)").at(60).fix(a.permeability, 10, 4)
      .nl().at(20).text("AQ POROSITY (FRACTION)").at(60).fix(a.porosity, 10, 4)
      .nl().at(20).text("AQ NET THICKNESS (FT)").at(60).fix(a.thickness, 10, 4)
      .nl().at(20).text("AQ/RES BOUNDARY INTERFACE (FRACTION)").at(60).fix(a.boundary_fraction, 10, 4)
      .nl().at(20).text("EXTERNAL RES RADIUS (FT)").at(60).fix(a.radius, 10, 4)
      .nl().end();
  return a;
}

// The dimensionless-time constant divides by viscosity, porosity, total
// compressibility and the radius; a property that is not positive leaves the
// region without a usable correlation. Reports each such property; true when
// the region is usable.
bool CheckCarterTracyRegion(ReservoirState& s, Listing& L, const CarterTracyRegion& a,
                            int32_t region) {
  const float ct = a.rock_comp + a.water_comp;
  bool usable = true;
  auto check = [&](bool ok, const char* text) {
    if (ok) return;
    ReportFatal(s, L, text).integer(region, 5).end();
    usable = false;
  };
  check(ct > 0.0f, "AQ TOTAL COMPRESSIBILITY ERROR FOR REGION");
  check(a.viscosity > 0.0f, "AQ WATER VISCOSITY ERROR FOR REGION");
  check(a.permeability > 0.0f, "AQ PERMEABILITY ERROR FOR REGION");
  check(a.porosity > 0.0f, "AQ POROSITY ERROR FOR REGION");
  check(a.radius > 0.0f, "EXTERNAL RES RADIUS ERROR FOR REGION");
  return usable;
}

// AQPAR1, the dimensionless time per day, and AQPAR2, the influx constant
// (ft3/psi), of a usable region.
struct CarterTracyParameters {
  float par1 = 0.0f;
  float par2 = 0.0f;
};

CarterTracyParameters CarterTracyParametersOf(const CarterTracyRegion& a) {
  const float ct = a.rock_comp + a.water_comp;
  CarterTracyParameters c;
  const float r2 = a.radius * a.radius;
  float den = a.viscosity * a.porosity;
  den = den * ct;
  den = den * r2;
  c.par1 = 0.00633f * a.permeability;
  // Only an underflow of the product can leave den at zero here.
  c.par1 = den > 0.0f ? c.par1 / den : 0.0f;
  c.par2 = a.porosity * a.thickness;
  c.par2 = c.par2 * ct;
  c.par2 = c.par2 * r2;
  c.par2 = c.par2 * a.boundary_fraction;
  c.par2 = c.par2 * 6.1832f;
  return c;
}

// The region's box records: the parameters and the model code over each box,
// the blocks' initial pressures as the aquifer's initial pressure.
void ReadCarterTracyBoxes(DeckReader& deck, Listing& L, ReservoirState& s,
                          const CarterTracyParameters& c, int32_t region) {
  L.nl().nl().at(18).text("REGION LIMITS AND C-T PARAMETERS:")
      .nl().at(20).text("  I1  I2  J1  J2  K1  K2  AQ PAR 1  AQ PAR 2").end();
  int32_t n = 0;
  {
    DeckRecordName what(deck, "NUMBER OF BOX RECORDS OF CARTER-TRACY AQUIFER REGION %", region);
    deck.ReadRecord(n);
  }
  n = AtLeastOne(n);
  for (int32_t rec = 1; rec <= n; ++rec) {
    BlockRange r;
    {
      DeckRecordName what(deck, "BOX RECORD % OF % OF CARTER-TRACY AQUIFER REGION %: I1 I2 J1 J2 K1 K2",
                          rec, n, region);
      deck.ReadRecord(r.I1, r.I2, r.J1, r.J2, r.K1, r.K2);
    }
    L.at(20).integer(r.I1, 4).integer(r.I2, 4).integer(r.J1, 4).integer(r.J2, 4)
        .integer(r.K1, 4).integer(r.K2, 4).exp(c.par1, 10, 3).exp(c.par2, 10, 3).end();
    if (!CheckBlockRange(s, L, r)) continue;
    ApplyBlockRange(s.AQPAR1, r, c.par1);
    ApplyBlockRange(s.AQPAR2, r, c.par2);
    ApplyBlockRange(s.AQCODE, r, s.AQMODEL);
    for (int32_t k = r.K1; k <= r.K2; ++k)
      for (int32_t j = r.J1; j <= r.J2; ++j)
        for (int32_t i = r.I1; i <= r.I2; ++i) s.AQPINIT(i, j, k) = s.POLD(i, j, k);
  }
}

// The correlation holds up to a largest dimensionless time; the run's largest
// is reached at TMAX. A notice only: the run continues. The infinite radial
// aquifer's function holds at every time.
void PrintCorrelationNotice(Listing& L, int32_t model, float tmax, float par1) {
  if (!HasCorrelationLimit(model)) return;
  const float largest = tmax * par1;
  const float valid = kValidDimensionlessTime[model - kFirstCarterTracy];
  if (valid < largest) {
    L.nl().at(15).text("MAX DIMENSIONLESS TIME ").exp(largest, 10, 4)
        .text(" EXCEEDS CORRELATION MAX DIM TIME ").fix(valid, 6, 1)
        .text(" FOR AQUI OPTION ").integer(model, 3).end();
  }
}

void ReadCarterTracyRegion(DeckReader& deck, Listing& L, ReservoirState& s, int32_t region) {
  PrintCarterTracyHeading(L, s.AQMODEL, region);
  const CarterTracyRegion a = ReadCarterTracyProperties(deck, L, region);
  CarterTracyParameters c;
  if (CheckCarterTracyRegion(s, L, a, region)) c = CarterTracyParametersOf(a);
  ReadCarterTracyBoxes(deck, L, s, c, region);
  PrintCorrelationNotice(L, s.AQMODEL, s.TMAX, c.par1);
}

}  // namespace

void ReadAquiferSection(DeckReader& deck, Listing& L, ReservoirState& s) {
  {
    DeckRecordName what(deck, "AQUIFER MODEL: AQMODEL");
    deck.SkipCommentCard();
    deck.ReadRecord(s.AQMODEL);
  }
  if (s.AQMODEL == kNoAquifer) return;

  if (s.AQMODEL == kPotAquifer) {
    ReadBoxRecords(deck, L, s, "POT AQUIFER PARAMETERS:", "  I1  I2  J1  J2  K1  K2      POT");
    return;
  }
  if (s.AQMODEL == kSteadyStateAquifer) {
    ReadBoxRecords(deck, L, s, "STEADY-STATE AQUIFER PARAMETERS:",
                   "  I1  I2  J1  J2  K1  K2     SSAQ");
    return;
  }

  // Every other code is read as a Carter-Tracy aquifer; only 3..12 have a
  // dimensionless pressure for the influx.
  if (!IsCarterTracyCode(s.AQMODEL)) {
    ReportFatal(s, L, "AQUIFER MODEL ERROR, AQMODEL =").integer(s.AQMODEL, 5).end();
  }
  int32_t m = 0;
  {
    DeckRecordName what(deck, "NUMBER OF CARTER-TRACY AQUIFER REGIONS");
    deck.ReadRecord(m);
  }
  m = AtLeastOne(m);
  for (int32_t region = 1; region <= m; ++region) ReadCarterTracyRegion(deck, L, s, region);
}

}  // namespace quarling
