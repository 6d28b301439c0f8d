#include "input/gas_table.h"

#include <cmath>
#include <type_traits>

#include "deck/messages.h"
#include "input/gas_data.h"

namespace quarling {

namespace gd = gasdata;

// The real powers of the sour-gas correction must stay in single precision.
static_assert(std::is_same_v<decltype(std::pow(1.0f, 1.0f)), float>);
static_assert(std::is_same_v<decltype(std::exp(1.0f)), float>);

float LagrangeInterpolate4(float x, float x1, float x2, float x3, float x4, float y1, float y2,
                           float y3, float y4) {
  // Each term is built as alternating products and quotients of the
  // differences, so no large intermediate product is formed.
  float t1 = y1 * (x - x2);
  t1 = t1 / (x1 - x2);
  t1 = t1 * (x - x3);
  t1 = t1 / (x1 - x3);
  t1 = t1 * (x - x4);
  t1 = t1 / (x1 - x4);

  float t2 = y2 * (x - x1);
  t2 = t2 / (x1 - x2);
  t2 = t2 * (x - x3);
  t2 = t2 / (x2 - x3);
  t2 = t2 * (x - x4);
  t2 = t2 / (x2 - x4);

  float t3 = y3 * (x - x1);
  t3 = t3 / (x1 - x3);
  t3 = t3 * (x - x2);
  t3 = t3 / (x2 - x3);
  t3 = t3 * (x - x4);
  t3 = t3 / (x3 - x4);

  float t4 = y4 * (x - x1);
  t4 = t4 / (x1 - x4);
  t4 = t4 * (x - x2);
  t4 = t4 / (x2 - x4);
  t4 = t4 * (x - x3);
  t4 = t4 / (x3 - x4);

  return ((t1 - t2) + t3) - t4;
}

void ZFactorAndCompressibility(float TEMP, float TPC, float P, float PPC, float H2S, float CO2,
                               float& Z, float& CG, int32_t& IERR) {
  Z = 0.0f;
  CG = 0.0f;
  IERR = 1;

  // Wichert-Aziz correction of the pseudo-critical properties for acid gas.
  const float A = (H2S + CO2) / 100.0f;
  const float B = H2S / 100.0f;
  const float eps = gd::WaCoefA * (std::pow(A, gd::WaExpA1) - std::pow(A, gd::WaExpA2)) +
                    gd::WaCoefB * (std::pow(B, gd::WaExpB1) - std::pow(B, gd::WaExpB2));
  const float TPCC = TPC - eps;
  const float denominator = TPC + (B * (1.0f - B)) * eps;
  // Zero pseudo-criticals have no reduced state: outside the valid range.
  if (TPCC == 0.0f || denominator == 0.0f) return;
  const float PPCC = (PPC * TPCC) / denominator;
  if (PPCC == 0.0f) return;

  const float TPR = (TEMP + gd::RankineOffset) / TPCC;
  const float PPR = P / PPCC;
  // Written so that a NaN falls outside. At zero pressure the compressibility
  // 1/P is unbounded, so PPR = 0 is outside as well.
  const bool valid = TPR >= gd::ZTprMin && TPR <= gd::ZTprMax && PPR >= gd::ZPprMin &&
                     PPR <= gd::ZPprMax && PPR != 0.0f && A >= gd::ZAcidMin && A <= gd::ZAcidMax;
  if (!valid) return;
  IERR = 0;

  const float* a = gd::DprA;
  const float TPR2 = TPR * TPR;
  const float C1 = (a[1] * TPR + a[2]) + a[3] / TPR2;
  const float C2 = a[4] * TPR + a[5];
  const float C3 = a[5] * a[6];
  const float C4 = a[7] / TPR2;
  const float A8 = a[8];
  const float A8SQ = A8 * A8;
  const float target = gd::DprZc * PPR;

  // Newton's method for the reduced density of the equation of state. The
  // iterates stay in (0, 2.2), where dF/drho is positive for every TPR of the
  // valid range, so the Newton step is always defined.
  float rho = gd::DprRhoStart;
  float rhoNew = rho;
  for (int32_t iteration = 1; iteration <= gd::DprMaxIterations; ++iteration) {
    const float r2 = rho * rho;
    const float r3 = r2 * rho;
    const float r4 = r3 * rho;
    const float r5 = r4 * rho;
    const float ex = std::exp(-(A8 * r2));
    const float inner = ((TPR + C1 * rho) + C2 * r2) + C3 * r5;
    const float F = rho * inner + ((C4 * r3) * (1.0f + A8 * r2)) * ex;
    const float dF = (((TPR + (2.0f * C1) * rho) + (3.0f * C2) * r2) + (6.0f * C3) * r5) +
                     ((C4 * r2) * ((3.0f + (3.0f * A8) * r2) - (2.0f * A8SQ) * r4)) * ex;
    rhoNew = rho - (F - target) / dF;
    if (rhoNew <= 0.0f) rhoNew = 0.5f * rho;
    if (rhoNew >= gd::DprRhoLimit) rhoNew = rho + 0.9f * (gd::DprRhoLimit - rho);
    if (std::fabs(rho - rhoNew) < gd::DprRhoTolerance) break;
    rho = rhoNew;
  }
  // Running out of iterations is accepted: the last iterate is the density.
  rho = rhoNew;

  Z = target / (rho * TPR);

  const float r2 = rho * rho;
  const float r3 = r2 * rho;
  const float r4 = r3 * rho;
  const float ex = std::exp(-(A8 * r2));
  const float dZdr = ((C1 / TPR + ((2.0f * C2) * rho) / TPR) + ((5.0f * C3) * r4) / TPR) +
                     ((((2.0f * C4) * rho) * ((1.0f + A8 * r2) - A8SQ * r4)) * ex) / TPR;
  const float CPR =
      1.0f / PPR - (gd::DprZc * dZdr) / (((1.0f + (rho / Z) * dZdr) * TPR) * (Z * Z));
  CG = CPR / PPCC;
}

void GasViscosity(float TPR, float PPR, float GASGRAV, float TEMP, float H2S, float CO2, float N2,
                  float& RATIO, float& MUG, int32_t& IERR) {
  RATIO = 0.0f;
  MUG = 0.0f;
  IERR = 1;
  const bool valid = TPR >= gd::VTprMin && TPR <= gd::VTprMax && PPR >= gd::VPprMin &&
                     PPR <= gd::VPprMax && GASGRAV >= gd::VGravMin &&
                     GASGRAV <= gd::VGravMax && TEMP >= gd::VTempMin && TEMP <= gd::VTempMax;
  if (!valid) return;
  IERR = 0;

  const float* T = gd::ChartTpr;
  const float* P = gd::ChartPpr;
  const auto& R = gd::ChartRatio;

  // Four chart temperatures around TPR.
  int32_t i = gd::ChartTprCount - 1;
  for (int32_t k = 3; k <= gd::ChartTprCount - 2; ++k) {
    if (T[k] >= TPR) {
      i = k;
      break;
    }
  }
  float r[gd::ChartPprCount + 1];
  r[0] = 0.0f;
  for (int32_t j = 1; j <= gd::ChartPprCount; ++j) {
    r[j] = LagrangeInterpolate4(TPR, T[i - 2], T[i - 1], T[i], T[i + 1], R[i - 2][j],
                                R[i - 1][j], R[i][j], R[i + 1][j]);
  }

  // Linear in pressure; below the first chart pressure from 1.0 at zero.
  float ratio;
  if (PPR <= P[1]) {
    ratio = 1.0f + ((r[1] - 1.0f) * PPR) / P[1];
  } else if (PPR >= P[gd::ChartPprCount]) {
    ratio = r[gd::ChartPprCount];
  } else {
    int32_t j = gd::ChartPprCount;
    for (int32_t m = 2; m <= gd::ChartPprCount - 1; ++m) {
      if (P[m] >= PPR) {
        j = m;
        break;
      }
    }
    ratio = ((PPR - P[j - 1]) / (P[j] - P[j - 1])) * (r[j] - r[j - 1]) + r[j - 1];
  }

  // Viscosity at one atmosphere and its corrections for non-hydrocarbons.
  const float G = GASGRAV;
  const float G2 = G * G;
  const float G1 = G + 1.0f;
  float mu = gd::Visc1 * G2;
  mu = mu - (gd::Visc2 * G2) * TEMP;
  mu = mu - (gd::Visc3 * G) * TEMP;
  mu = mu - gd::Visc4 * G;
  mu = mu + gd::Visc5 * TEMP;
  mu = mu + gd::Visc6;
  const float dH2S =
      (((gd::ViscH2S1 * H2S) * G - gd::ViscH2S2 * H2S) + gd::ViscH2S3) / G1 + gd::ViscH2S4;
  const float dCO2 =
      (((gd::ViscCO21 * CO2) * G - gd::ViscCO22 * CO2) + gd::ViscCO23 * G) / G1 - gd::ViscCO24;
  const float dN2 =
      (((gd::ViscN21 * N2) * G + gd::ViscN22 * N2) + gd::ViscN23 * G) / G1 - gd::ViscN24;
  const float mu1 = ((mu + dH2S) + dCO2) + dN2;

  RATIO = ratio;
  MUG = ratio * mu1;
}

namespace {

void ReportGasErrors(ReservoirState& state, Listing& L, std::string_view text, int32_t IERR) {
  ReportFatal(state, L, text)
      .integer(IERR, 5)
      .text(") HAVE")
      .text(" OCCURRED IN THE DEFAULT GAS PROPERTIES CALCULATION.")
      .nl()
      .sp(10)
      .text("CHECK INPUT GAS DATA AND USER-SPECIFIED OPTIONS.")
      .nl()
      .end();
}

// The records of gas option 1: PCRITOPTION NGAS TEMP GASGRAV and the
// composition Y(1..12) (index 0 unused).
struct GasRecords {
  int32_t PCRITOPTION = 0;
  int32_t NG = 0;
  float TEMP = 0.0f;
  float GASGRAV = 0.0f;
  float Y[gd::ComponentCount + 1] = {};
};

// What every entry of the table is computed from.
struct GasConditions {
  float TEMP = 0.0f, GASGRAV = 0.0f;     // deg F, air = 1
  float TPC = 0.0f, PPC = 0.0f;          // pseudo-criticals, deg R and psia
  float YH2S = 0.0f, YCO2 = 0.0f, YN2 = 0.0f;  // mole percent
};

// The values carried from entry to entry: the z-factor, compressibility and
// viscosity of the last entry evaluated (an entry at zero or negative pressure
// keeps them), the pseudo-pressure integral and its last integrand.
struct GasTableWalk {
  float Z = 0.0f, CG = 0.0f, MUG = 0.0f;
  float S = 0.0f, G = 0.0f, G0 = 0.0f;
};

// The error flags of the two correlations at one entry.
struct GasEntryFlags {
  int32_t z_error = 0;
  int32_t viscosity_error = 0;
  bool Flagged() const { return z_error != 0 || viscosity_error != 0; }
};

// Reads the records; the third record, present for PCRITOPTION >= 4, replaces
// the C7+ critical constants for the rest of the run.
GasRecords ReadGasRecords(DeckReader& deck, ReservoirState& s) {
  GasRecords r;
  {
    DeckRecordName what(deck, "GAS DATA: PCRITOPTION NG TEMP GASGRAV");
    deck.ReadRecord(r.PCRITOPTION, r.NG, r.TEMP, r.GASGRAV);
  }
  {
    DeckRecordName what(deck, "GAS COMPOSITION: % MOLE FRACTIONS", gd::ComponentCount);
    deck.ReadRecordArray(&r.Y[1], gd::ComponentCount);
  }
  if (r.PCRITOPTION >= 4) {
    float pc = 0.0f;
    float tc = 0.0f;
    float ignored = 0.0f;
    DeckRecordName what(deck, "C7+ CRITICAL CONSTANTS: PC TC AND ONE MORE VALUE");
    deck.ReadRecord(pc, tc, ignored);
    s.C7PLUSREPLACED = 1;
    s.C7PLUSPC = pc;
    s.C7PLUSTC = tc;
  }
  return r;
}

// The pressure step needs two entries at least, and the table has
// MaxTableEntries places. The count is kept within 1..MaxTableEntries so that
// the rest of the section reads and checks a table of that size.
int32_t CheckedEntryCount(ReservoirState& s, Listing& L, int32_t region, int32_t NG) {
  if (NG >= 2 && NG <= MaxTableEntries) return NG;
  ReportFatal(s, L, "NUMBER OF GAS TABLE ENTRIES FOR PVT REGION")
      .integer(region, 5)
      .text(" IS")
      .integer(NG, 5)
      .text(", NOT 2 TO")
      .integer(MaxTableEntries, 3)
      .end();
  return NG < 1 ? 1 : (NG > MaxTableEntries ? MaxTableEntries : NG);
}

// Mole percents and pseudo-critical properties: from the gas gravity for
// PCRITOPTION <= 2, otherwise the mole-fraction weighted component constants.
GasConditions ComputeGasConditions(const GasRecords& r, const ReservoirState& s) {
  GasConditions c;
  c.TEMP = r.TEMP;
  c.GASGRAV = r.GASGRAV;
  c.YH2S = 100.0f * r.Y[gd::H2S];
  c.YCO2 = 100.0f * r.Y[gd::CO2];
  c.YN2 = 100.0f * r.Y[gd::N2];
  if (r.PCRITOPTION <= 2) {
    c.TPC = gd::TpcSlope * r.GASGRAV + gd::TpcIntercept;
    c.PPC = gd::PpcIntercept - gd::PpcSlope * r.GASGRAV;
    return c;
  }
  for (int32_t k = 1; k <= gd::ComponentCount; ++k) {
    float tc = gd::ComponentTC[k];
    float pc = gd::ComponentPC[k];
    if (k == gd::C7PLUS && s.C7PLUSREPLACED != 0) {
      tc = s.C7PLUSTC;
      pc = s.C7PLUSPC;
    }
    c.TPC = c.TPC + tc * r.Y[k];
    c.PPC = c.PPC + pc * r.Y[k];
  }
  return c;
}

// Composition and pseudo-critical properties.
void PrintGasConditions(Listing& L, const GasRecords& r, const GasConditions& c) {
  const float* Y = r.Y;
  L.nl().nl().nl().sp(8).rep('*', 4).text(" REAL GAS PROPERTIES ").rep('*', 4).nl().nl().end();
  L.nl()
      .sp(1)
      .text("GAS COMPOSITION (MOLE FRACTION):")
      .nl()
      .nl()
      .sp(3)
      .text("H2S")
      .sp(4)
      .text("CO2")
      .sp(5)
      .text("N2")
      .end();
  L.sp(2).fix(Y[1], 5, 4).sp(2).fix(Y[2], 5, 4).sp(2).fix(Y[3], 5, 4).end();
  L.sp(4).text("C1").sp(5).text("C2").sp(5).text("C3").sp(4).text("IC4").sp(4).text("NC4");
  L.sp(4).text("IC5").sp(4).text("NC5").sp(5).text("C6").sp(4).text("C7+").end();
  L.sp(1).fix(Y[4], 6, 4);
  for (int32_t k = 5; k <= gd::ComponentCount; ++k) L.sp(2).fix(Y[k], 5, 4);
  L.end();
  L.nl().end();
  L.text("0").text("RESERVOIR TEMPERATURE, DEGREES F   =").fix(c.TEMP, 10, 2).nl();
  L.sp(1).text("GAS GRAVITY                        =").fix(c.GASGRAV, 10, 4).nl();
  L.sp(1).text("PSEUDO-CRITICAL TEMP., DEGREES R   =").fix(c.TPC, 10, 2).nl();
  L.sp(1).text("PSEUDO-CRITICAL PRESSURE, PSIA     =").fix(c.PPC, 10, 2).nl();
  L.sp(1).text("MOLE PERCENT - HYDROGEN SULFIDE    =").fix(c.YH2S, 10, 2).nl();
  L.sp(1).text("MOLE PERCENT - CARBON DIOXIDE      =").fix(c.YCO2, 10, 2).nl();
  L.sp(1).text("MOLE PERCENT - NITROGEN            =").fix(c.YN2, 10, 2).nl().nl().end();
}

void PrintGasTableHeading(Listing& L) {
  L.text("0")
      .text("PRESSURE")
      .sp(4)
      .text("PSEUDO-PRESS")
      .sp(3)
      .text("Z-FACTOR")
      .sp(4)
      .text("GAS FVF")
      .sp(4)
      .text("GAS COMP")
      .sp(2)
      .text("GAS VISG")
      .nl()
      .sp(2)
      .text("(PSIA)")
      .sp(5)
      .text("(PSIA**2/CP)")
      .sp(14)
      .text("(RB/SCF)")
      .sp(4)
      .text("(1/PSIA)")
      .sp(5)
      .text("(CP)")
      .nl()
      .end();
}

// The correlations at a positive pressure P, and the trapezoidal step of the
// pseudo-pressure integral of 2P/(mu Z) over the pressure step DP.
GasEntryFlags EvaluateGasEntry(const GasConditions& c, float P, float DP, GasTableWalk& w) {
  GasEntryFlags flags;
  // Reduced state on the uncorrected pseudo-criticals for the viscosity
  // chart; zero pseudo-criticals give a state outside its range.
  const float TPR = c.TPC != 0.0f ? (c.TEMP + gd::RankineOffset) / c.TPC : 0.0f;
  const float PPR = c.PPC != 0.0f ? P / c.PPC : 0.0f;
  ZFactorAndCompressibility(c.TEMP, c.TPC, P, c.PPC, c.YH2S, c.YCO2, w.Z, w.CG, flags.z_error);
  float RATIO = 0.0f;
  GasViscosity(TPR, PPR, c.GASGRAV, c.TEMP, c.YH2S, c.YCO2, c.YN2, RATIO, w.MUG,
               flags.viscosity_error);
  // A flagged entry has no integrand: the running integral and the last
  // integrand carry over unchanged. So has an entry whose viscosity or
  // z-factor is not positive (a correlation pushed to the edge of its range);
  // the table check then refuses its viscosity or volume factor.
  const float mu_z = w.MUG * w.Z;
  if (!flags.Flagged() && mu_z > 0.0f) {
    w.G = (2.0f * P) / mu_z;
    w.S = ((w.G + w.G0) / 2.0f) * DP + w.S;
  }
  return flags;
}

void PrintGasEntry(Listing& L, const ReservoirState& s, int32_t region, int32_t N,
                   const GasTableWalk& w) {
  L.sp(1)
      .fix(s.PGT(region, N), 7, 1)
      .sp(5)
      .exp(s.PSP(region, N), 13, 7)
      .sp(3)
      .fix(w.Z, 6, 3)
      .sp(2)
      .exp(s.BG(region, N), 10, 4)
      .sp(2)
      .exp(w.CG, 10, 4)
      .sp(2)
      .fix(s.MUG(region, N), 7, 6)
      .end();
}

// Entries N = 1..NG from 14.7 psia upwards in steps of (PMAX - 14.7)/(NG - 1),
// the pressures accumulated by repeated addition. Each entry's messages and
// row are printed as it is computed.
void FillGasTable(Listing& L, ReservoirState& s, int32_t region, int32_t NG,
                  const GasConditions& c) {
  const float P1 = gd::StandardPressure;
  float DP = 0.0f;
  if (NG >= 2) DP = (s.PMAX - P1) / static_cast<float>(NG - 1);
  float P = P1;
  GasTableWalk w;
  for (int32_t N = 1; N <= NG; ++N) {
    s.BG(region, N) = 0.0f;
    GasEntryFlags flags;
    if (P > 0.0f) flags = EvaluateGasEntry(c, P, DP, w);
    if (flags.z_error != 0) ReportGasErrors(s, L, "ZANDC ERRORS (IERR =", flags.z_error);
    if (flags.viscosity_error != 0) {
      ReportGasErrors(s, L, "VISCY ERRORS (IERR =", flags.viscosity_error);
    }
    if (P <= P1) w.S = 0.0f;
    s.PSP(region, N) = w.S;
    s.MUG(region, N) = w.MUG;
    s.PGT(region, N) = P;
    P = P + DP;
    w.G0 = w.G;
    if (s.PGT(region, N) != 0.0f && !flags.Flagged()) {
      float bg = w.Z * (c.TEMP + gd::RankineOffset);
      bg = bg * gd::BgFactor;
      s.BG(region, N) = bg / s.PGT(region, N);
    }
    PrintGasEntry(L, s, region, N, w);
  }
  // Reservoir barrels per SCF to reservoir ft3 per SCF.
  for (int32_t N = 1; N <= NG; ++N) s.BG(region, N) = gd::CubicFeetPerBarrel * s.BG(region, N);
}

}  // namespace

void GenerateGasTable(DeckReader& deck, Listing& L, ReservoirState& s, int32_t region) {
  const GasRecords records = ReadGasRecords(deck, s);
  const int32_t NG = CheckedEntryCount(s, L, region, records.NG);
  s.NGAS(region) = NG;
  const GasConditions conditions = ComputeGasConditions(records, s);
  PrintGasConditions(L, records, conditions);
  PrintGasTableHeading(L);
  FillGasTable(L, s, region, NG, conditions);
}

}  // namespace quarling
